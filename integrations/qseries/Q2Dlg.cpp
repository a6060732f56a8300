/*
 * Builds the shared dialog for model Q2 from its own resources.
 */
#include "integrations/qseries/Q2Dlg.h"

#include "language/ids.h"

CQ2Dlg::CQ2Dlg(integrations::IntegrationServices& services, wxWindow* parent)
    : CQSeriesDlg(qseries::Model::Q2, ids::IDD_Q2, ids::IDR_Q2MENU, ids::IDS_Q2_TITLE, services, parent) {}
