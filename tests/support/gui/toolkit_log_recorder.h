#pragma once

#include <vector>

#include <wx/log.h>
#include <wx/string.h>

namespace testsupport {

// Keeps what the toolkit's window log target would show the user (errors,
// warnings and messages) while it is the active log target:
//
//     auto* log = new testsupport::ToolkitLogRecorder;
//     wxLog* previous = wxLog::SetActiveTarget(log);
//     ... code under test ...
//     const std::vector<wxString> shown = log->shown;
//     delete wxLog::SetActiveTarget(previous);
class ToolkitLogRecorder : public wxLog {
public:
    std::vector<wxString> shown;

protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&) override
    {
        if (level <= wxLOG_Info)
            shown.push_back(msg);
    }
};

} // namespace testsupport
