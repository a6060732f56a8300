#pragma once
// The Q1 and Q2 tracking units in the registry: their windows, their
// Integrations entries and the lines they take.
#include <memory>

#include "integrations/LinkSessionServices.h"
#include "integrations/qseries/Q1Dlg.h"
#include "integrations/qseries/Q2Dlg.h"
#include "recorder/app/FamilyRegistry.h"

namespace integrations {

class QSeriesWindows : public recorder::DeviceFamily {
public:
    explicit QSeriesWindows(recorder::FamilyContext& context);
    ~QSeriesWindows() override;

    std::string_view Name() const override { return "qseries"; }
    bool Serves(int deviceKind) const override;
    recorder::KindTraits Traits(int deviceKind) const override;
    // Every line no reply table matched, for the current unit's window.
    int OnLine(int deviceKind, const std::string& line) override;
    // An event download runs: the ping's purge would cut its records.
    bool IsBusy(int deviceKind) const override;
    void AddControlStates(const recorder::ControlInputs& in, recorder::ControlStates& out) const override;
    const std::vector<int>& MenuCommands() const override;
    bool OnMenuCommand(int command) override;
    void CloseWindows() override;

    CQ1Dlg* Q1Dialog() const { return m_Q1; }
    CQ2Dlg* Q2Dialog() const { return m_Q2; }

private:
    CQSeriesDlg* ForKind(int deviceKind) const;

    LinkSessionServices m_Services;
    CQ1Dlg* m_Q1 = nullptr;
    CQ2Dlg* m_Q2 = nullptr;
};

}  // namespace integrations
