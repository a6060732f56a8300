#pragma once
// The Q1 and Q2 tracking units in the registry: their windows, their
// Integrations entries and the lines they take.
#include "recorder/app/FamilyRegistry.h"
#include "recorder/dialogs/PendingDlg.h"

class CQ1Dlg : public CPendingDialog {};
class CQ2Dlg : public CPendingDialog {};

namespace integrations {

class QSeriesWindows : public recorder::DeviceFamily {
public:
    explicit QSeriesWindows(recorder::FamilyContext& context);
    ~QSeriesWindows() override;

    std::string_view Name() const override { return "qseries"; }
    bool Serves(int deviceKind) const override;
    recorder::KindTraits Traits(int deviceKind) const override;
    void AddControlStates(const recorder::ControlInputs& in, recorder::ControlStates& out) const override;
    void CloseWindows() override;

    CQ1Dlg* Q1Dialog() const { return m_Q1; }
    CQ2Dlg* Q2Dialog() const { return m_Q2; }

private:
    CQ1Dlg* m_Q1 = nullptr;
    CQ2Dlg* m_Q2 = nullptr;
};

}  // namespace integrations
