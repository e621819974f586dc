/*
 * Tests text fitting and the scale helpers. The fitting tests mostly replace real fonts with a
 * measuring function of fixed character widths, so that a cut can be worked out by hand; one test
 * then repeats the check with a real graphics context and font. The scale tests compare plain
 * numbers first, then ask a real window and real bitmaps, including a null window and an invalid
 * bitmap.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/bitmap.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/graphics.h>

#include "appearance/headline_fonts.h"
#include "ui/controls/metrics.h"

namespace {

// One character but three UTF-8 bytes, so lengths and widths below count it once.
const wxString kEllipsis = wxString::FromUTF8("\xE2\x80\xA6");

// Every character is 10 pixels wide, the ellipsis 5; the measured texts are kept.
struct FakeMeasure {
    // Kept in call order, so a test can check which candidates were tried and in what sequence.
    std::vector<wxString> measured;
    double operator()(const wxString& text)
    {
        measured.push_back(text);
        double width = 0;
        for (wxUniChar c : text)
            width += (c == kEllipsis[0]) ? 5 : 10;
        return width;
    }
};

wxString fit(FakeMeasure& measure, const wxString& text, double maxWidth)
{
    // The lambda refers to the caller's object, so the measured texts land there even if the
    // callable itself is copied.
    return ui::fitText([&measure](const wxString& s) { return measure(s); }, text, maxWidth);
}

TEST(FitText, CutsToTheWidthWithAnEllipsis)
{
    // A width equal to the limit still fits: "abc" plus the ellipsis is 3 * 10 + 5 = 35, so 35
    // keeps three characters and 34 only two.
    const struct {
        const char* text;
        double maxWidth;
        const char* expected;
    } cases[] = {
        {"", 0, ""},
        {"", 100, ""},
        {"abc", 30, "abc"},   // exactly fits
        {"abc", 1000, "abc"},
        {"abc", 29, "ab\xE2\x80\xA6"}, // 25
        {"abcdef", 35, "abc\xE2\x80\xA6"},
        {"abcdef", 34, "ab\xE2\x80\xA6"},
        {"ab", 15, "a\xE2\x80\xA6"}, // first character and ellipsis fit
        {"ab", 14, "\xE2\x80\xA6"},  // candidate ran empty
        {"abc", 0, "\xE2\x80\xA6"},  // ellipsis alone even when it does not fit
        {"abc", -5, "\xE2\x80\xA6"},
    };
    for (const auto& c : cases) {
        FakeMeasure measure;
        EXPECT_EQ(fit(measure, wxString::FromUTF8(c.text), c.maxWidth).utf8_string(), c.expected)
            << c.text << " into " << c.maxWidth;
    }
}

TEST(FitText, NeverMeasuresTheUncutTextWithAnEllipsis)
{
    FakeMeasure measure;
    EXPECT_EQ(fit(measure, "abcd", 26), "ab" + kEllipsis);
    // Widths are 40, 35 and 25 against a limit of 26: the whole text first, then one character
    // fewer each time until a candidate fits.
    const std::vector<wxString> expected = {"abcd", "abc" + kEllipsis, "ab" + kEllipsis};
    EXPECT_EQ(measure.measured, expected);
}

TEST(FitText, CutsWholeCharactersOutsideTheBasicPlane)
{
    // Three emoji (each one character, two UTF-16 units) and a Cyrillic letter.
    const wxString text = wxString::FromUTF8("\xF0\x9F\x98\x80\xF0\x9F\x98\x81\xD0\x96\xF0\x9F\x98\x82");
    ASSERT_EQ(text.length(), 4u);
    FakeMeasure measure;
    // Two characters and the ellipsis take 2 * 10 + 5 = 25. Counting UTF-16 units instead would
    // cut at a different place.
    const wxString out = fit(measure, text, 25);
    EXPECT_EQ(out.utf8_string(), "\xF0\x9F\x98\x80\xF0\x9F\x98\x81\xE2\x80\xA6");
    for (const wxString& s : measure.measured)
        EXPECT_FALSE(s.utf8_string().empty()) << "every candidate is valid text";
}

TEST(FitText, UsesTheGraphicsContextFont)
{
    wxBitmap bitmap(200, 40);
    wxMemoryDC dc(bitmap);
    std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(dc));
    ASSERT_TRUE(gc);
    // Text extents depend on the font set in the context, so it must be set before anything is
    // measured.
    gc->SetFont(appearance::uiFont(11, 400), *wxBLACK);
    const wxString text = "A rather long host name that cannot fit";
    wxDouble full = 0, h = 0;
    gc->GetTextExtent(text, &full, &h);
    // Makes sure that 60 really forces a cut with whatever font is installed.
    ASSERT_GT(full, 60);

    const wxString out = ui::fitText(*gc, text, 60);
    ASSERT_TRUE(out.EndsWith(kEllipsis)) << out;
    EXPECT_LT(out.length(), text.length());
    wxDouble width = 0;
    gc->GetTextExtent(out, &width, &h);
    EXPECT_LE(width, 60);
    // One more character would not fit.
    const wxString longer = text.Left(out.length()) + kEllipsis;
    gc->GetTextExtent(longer, &width, &h);
    EXPECT_GT(width, 60);

    EXPECT_EQ(ui::fitText(*gc, text, full), text);
}

TEST(PixelScale, DividesTheDpiScaleByTheContentScale)
{
    // A content scale of zero or below is not divided by: 1.5 over 0 stays 1.5, and 2 over -1
    // stays 2.
    const struct {
        double dpi, content, expected;
    } cases[] = {{1.5, 1.0, 1.5}, {2.0, 2.0, 1.0}, {1.0, 1.0, 1.0}, {1.5, 0.0, 1.5}, {2.0, -1.0, 2.0},
                 {3.0, 1.5, 2.0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(ui::pixelScale(c.dpi, c.content), c.expected) << c.dpi << " / " << c.content;
}

TEST(PixelScale, IsOneForAWindowOnThisToolkit)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "scale");
    EXPECT_DOUBLE_EQ(ui::pixelScale(frame), 1.0);
    EXPECT_DOUBLE_EQ(ui::pixelScale(nullptr), 1.0);
    frame->Destroy();
}

TEST(BitmapScale, IsTheBitmapsOwnScaleFactor)
{
    wxBitmap plain(16, 16);
    EXPECT_DOUBLE_EQ(ui::bitmapScale(plain), 1.0);
    wxBitmap scaled;
    // 16 x 16 logical units at a factor of 2 give a bitmap of 32 x 32 pixels.
    ASSERT_TRUE(scaled.CreateWithDIPSize(wxSize(16, 16), 2.0));
    EXPECT_DOUBLE_EQ(ui::bitmapScale(scaled), 2.0);
    EXPECT_DOUBLE_EQ(ui::bitmapScale(wxBitmap()), 1.0);
}

} // namespace
