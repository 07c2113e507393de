// ctlMethodAnalysis: the analysis method, which writes a report of the whole data set to "Analysis.txt".
#pragma once

#include "methods/clsMethodView.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace methods {

// States: 0 idle, 1 started (running flag claimed), 2 report path shown, 3 report written and its header
// shown, 4 error elements listed in red, 5 no errors. OK steps through them (0 needs user level 2 or more),
// Cancel returns to 0 from states 1 and 2 only. The report covers the data set held in memory; nothing is
// read from the device.
class ctlMethodAnalysis : public clsMethodView {
public:
    static constexpr const char* ClassNameText = "ctlMethodAnalysis";

    ctlMethodAnalysis();

    // Writes the report (replacing an earlier one) and sets the error flag and text afresh; answers the ten
    // header lines joined by CR LF. Raises "Path/File access error" (75) when the file cannot be written;
    // the error flag and text then describe the data set, the file is unchanged.
    std::string WriteAnalysisFile();

    // The report's path: the instance's installation folder and "Analysis.txt".
    std::string ReportPath() const;

    bool ErrorFlag() const { return m_ErrorFlag; }
    const std::string& ErrorText() const { return m_ErrorText; }

protected:
    int16_t EnterState(int16_t newState) override;
    void OnOk() override;
    void OnCancel() override;

private:
    bool m_ErrorFlag = false;
    std::string m_ErrorText;
};

} // namespace methods
