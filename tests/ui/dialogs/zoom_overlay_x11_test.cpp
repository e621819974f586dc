// The zoom on a real X server: the overlay, the cloak and the window's image.
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include <gtk/gtk.h>
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/popupwin.h>
#include <wx/uiaction.h>

#include "platform/gtk/zoom_overlay_x11.h"
#include "support/gui/gui_environment.h"
#include "ui/dialogs/screen_capture.h"
#include "ui/dialogs/win_zoom_transition.h"
#include "ui/dialogs/zoom_progress.h"

#include <gdk/gdkx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using namespace std::chrono_literals;

// The colours lie far enough apart to tell three states from one pixel at a tolerance of 6: the
// frame beneath, the popup, and the popup at opacity 223, which blends to (180, 46, 34).
const wxColour kBelow(40, 160, 60);
const wxColour kPopup(200, 30, 30);

using screencapture::screenPixel;

::testing::AssertionResult near(const wxColour& actual, const wxColour& expected, int tolerance = 6)
{
    // IsOk() comes first, so a pixel that could not be read fails without its channels being
    // compared.
    if (actual.IsOk() && std::abs(actual.Red() - expected.Red()) <= tolerance
        && std::abs(actual.Green() - expected.Green()) <= tolerance
        && std::abs(actual.Blue() - expected.Blue()) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << (actual.IsOk() ? actual.GetAsString(wxC2S_CSS_SYNTAX).utf8_string()
                                                           : std::string("no pixel"))
                                         << " is not " << expected.GetAsString(wxC2S_CSS_SYNTAX).utf8_string();
}

wxColour blend(const wxColour& top, const wxColour& bottom, int opacity)
{
    // Adding 127 rounds the division to the nearest value: red 200 over 40 at opacity 223 is
    // (44600 + 1280 + 127) / 255 = 180.
    const auto channel = [opacity](int a, int b) { return (a * opacity + b * (255 - opacity) + 127) / 255; };
    return wxColour(channel(top.Red(), bottom.Red()), channel(top.Green(), bottom.Green()),
                    channel(top.Blue(), bottom.Blue()));
}

bool isOverlay(Display* display, Window window)
{
    // A window without a class hint is not the overlay. Xlib allocates both strings and the caller
    // frees them, here after the comparison has read them.
    XClassHint hint{};
    if (!XGetClassHint(display, window, &hint))
        return false;
    const bool ours = hint.res_class && std::string(hint.res_class) == platform::kZoomOverlayClassName;
    XFree(hint.res_name);
    XFree(hint.res_class);
    return ours;
}

// Whether the overlay lies above the window in the stacking order.
bool overlayAbove(wxWindow* window)
{
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    const Window xid = gdk_x11_window_get_xid(gtk_widget_get_window(static_cast<GtkWidget*>(window->GetHandle())));
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return false;
    // Only direct children of the root are listed. A window or overlay that is not among them
    // keeps -1, and either one missing makes the result false.
    int windowAt = -1;
    int overlayAt = -1;
    for (unsigned i = 0; i < count; ++i) { // bottom first
        if (children[i] == xid)
            windowAt = static_cast<int>(i);
        else if (isOverlay(display, children[i]))
            overlayAt = static_cast<int>(i);
    }
    XFree(children);
    return windowAt >= 0 && overlayAt > windowAt;
}

// The overlay windows of this process that are mapped, found by their class.
int mappedOverlays()
{
    Display* display = GDK_DISPLAY_XDISPLAY(gdk_display_get_default());
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // A failed query gives -1, which matches neither the 0 nor the 1 that the tests expect.
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return -1;
    int mapped = 0;
    for (unsigned i = 0; i < count; ++i) {
        // Only viewable windows count, so an overlay that is hidden but still exists is left out.
        XWindowAttributes attributes{};
        if (isOverlay(display, children[i]) && XGetWindowAttributes(display, children[i], &attributes)
            && attributes.map_state == IsViewable)
            ++mapped;
    }
    XFree(children);
    return mapped;
}

// Pumps events until `done` holds, for at most `rounds` rounds.
bool pumpUntil(const std::function<bool()>& done, int rounds = 200)
{
    // The condition is tested before the first pump, so a state already reached costs no wait, and
    // once more after the last round.
    for (int i = 0; i < rounds; ++i) {
        if (done())
            return true;
        testsupport::pumpEvents(1);
    }
    return done();
}

class ZoomOverlayX11Test : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Large enough to lie under both the anchor and the popup, so the pixels the tests read
        // have a known colour beneath them.
        below = new wxFrame(nullptr, wxID_ANY, "below", wxPoint(0, 0), wxSize(1000, 800));
        belowPanel = new wxPanel(below);
        belowPanel->SetBackgroundColour(kBelow);
        belowPanel->Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& event) {
            ++clicksBelow;
            event.Skip();
        });
        below->Show();
        popup = new wxPopupWindow(below, wxBORDER_NONE);
        auto* content = new wxPanel(popup);
        content->SetBackgroundColour(kPopup);
        popup->SetSize(popupRect);
        content->SetSize(popupRect.GetSize());
        // The pixel (300, 600) lies outside the popup's rectangle. If the frame never shows, this
        // fatal failure skips the test body, and TearDown() runs with `zoom` still empty.
        ASSERT_TRUE(pumpUntil([this] { return near(screenPixel(wxPoint(300, 600)), kBelow); }))
            << "the frame below does not show";
        // The overlay and the timer are real but the clock is the test's, so progress moves only
        // when `now` does. The picture holds still at one progress value while a test polls the
        // screen for it.
        zoom = std::make_unique<ui::WinZoomTransition>(platform::makeZoomOverlay(), [this] { return now; });
    }
    void TearDown() override
    {
        zoom.reset();
        below->Destroy();
        testsupport::pumpEvents();
    }

    // Lets `elapsed` pass on the transition's clock and waits for the ticks.
    void advance(std::chrono::milliseconds elapsed)
    {
        // Unlike a direct call of the tick, this relies on the pumped events to deliver it, so
        // checks that follow often poll with pumpUntil().
        now += elapsed;
        testsupport::pumpEvents(10);
    }

    // Where the window's image stands at `progress` of the transition.
    wxRect imageAt(double progress) const
    {
        const wxRect bounds = anchor + popupRect;
        // The position comes from the same functions that the unit tests check with fixed numbers,
        // so here only the drawing is tested. `+` on wxRect gives the union, and adding its corner
        // turns the relative result into screen coordinates.
        wxRect image = ui::zoomFrameAt(anchor, popupRect, bounds, ui::easeOutCubic(progress)).destination;
        image.Offset(bounds.GetPosition());
        return image;
    }

    std::chrono::steady_clock::time_point now{std::chrono::seconds(50)};
    wxFrame* below = nullptr;
    wxPanel* belowPanel = nullptr;
    wxPopupWindow* popup = nullptr;
    std::unique_ptr<ui::WinZoomTransition> zoom;
    int clicksBelow = 0;
    const wxRect popupRect{400, 300, 300, 200};
    const wxRect anchor{100, 100, 20, 20};
};

TEST_F(ZoomOverlayX11Test, OpeningShowsTheScaledImageOverWhatLiesBeneathThenTheWindow)
{
    const wxPoint popupCentre(550, 400);
    // Start() comes before Show() so that the cloak is in place when the popup is mapped;
    // otherwise it could flash up at full size.
    zoom->Start(popup, anchor, ui::kZoomOpening, nullptr);
    popup->Show();
    testsupport::pumpEvents(10);
    // Mapped, yet cloaked: the screen shows the frame beneath it.
    EXPECT_TRUE(near(screenPixel(popupCentre), kBelow));
    EXPECT_EQ(mappedOverlays(), 1);

    advance(110ms); // progress 0.5, eased 0.875: opacity 223
    const wxRect image = imageAt(0.5);
    // This is the centre of the image: 110 + 0.875 * (550 - 110) = 495 across and 110 + 0.875 *
    // (400 - 110) = 363.75 down.
    ASSERT_TRUE(image.Contains(wxPoint(495, 363)));
    EXPECT_TRUE(pumpUntil([&] { return near(screenPixel(wxPoint(495, 363)), blend(kPopup, kBelow, 223)); }))
        << "image at " << image.x << "," << image.y << " " << image.width << "x" << image.height;
    // Inside the window's place but outside its smaller image: still beneath.
    EXPECT_TRUE(near(screenPixel(wxPoint(690, 490)), kBelow));
    // The window was mapped after the overlay showed; the overlay covers it
    // all the same, as it must where the window cannot be cloaked.
    EXPECT_TRUE(overlayAbove(popup));
    EXPECT_TRUE(near(screenPixel(wxPoint(image.GetRight() + 2, image.y + 10)), kBelow));
    screencapture::saveScreenArea(anchor + popupRect, "zoom_mid_animation");

    // Clicks go through the overlay, on the image too, to the frame below.
    wxUIActionSimulator input;
    // At eased 0.875 the image is at least 262 x 175, so this point is at most about (384, 281).
    // That is on the image but left of and above the popup's own rectangle at (400, 300), so the
    // popup cannot receive the click in place of the frame.
    input.MouseMove(wxPoint(image.x + 20, image.y + 5));
    testsupport::pumpEvents(5);
    input.MouseClick();
    EXPECT_TRUE(pumpUntil([this] { return clicksBelow == 1; }));

    // 310 ms in all, past the 220 ms of a full run.
    advance(200ms);
    EXPECT_TRUE(pumpUntil([&] { return mappedOverlays() == 0; }));
    EXPECT_TRUE(pumpUntil([&] { return near(screenPixel(popupCentre), kPopup); }));
    EXPECT_TRUE(near(screenPixel(wxPoint(690, 490)), kPopup));
}

TEST_F(ZoomOverlayX11Test, ClosingShrinksTheImageOverWhatLayBeneathTheWindow)
{
    zoom->Start(popup, anchor, ui::kZoomOpening, nullptr);
    popup->Show();
    advance(300ms);
    // The opening must be over before the closing starts. Otherwise the run would turn back from
    // part way, and 110 ms would not lead to progress 0.5.
    ASSERT_TRUE(pumpUntil([&] { return near(screenPixel(wxPoint(690, 490)), kPopup); }));

    bool hidden = false;
    // Hiding the popup in the completion unmaps it while the overlay still covers it, so it does
    // not reappear at full size for a moment.
    zoom->Start(popup, anchor, ui::kZoomClosing, [&] {
        popup->Hide();
        hidden = true;
    });
    advance(110ms); // back at progress 0.5
    ASSERT_TRUE(imageAt(0.5).Contains(wxPoint(495, 363)));
    EXPECT_TRUE(pumpUntil([&] { return near(screenPixel(wxPoint(495, 363)), blend(kPopup, kBelow, 223)); }));
    // The window's own place outside the image shows what lay beneath it.
    EXPECT_TRUE(near(screenPixel(wxPoint(690, 490)), kBelow));
    EXPECT_FALSE(hidden);

    advance(200ms);
    EXPECT_TRUE(pumpUntil([&] { return hidden && mappedOverlays() == 0; }));
    EXPECT_TRUE(pumpUntil([&] { return near(screenPixel(wxPoint(550, 400)), kBelow); }));
}

TEST_F(ZoomOverlayX11Test, RequestsOnWindowsThatAreGoneFailWithoutEndingTheProgram)
{
    // The overlay is used directly, without a transition, on an id whose window no longer exists.
    // Xlib's default error handler ends the program on a protocol error, so the overlay has to
    // catch such errors itself.
    platform::ZoomOverlayX11 overlay(gdk_display_get_default());
    // This popup is never shown, yet it must have an id: the transition needs one when Start()
    // runs before Show().
    auto* gone = new wxPopupWindow(below);
    const platform::ZoomWindowId id = overlay.NativeWindow(gone);
    ASSERT_NE(id, 0u);
    delete gone;
    testsupport::pumpEvents();

    EXPECT_FALSE(overlay.SetCloaked(id, true));
    EXPECT_FALSE(overlay.SetCloaked(id, false));
    ASSERT_TRUE(overlay.CreateOverlay());
    // Registering succeeds even though the window is gone; the loss only comes out at the update,
    // whose false result makes a transition end.
    ASSERT_TRUE(overlay.RegisterThumbnail(id));
    EXPECT_FALSE(overlay.UpdateThumbnail(wxRect(0, 0, 10, 10), 128)); // the image is lost
    overlay.ShowOverlay(wxRect(10, 10, 50, 50));
    EXPECT_FALSE(overlay.UpdateThumbnail(wxRect(0, 0, 10, 10), 128));
    overlay.HideOverlay();
    // The first child is the panel made in SetUp(), which lies inside the frame.
    EXPECT_EQ(overlay.NativeWindow(below->GetChildren().front()), 0u); // not a top-level window
}

// A window whose image is lost during the transition is shown at once.
TEST_F(ZoomOverlayX11Test, AWindowGoneDuringTheTransitionCompletesIt)
{
    auto* other = new wxPopupWindow(below);
    other->SetSize(popupRect);
    int done = 0;
    zoom->Start(other, anchor, ui::kZoomOpening, [&] { ++done; });
    other->Show();
    testsupport::pumpEvents(5);
    // The transition still holds the id of this window and has to uncloak it later, when that can
    // no longer succeed.
    delete other;
    // 16 ms is far short of a full run, so the completion can only come from the lost image.
    advance(16ms);
    EXPECT_TRUE(pumpUntil([&] { return done == 1 && mappedOverlays() == 0; }));
}

} // namespace
