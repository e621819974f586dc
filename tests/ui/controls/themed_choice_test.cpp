#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/textctrl.h>

#include "appearance/theme.h"
#include "ui/controls/control_test_support.h"
#include "ui/controls/offscreen_paint.h"
#include "ui/controls/themed_choice.h"
#include "ui/dialogs/screen_capture.h"

namespace {

using paintprobe::near;
using paintprobe::pixel;

// Opens the toolkit's drawing hooks to the tests.
class ChoiceProbe : public ui::ThemedChoice {
public:
    using ThemedChoice::ThemedChoice;
    using ThemedChoice::DrawButton;
    using ThemedChoice::OnDrawBackground;
    using ThemedChoice::OnDrawItem;
    using ThemedChoice::OnMeasureItem;
};

class ThemedChoiceTest : public controltest::ControlFixture {
protected:
    const appearance::Theme& theme() const { return *appearance::currentTheme(); }
};

TEST_F(ThemedChoiceTest, ReadOnlyAndEditableKinds)
{
    auto* readOnly = new ChoiceProbe(panel, false);
    auto* editable = new ChoiceProbe(panel, true);

    EXPECT_TRUE(readOnly->HasFlag(wxCB_READONLY));
    EXPECT_TRUE(readOnly->HasFlag(wxBORDER_NONE));
    EXPECT_EQ(readOnly->GetTextCtrl(), nullptr);
    EXPECT_EQ(readOnly->GetName(), "comboBox");
    EXPECT_EQ(readOnly->GetBackgroundColour(), theme().neutral());
    EXPECT_EQ(readOnly->GetForegroundColour(), theme().text());
    EXPECT_EQ(readOnly->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(readOnly->GetCount(), 0u);

    EXPECT_FALSE(editable->HasFlag(wxCB_READONLY));
    ASSERT_NE(editable->GetTextCtrl(), nullptr);
    EXPECT_EQ(editable->GetTextCtrl()->GetBackgroundColour(), theme().neutral());
    EXPECT_EQ(editable->GetTextCtrl()->GetForegroundColour(), theme().text());

    // The toolkit's own interface carries items and the typed value.
    editable->Append("alpha");
    editable->Append("beta");
    editable->SetSelection(1);
    EXPECT_EQ(editable->GetValue(), "beta");
    editable->SetValue("typed group");
    EXPECT_EQ(editable->GetValue(), "typed group");
}

TEST_F(ThemedChoiceTest, ApplyThemeFollowsTheCurrentTheme)
{
    auto* editable = new ChoiceProbe(panel, true);
    useTheme(controltest::kDarkTheme);
    editable->ApplyTheme();
    EXPECT_EQ(editable->GetBackgroundColour(), theme().neutral());
    EXPECT_EQ(editable->GetTextCtrl()->GetBackgroundColour(), theme().neutral());
    EXPECT_EQ(editable->GetTextCtrl()->GetForegroundColour(), theme().text());
    EXPECT_TRUE(editable->GetBitmapNormal().IsOk());
}

TEST_F(ThemedChoiceTest, EveryRowIsTwentyTwoHigh)
{
    auto* choice = new ChoiceProbe(panel, false);
    choice->Append("short");
    choice->Append("a much longer entry than the first");
    wxFont big = choice->GetFont();
    big.SetPointSize(30);
    choice->SetFont(big);
    for (size_t i = 0; i < 2; ++i)
        EXPECT_EQ(choice->OnMeasureItem(i), choice->FromDIP(22)) << "row " << i;
}

TEST_F(ThemedChoiceTest, RowBackgrounds)
{
    auto* choice = new ChoiceProbe(panel, false);
    choice->Append("one");
    struct Case {
        int flags;
        bool selectionFill;
    };
    const Case cases[] = {
        {0, false},
        {wxODCB_PAINTING_SELECTED, true},
        {wxODCB_PAINTING_CONTROL, false},
        {wxODCB_PAINTING_CONTROL | wxODCB_PAINTING_SELECTED, false},
    };
    for (int themeIndex : {controltest::kLightTheme, controltest::kDarkTheme}) {
        useTheme(themeIndex);
        for (const Case& c : cases) {
            const wxImage image = paintprobe::paintOffscreen(40, 22, [&](wxDC& dc) {
                dc.SetBackground(*wxRED_BRUSH);
                dc.Clear();
                choice->OnDrawBackground(dc, wxRect(0, 0, 40, 22), 0, c.flags);
            });
            const wxColour expected = c.selectionFill ? theme().selection() : theme().neutral();
            for (const wxPoint& p : {wxPoint(0, 0), wxPoint(20, 11), wxPoint(39, 21)})
                EXPECT_TRUE(near(pixel(image, p.x, p.y), expected, 0))
                    << "flags " << c.flags << " theme " << themeIndex << " at " << p.x << "," << p.y;
        }
    }
}

TEST_F(ThemedChoiceTest, ItemText)
{
    auto* choice = new ChoiceProbe(panel, false);
    choice->Append("WWWW");
    const wxColour paper(255, 0, 255);
    auto paint = [&](int item) {
        return paintprobe::paintOffscreen(120, 22, [&](wxDC& dc) {
            dc.SetBackground(wxBrush(paper));
            dc.Clear();
            choice->OnDrawItem(dc, wxRect(0, 0, 120, 22), item, wxODCB_PAINTING_CONTROL);
        });
    };

    // No selection: nothing is drawn in the closed control.
    EXPECT_EQ(paintprobe::countUnlike(paint(wxNOT_FOUND), paper, 0), 0);

    // An item: text in `text`, starting 6 DIP in.
    const wxImage image = paint(0);
    int firstInkColumn = -1;
    for (int x = 0; x < image.GetWidth() && firstInkColumn < 0; ++x)
        for (int y = 0; y < image.GetHeight(); ++y)
            if (!near(pixel(image, x, y), paper, 0)) {
                firstInkColumn = x;
                break;
            }
    ASSERT_GE(firstInkColumn, 0) << "the item text was not drawn";
    EXPECT_GE(firstInkColumn, choice->FromDIP(6));
    EXPECT_LE(firstInkColumn, choice->FromDIP(6) + 3);
    EXPECT_TRUE(paintprobe::anyNear(image, wxRect(0, 0, 120, 22), theme().text(), 40));
}

TEST_F(ThemedChoiceTest, ButtonAreaIsNeutral)
{
    auto* choice = new ChoiceProbe(panel, false);
    const wxImage image = paintprobe::paintOffscreen(30, 24, [&](wxDC& dc) {
        dc.SetBackground(*wxRED_BRUSH);
        dc.Clear();
        choice->DrawButton(dc, wxRect(0, 0, 30, 24), 0);
    });
    EXPECT_TRUE(near(pixel(image, 0, 0), theme().neutral(), 0));
    EXPECT_TRUE(near(pixel(image, 29, 23), theme().neutral(), 0));
}

// The editable kind is as tall as the read-only one in a dialog's row, but
// its text field is not: the control itself must fill the band above and
// below the field, or the parent's colour shows through there.
TEST_F(ThemedChoiceTest, TheEditableKindIsNeutralAboveAndBelowItsTextField)
{
    for (int themeIndex : {controltest::kLightTheme, controltest::kDarkTheme}) {
        SCOPED_TRACE(themeIndex);
        useTheme(themeIndex);
        panel->SetBackgroundColour(*wxRED);
        auto* choice = new ChoiceProbe(panel, true);
        choice->SetValue("Production");
        choice->SetSize(10, 10, 240, 34);
        panel->Refresh();
        testsupport::pumpEvents(20);
        const wxRect field = choice->GetTextCtrl()->GetRect();
        ASSERT_GT(field.y, 1) << "the field fills the control; nothing to check";
        for (const wxPoint& p : {wxPoint(4, 1), wxPoint(field.GetRight() - 4, 1), wxPoint(4, 32)}) {
            SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
            const wxColour shown = screencapture::screenPixel(choice->ClientToScreen(p));
            ASSERT_TRUE(shown.IsOk());
            EXPECT_TRUE(near(shown, theme().neutral(), 2))
                << shown.GetAsString(wxC2S_HTML_SYNTAX) << " instead of "
                << theme().neutral().GetAsString(wxC2S_HTML_SYNTAX);
        }
        choice->Destroy();
    }
}

TEST(ThemedChoiceArrow, PenWidth)
{
    struct Case {
        double scale;
        int width;
    };
    const Case cases[] = {{1.0, 1}, {1.25, 2}, {1.5, 2}, {2.0, 3}, {0.5, 1}, {3.0, 5}};
    for (const Case& c : cases)
        EXPECT_EQ(ui::ThemedChoice::ArrowPenWidth(c.scale), c.width) << "scale " << c.scale;
}

TEST_F(ThemedChoiceTest, ArrowBitmap)
{
    auto* choice = new ChoiceProbe(panel, false);
    const wxColour bg(10, 20, 30);
    const wxColour fg(250, 240, 230);
    const wxBitmap arrow = choice->RenderArrow(bg, fg);
    ASSERT_TRUE(arrow.IsOk());
    EXPECT_EQ(arrow.GetSize(), wxSize(22, 20));
    const wxImage image = arrow.ConvertToImage();

    // Corners and the area above the chevron stay background.
    for (const wxPoint& p : {wxPoint(0, 0), wxPoint(21, 0), wxPoint(0, 19), wxPoint(21, 19), wxPoint(10, 3)})
        EXPECT_TRUE(near(pixel(image, p.x, p.y), bg, 0)) << p.x << "," << p.y;

    // The "v": centre x = 10, y = 10, half-width 8.4, so the apex is near
    // (10, 14.2) and the arms' ends near (1.6, 5.8) and (18.4, 5.8).
    auto inked = [&](int x, int y) { return !near(pixel(image, x, y), bg, 60); };
    EXPECT_TRUE(inked(10, 14) || inked(10, 13));
    EXPECT_TRUE(inked(2, 6) || inked(3, 6) || inked(2, 7));
    EXPECT_TRUE(inked(18, 6) || inked(17, 6) || inked(18, 7));
    // Open at the top: nothing between the arms above the apex.
    EXPECT_FALSE(inked(10, 8));
    // Symmetric about x = 10.
    int mismatches = 0;
    for (int y = 0; y < 20; ++y)
        for (int dx = 1; dx <= 9; ++dx)
            if (inked(10 - dx, y) != inked(10 + dx, y))
                ++mismatches;
    EXPECT_LE(mismatches, 4);
}

TEST_F(ThemedChoiceTest, Screenshots)
{
    for (int themeIndex : {controltest::kDarkTheme, controltest::kLightTheme}) {
        useTheme(themeIndex);
        panel->SetBackgroundColour(appearance::currentTheme()->dialogBackground());
        auto* empty = new ui::ThemedChoice(panel, false);
        auto* chosen = new ui::ThemedChoice(panel, false);
        auto* editable = new ui::ThemedChoice(panel, true);
        for (ui::ThemedChoice* c : {empty, chosen, editable}) {
            c->Append("ICMP echo");
            c->Append("HTTPS (443)");
            c->Append("DNS (53)");
        }
        chosen->SetSelection(1);
        editable->SetValue("Servers");
        empty->SetSize(20, 20, 220, 30);
        chosen->SetSize(20, 70, 220, 30);
        editable->SetSize(20, 120, 220, 30);
        testsupport::pumpEvents();
        const std::string path = testsupport::saveScreenshot(
            frame, themeIndex == controltest::kDarkTheme ? "themed_choice_dark" : "themed_choice_light");
        EXPECT_FALSE(path.empty());
        empty->Destroy();
        chosen->Destroy();
        editable->Destroy();
    }
}

} // namespace
