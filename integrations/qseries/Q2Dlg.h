#pragma once
// The Q2 tracking unit's window: two switched outputs, a named switch-input
// reaction, number edits usable only while checked, and a fifth timer row
// that stays in the window.
#include "integrations/qseries/QSeriesDlg.h"

class CQ2Dlg : public CQSeriesDlg {
public:
    CQ2Dlg(integrations::IntegrationServices& services, wxWindow* parent);
};
