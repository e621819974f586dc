/*
 * Checks the themed drop-down control in its read-only and editable kinds. Several pixel tests
 * call the drawing hooks directly through a subclass that makes them public, paint into an
 * off-screen image over a glaring colour, and compare single pixels with the current theme. Two
 * others go through the real window: one grabs both kinds at the same size and compares them, the
 * other saves pictures. Controls are made on the fixture's panel, and useTheme has to come before
 * the expected colours are read, because they are taken from whichever theme is current at that
 * moment.
 */
#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/textctrl.h>

#include "appearance/theme.h"
#include "ui/controls/choice_samples.h"
#include "ui/controls/control_test_support.h"
#include "ui/controls/offscreen_paint.h"
#include "ui/controls/themed_choice.h"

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
    // Looks the theme up on each call, so an expectation written after useTheme compares with the
    // new colours and not with those the test began with.
    const appearance::Theme& theme() const { return *appearance::currentTheme(); }
};

TEST_F(ThemedChoiceTest, ReadOnlyAndEditableKinds)
{
    auto* readOnly = new ChoiceProbe(panel, false);
    auto* editable = new ChoiceProbe(panel, true);

    EXPECT_TRUE(readOnly->HasFlag(wxCB_READONLY));
    EXPECT_TRUE(readOnly->HasFlag(wxBORDER_NONE));
    // A read-only choice has no text field at all, so code that colours or measures the field has
    // to allow for null.
    EXPECT_EQ(readOnly->GetTextCtrl(), nullptr);
    EXPECT_EQ(readOnly->GetName(), "comboBox");
    EXPECT_EQ(readOnly->GetBackgroundColour(), theme().neutral());
    EXPECT_EQ(readOnly->GetForegroundColour(), theme().text());
    EXPECT_EQ(readOnly->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(readOnly->GetCount(), 0u);

    EXPECT_FALSE(editable->HasFlag(wxCB_READONLY));
    // Asserted, because the next lines dereference the field.
    ASSERT_NE(editable->GetTextCtrl(), nullptr);
    EXPECT_EQ(editable->GetTextCtrl()->GetBackgroundColour(), theme().neutral());
    EXPECT_EQ(editable->GetTextCtrl()->GetForegroundColour(), theme().text());

    // The toolkit's own interface carries items and the typed value.
    editable->Append("alpha");
    editable->Append("beta");
    editable->SetSelection(1);
    EXPECT_EQ(editable->GetValue(), "beta");
    // This value is not one of the two items: an editable choice takes text from outside its list.
    editable->SetValue("typed group");
    EXPECT_EQ(editable->GetValue(), "typed group");
}

TEST_F(ThemedChoiceTest, ApplyThemeFollowsTheCurrentTheme)
{
    // The control is built before the theme changes, so ApplyTheme has to replace the colours it
    // was built with. The text field is a window with colours of its own, which is why it is
    // checked beside the control.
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
    // A 30 point font would need a taller row; setting it shows that the height follows neither
    // the font nor the text, but is 22 scaled by FromDIP.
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
    // The selection colour belongs to the highlighted row of the open list. With
    // wxODCB_PAINTING_CONTROL set the hook paints the closed control, which stays neutral even
    // when the selected flag is set too, as in the last case.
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
                // Red paper shows up each pixel the hook fails to cover, since the comparison
                // below allows no difference.
                dc.SetBackground(*wxRED_BRUSH);
                dc.Clear();
                choice->OnDrawBackground(dc, wxRect(0, 0, 40, 22), 0, c.flags);
            });
            const wxColour expected = c.selectionFill ? theme().selection() : theme().neutral();
            // Two opposite corners and the middle: (39, 21) is the last pixel of a 40 x 22 area,
            // so a fill that is one short is caught.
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
    // Paints one item on fresh paper. The control flag asks for the closed control, where the
    // toolkit passes wxNOT_FOUND while nothing is selected.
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
    // Goes column by column, so the first hit is the leftmost ink. The break leaves only the inner
    // loop; the outer one ends through its own condition.
    for (int x = 0; x < image.GetWidth() && firstInkColumn < 0; ++x)
        for (int y = 0; y < image.GetHeight(); ++y)
            if (!near(pixel(image, x, y), paper, 0)) {
                firstInkColumn = x;
                break;
            }
    ASSERT_GE(firstInkColumn, 0) << "the item text was not drawn";
    EXPECT_GE(firstInkColumn, choice->FromDIP(6));
    // The 3 extra pixels allow for the blank space a font leaves before its first letter.
    EXPECT_LE(firstInkColumn, choice->FromDIP(6) + 3);
    // Smoothed letter edges blend with the paper, so a single pixel within 40 of the text colour
    // is enough.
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
    // Only corners are compared, because the arrow may lie over the middle.
    EXPECT_TRUE(near(pixel(image, 0, 0), theme().neutral(), 0));
    EXPECT_TRUE(near(pixel(image, 29, 23), theme().neutral(), 0));
}

// The first column of `area` holding a pixel unlike `paper`, -1 when none.
int firstInkColumn(const wxImage& image, const wxRect& area, const wxColour& paper)
{
    // GetRight and GetBottom name the last column and row inside the rectangle, hence <= and not
    // <.
    for (int x = area.GetLeft(); x <= area.GetRight(); ++x)
        for (int y = area.GetTop(); y <= area.GetBottom(); ++y)
            if (!near(pixel(image, x, y), paper, 24))
                return x;
    return -1;
}

// On screen, the editable choice is one box in the theme's neutral colour
// from top to bottom (no bands of the parent's colour around a lower text
// field), and its text starts where the read-only choice's does.
TEST_F(ThemedChoiceTest, EditableFieldAndControlReadAsOneBox)
{
    for (int themeIndex : {controltest::kDarkTheme, controltest::kLightTheme}) {
        useTheme(themeIndex);
        for (int height : {24, 30, 40}) {
            SCOPED_TRACE(testing::Message() << "theme " << themeIndex << ", height " << height);
            auto* readOnly = new ui::ThemedChoice(panel, false);
            auto* editable = new ui::ThemedChoice(panel, true);
            readOnly->Append("Servers");
            readOnly->SetSelection(0);
            editable->SetValue("Servers");
            // The two controls start 60 pixels apart and are at most 40 high, so neither covers
            // the other when it is grabbed.
            readOnly->SetSize(20, 20, 220, height);
            editable->SetSize(20, 80, 220, height);
            // Layout and painting happen in the event loop; without this the grabs could show the
            // old size.
            testsupport::pumpEvents();
            const wxImage shownReadOnly = controltest::grabClientArea(readOnly);
            const wxImage shown = controltest::grabClientArea(editable);
            ASSERT_TRUE(shown.IsOk());
            ASSERT_TRUE(shownReadOnly.IsOk());

            const wxColour neutral = theme().neutral();
            const int w = shown.GetWidth();
            const int h = shown.GetHeight();
            // Mismatches are counted first, so a wrong band gives one failure and not one for each
            // of its pixels.
            int unlike = 0;
            for (int x = 0; x < w; ++x)
                for (int y : {0, 1, h - 2, h - 1})
                    if (!near(pixel(shown, x, y), neutral, 2))
                        ++unlike;
            EXPECT_EQ(unlike, 0) << "top and bottom rows are the field's own colour";
            for (int y = 0; y < h; ++y)
                EXPECT_TRUE(near(pixel(shown, 0, y), neutral, 2)) << "left edge at y " << y;

            // Leaves out 30 DIP on the right, where the drop-down arrow would otherwise be taken
            // for ink.
            const wxRect textArea(0, 0, w - editable->FromDIP(30), h);
            const int readOnlyInk = firstInkColumn(shownReadOnly, textArea, neutral);
            const int editableInk = firstInkColumn(shown, textArea, neutral);
            // Also rules out -1, so the comparison after it cannot pass merely because neither
            // control drew any text.
            ASSERT_GE(readOnlyInk, readOnly->FromDIP(ui::ThemedChoice::kTextInsetDip));
            EXPECT_NEAR(editableInk, readOnlyInk, 1);
            // Each round places its pair at the same positions, so the previous pair has to go
            // first.
            readOnly->Destroy();
            editable->Destroy();
        }
    }
}

TEST(ThemedChoiceArrow, PenWidth)
{
    struct Case {
        double scale;
        int width;
    };
    // The width is not simply the rounded scale: 2.0 gives 3 and 3.0 gives 5. At 0.5 it is still
    // 1, so a small scale keeps a visible line.
    const Case cases[] = {{1.0, 1}, {1.25, 2}, {1.5, 2}, {2.0, 3}, {0.5, 1}, {3.0, 5}};
    for (const Case& c : cases)
        EXPECT_EQ(ui::ThemedChoice::ArrowPenWidth(c.scale), c.width) << "scale " << c.scale;
}

TEST_F(ThemedChoiceTest, ArrowBitmap)
{
    auto* choice = new ChoiceProbe(panel, false);
    // The colours are passed in and far apart, so the result does not depend on the theme and ink
    // is easy to tell from background.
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
    // Smoothing can move the darkest pixel by one, so each end of the "v" may be found in any of a
    // few neighbouring pixels.
    EXPECT_TRUE(inked(10, 14) || inked(10, 13));
    EXPECT_TRUE(inked(2, 6) || inked(3, 6) || inked(2, 7));
    EXPECT_TRUE(inked(18, 6) || inked(17, 6) || inked(18, 7));
    // Open at the top: nothing between the arms above the apex.
    EXPECT_FALSE(inked(10, 8));
    // Symmetric about x = 10.
    int mismatches = 0;
    // Compares columns 1 to 9 with 19 to 11, which is 180 pairs over the 20 rows; up to 4 may
    // differ through smoothing.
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
        const auto samples = controltest::addChoiceSamples(panel);
        testsupport::pumpEvents();
        const std::string path = testsupport::saveScreenshot(
            frame, themeIndex == controltest::kDarkTheme ? "themed_choice_dark" : "themed_choice_light");
        // Only the saving is checked; the picture itself is for a person to look at.
        EXPECT_FALSE(path.empty());
        for (ui::ThemedChoice* c : samples)
            c->Destroy();
    }
}

} // namespace
