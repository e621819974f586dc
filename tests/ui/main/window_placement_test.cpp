// Where the main window goes and where its help lives, without a window:
// the display a stored rectangle belongs to, and the help address.
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include <wx/filename.h>

#include "support/core/scratch_folder.h"
#include "ui/main/display_choice.h"
#include "ui/main/help_address.h"

namespace {

TEST(DisplayForRect, TheDisplayWithTheLargestOverlapOrNone)
{
    // The first two lie side by side, covering x 0 to 1919 and 1920 to 3199. The third lies above
    // the origin, so its y values are negative.
    const wxRect left(0, 0, 1920, 1080);
    const wxRect right(1920, 0, 1280, 1024);
    const wxRect above(0, -1080, 1920, 1080);
    struct Case {
        const char* name;
        std::vector<wxRect> displays;
        wxRect rect;
        int expected;
    };
    // The result is an index into the displays, or -1 without any overlap. A window 800 wide at x
    // 1800 has 120 columns on the first and 680 on the second, giving 1; at 1500 it is 420 against
    // 380, giving 0; at 1520 it is 400 each and the lower index wins.
    const Case cases[] = {
        {"inside the first", {left, right}, {100, 100, 800, 600}, 0},
        {"inside the second", {left, right}, {2000, 100, 800, 600}, 1},
        {"mostly on the second", {left, right}, {1800, 100, 800, 600}, 1},
        {"mostly on the first", {left, right}, {1500, 100, 800, 600}, 0},
        {"equal halves: the first", {left, right}, {1520, 100, 800, 600}, 0},
        {"on a display above the origin", {left, above}, {100, -900, 800, 600}, 1},
        {"one pixel inside the corner", {left}, {1919, 1079, 800, 600}, 0},
        {"touching the edge only", {left}, {1920, 0, 800, 600}, -1},
        {"off every display", {left, right}, {5000, 5000, 800, 600}, -1},
        {"left of every display", {left, right}, {-900, 100, 800, 600}, -1},
        {"no displays", {}, {0, 0, 800, 600}, -1},
        {"an empty rectangle", {left}, {100, 100, 0, 0}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(displayForRect(c.displays, c.rect), c.expected);
    }
}

TEST(HelpPageUrl, TheLocalEnglishPageElseTheSitesHelp)
{
    testsupport::ScratchFolder folder;
    const wxFileName present(wxString::FromUTF8(folder.file("en.html")));
    // The temporary stream closes at the end of the statement, so the file exists before the first
    // lookup.
    std::ofstream(folder.file("en.html")) << "<html></html>";
    const wxFileName absent(wxString::FromUTF8(folder.file("missing/en.html")));
    struct Case {
        wxFileName page;
        const char* site;
        wxString expected;
    };
    // A page on disk wins over the site. Otherwise trailing slashes, one or three, are cut before
    // "/help" is added, and a path in the site address is kept.
    const Case cases[] = {
        {present, "https://maker.example/", wxFileName::FileNameToURL(present)},
        {absent, "https://maker.example", "https://maker.example/help"},
        {absent, "https://maker.example/", "https://maker.example/help"},
        {absent, "https://maker.example///", "https://maker.example/help"},
        {absent, "https://maker.example/tallowbrook/", "https://maker.example/tallowbrook/help"},
        {absent, "", "/help"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.site);
        EXPECT_EQ(helpPageUrl(c.page, c.site), c.expected);
    }
    // The first case takes its expected value from this same function, so its form is checked here
    // separately.
    EXPECT_TRUE(wxFileName::FileNameToURL(present).StartsWith("file://"));
}

} // namespace
