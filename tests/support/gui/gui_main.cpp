// Entry point of the window test binaries: one toolkit application per binary,
// run under Xvfb by the test command. Listing the tests needs no display.
#include <cstdio>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

#include "support/core/toolkit_checks.h"
#include "support/gui/gui_environment.h"

namespace {
class TestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};
} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();

    wxApp::SetInstance(new TestApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "the toolkit could not start: is DISPLAY set (run under Xvfb)?\n");
        return 1;
    }
    testsupport::installToolkitChecks();
    if (!wxTheApp->CallOnInit()) {
        wxEntryCleanup();
        return 1;
    }
    testsupport::setUpGuiEnvironment();
    const int rc = RUN_ALL_TESTS();
    testsupport::tearDownGuiEnvironment();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return rc;
}
