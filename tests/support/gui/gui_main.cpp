// Entry point of the window test binaries: one toolkit application per binary,
// run under Xvfb by the test command. Listing the tests needs no display.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

#include "support/core/toolkit_checks.h"
#include "support/gui/gui_environment.h"
#include "support/gui/modal_dialog_script.h"

namespace {
class TestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};
// Under ctest's resource allocation the test was given one display of the
// pool ("id:<display number>,slots:1"): focus and grabs are per display, so
// window tests running side by side never steal each other's focus.
void useAllocatedDisplay()
{
    const char* group = std::getenv("CTEST_RESOURCE_GROUP_0_DISPLAY");
    if (!group)
        return;
    const std::string spec = group;
    const auto start = spec.find("id:");
    if (start == std::string::npos)
        return;
    const auto end = spec.find(',', start);
    const std::string id = spec.substr(start + 3, end == std::string::npos ? std::string::npos : end - start - 3);
    setenv("DISPLAY", (":" + id).c_str(), 1);
}
} // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();

    useAllocatedDisplay();
    wxApp::SetInstance(new TestApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "the toolkit could not start: is DISPLAY set (run under Xvfb)?\n");
        return 1;
    }
    testsupport::installToolkitChecks();
    testsupport::installModalDialogScript();
    if (!wxTheApp->CallOnInit()) {
        wxEntryCleanup();
        return 1;
    }
    testsupport::setUpGuiEnvironment();
    const int rc = RUN_ALL_TESTS();
    testsupport::modalDialogs().Unregister();
    testsupport::tearDownGuiEnvironment();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return rc;
}
