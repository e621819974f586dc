/*
 * Turns toolkit assertions and logged warnings or errors into failures of the running test, unless
 * an AllowToolkitErrors object is alive; assertions fail it regardless.
 */
#include "support/core/toolkit_checks.h"

#include <atomic>
#include <cstdio>

#include <gtest/gtest.h>
#include <wx/log.h>

namespace testsupport {
namespace {

// A count, not a flag, so that nested scopes work: with two alive, ending one leaves 1.
std::atomic<int> g_allowErrors{0};

void onToolkitAssert(const wxString& file, int line, const wxString& func,
                     const wxString& cond, const wxString& msg)
{
    ADD_FAILURE_AT(file.utf8_str().data(), line)
        << "toolkit assertion in " << func.utf8_str().data() << ": "
        << cond.utf8_str().data() << " " << msg.utf8_str().data();
}

class FailingLog : public wxLog {
protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&) override
    {
        std::fprintf(stderr, "[wx] %s\n", msg.utf8_str().data());
        // Lower levels are more severe, so this covers errors too.
        if (level <= wxLOG_Warning && g_allowErrors.load() == 0)
            ADD_FAILURE() << "toolkit logged: " << msg.utf8_str().data();
    }
};

} // namespace

void installToolkitChecks()
{
    wxSetAssertHandler(onToolkitAssert);
    // The previous log target is handed back to the caller to delete.
    delete wxLog::SetActiveTarget(new FailingLog);
}

AllowToolkitErrors::AllowToolkitErrors() { ++g_allowErrors; }
AllowToolkitErrors::~AllowToolkitErrors() { --g_allowErrors; }

} // namespace testsupport
