#pragma once
// The Q1 tracking unit's window: one switched output, a question before a
// write where that output and the switch input's numbers meet.
#include "integrations/qseries/QSeriesDlg.h"

class CQ1Dlg : public CQSeriesDlg {
public:
    CQ1Dlg(integrations::IntegrationServices& services, wxWindow* parent);
};
