/*
 * Builds the shared dialog with the Q1 panel, menu and title.
 */
#include "integrations/qseries/Q1Dlg.h"

#include "language/ids.h"

CQ1Dlg::CQ1Dlg(integrations::IntegrationServices& services, wxWindow* parent)
    : CQSeriesDlg(qseries::Model::Q1, ids::IDD_Q1, ids::IDR_Q1MENU, ids::IDS_Q1_TITLE, services, parent) {}
