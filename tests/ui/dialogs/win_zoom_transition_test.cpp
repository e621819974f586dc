/*
 * Checks the zoom transition that grows a window's image out of an anchor rectangle and shrinks it
 * back, first as plain arithmetic and then as a running object. The transition is given a fake
 * overlay and a clock function, so no real thumbnail, cloak or waiting is involved. Switches in a
 * shared record decide whether the fake succeeds, and the same record collects what the transition
 * asked for. Test time stands still until a test moves it, and a tick then works out the progress
 * from it. Only the last test leaves the tick to the real timer.
 */
#include <chrono>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/popupwin.h>

#include "support/gui/gui_environment.h"
#include "ui/dialogs/win_zoom_transition.h"
#include "ui/dialogs/zoom_progress.h"

namespace {

using namespace std::chrono_literals;
using ui::kZoomClosing;
using ui::kZoomOpening;

TEST(ZoomProgressTest, EasesOutCubically)
{
    // Half way the curve has covered 1 - 0.5^3 = 0.875 of the distance.
    for (const auto& [x, eased] : {std::pair{0.0, 0.0}, std::pair{0.5, 0.875}, std::pair{1.0, 1.0}})
        EXPECT_DOUBLE_EQ(ui::easeOutCubic(x), eased) << x;
}

TEST(ZoomProgressTest, ProgressRunsAFullSweepIn220Ms)
{
    struct Case {
        int direction;
        double start, elapsed, progress;
        bool atEnd;
    };
    // A full sweep takes 220 ms, so 55 ms move progress by 0.25 from wherever the run starts: 0.5
    // becomes 0.75 when opening, 1.0 becomes 0.75 when closing. Time past the end is clamped to 1
    // or 0.
    const Case cases[] = {
        {kZoomOpening, 0.0, 0.0, 0.0, false},  {kZoomOpening, 0.0, 110.0, 0.5, false},
        {kZoomOpening, 0.0, 220.0, 1.0, true}, {kZoomOpening, 0.0, 500.0, 1.0, true},
        {kZoomOpening, 0.5, 55.0, 0.75, false}, {kZoomClosing, 1.0, 55.0, 0.75, false},
        {kZoomClosing, 0.5, 110.0, 0.0, true}, {kZoomClosing, 0.5, 400.0, 0.0, true},
    };
    for (const Case& c : cases) {
        const double progress = ui::zoomProgressAt(c.direction, c.start, c.elapsed);
        EXPECT_DOUBLE_EQ(progress, c.progress) << c.direction << " from " << c.start << " after " << c.elapsed;
        // The end depends on the direction: 0.0 finishes a closing run but is where an opening one
        // begins.
        EXPECT_EQ(ui::zoomReachedEnd(c.direction, progress), c.atEnd) << c.direction << " at " << progress;
    }
}

TEST(ZoomProgressTest, ImageGrowsFromTheAnchorToTheWindow)
{
    const wxRect window(400, 300, 660, 430);
    struct Case {
        const char* what;
        wxRect anchor;
        double eased;
        wxRect destination; // relative to the union of anchor and window
        int opacity;
    };
    // Half way, each value is the mean of both ends before rounding: width (33 + 660) / 2 = 346.5
    // gives 347, and x (88.5 + 400) / 2 = 244.25 gives 244, less the union's 100 is 144. Opacity
    // 127.5 becomes 128.
    const Case cases[] = {
        // Larger than the window: the image starts at full size on the anchor.
        {"large anchor, start", {0, 0, 1000, 800}, 0.0, {170, 185, 660, 430}, 0},
        {"large anchor, end", {0, 0, 1000, 800}, 1.0, {400, 300, 660, 430}, 255},
        // 10 x 10: 5 % of 660 x 430 is 33 x 21.5, centred on (105, 105):
        // 88.5 and 21.5 round away from zero.
        {"small anchor, start", {100, 100, 10, 10}, 0.0, {-11, -6, 33, 22}, 0},
        {"small anchor, half way", {100, 100, 10, 10}, 0.5, {144, 97, 347, 226}, 128},
        {"small anchor, end", {100, 100, 10, 10}, 1.0, {300, 200, 660, 430}, 255},
        // Left of the primary display: -121.5 rounds to -122.
        {"negative coordinates", {-110, 100, 10, 10}, 0.0, {-12, -6, 33, 22}, 0},
    };
    for (const Case& c : cases) {
        // Destinations count from this union's corner. They can be negative, because a 33 x 22
        // start image is larger than the 10 x 10 anchor it is centred on.
        const wxRect bounds = c.anchor.Union(window);
        const ui::ZoomFrame frame = ui::zoomFrameAt(c.anchor, window, bounds, c.eased);
        EXPECT_EQ(frame.destination, c.destination) << c.what;
        EXPECT_EQ(frame.opacity, c.opacity) << c.what;
    }
}

// What the transition asked of the window system, shared with the test after
// the transition took the fake.
struct OverlayRecord {
    // The first five fields are switches a test sets to choose the fake's answers; the rest is
    // filled in by the fake's methods.
    bool handles = true;
    bool canCreate = true;
    bool canRegister = true;
    bool canCloak = true;
    bool imageLost = false;
    std::set<platform::ZoomWindowId> cloaked;
    // Refused requests count too, so a test can tell that no uncloak followed a failed cloak.
    int cloakRequests = 0;
    int shows = 0;
    bool shown = false;
    bool registered = false;
    wxRect bounds;
    wxRect destination;
    // Outside 0 to 255, so it cannot be mistaken for an opacity that was sent.
    int opacity = -1;
};

// The transition owns the fake, while the test holds its own reference to the record and can read
// it after the transition is gone.
class FakeOverlay : public platform::ZoomOverlay {
public:
    explicit FakeOverlay(std::shared_ptr<OverlayRecord> record)
        : record_(std::move(record))
    {
    }
    platform::ZoomWindowId NativeWindow(wxWindow* window) override
    {
        // The window's address serves as its id, distinct for each live window; 0 means there is
        // no native window. The fixture's id() converts the same way, so the two can be compared.
        return record_->handles ? static_cast<platform::ZoomWindowId>(reinterpret_cast<std::uintptr_t>(window)) : 0;
    }
    bool CreateOverlay() override { return record_->canCreate; }
    bool RegisterThumbnail(platform::ZoomWindowId) override
    {
        record_->registered = record_->canRegister;
        return record_->canRegister;
    }
    void UnregisterThumbnail() override { record_->registered = false; }
    bool SetCloaked(platform::ZoomWindowId window, bool cloaked) override
    {
        ++record_->cloakRequests;
        if (!record_->canCloak)
            return false;
        if (cloaked)
            record_->cloaked.insert(window);
        else
            record_->cloaked.erase(window);
        return true;
    }
    bool UpdateThumbnail(const wxRect& destination, int opacity) override
    {
        // Recorded even when the image is lost; only the return value reports the failure.
        record_->destination = destination;
        record_->opacity = opacity;
        return !record_->imageLost;
    }
    void ShowOverlay(const wxRect& bounds) override
    {
        ++record_->shows;
        record_->shown = true;
        record_->bounds = bounds;
    }
    void HideOverlay() override { record_->shown = false; }

private:
    std::shared_ptr<OverlayRecord> record_;
};

class ZoomProbe : public ui::WinZoomTransition {
public:
    using WinZoomTransition::WinZoomTransition;
    void Tick()
    {
        // The event lives on the stack and nothing of the probe is used after OnTick(), because a
        // completion may destroy the probe during the call.
        wxTimerEvent event(timer);
        OnTick(event);
    }
    double Progress() const { return progress; }
    bool Ticking() const { return timer.IsRunning(); }
};

class ZoomTransitionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "zoom");
        first = makeWindow(wxRect(400, 300, 660, 430));
        second = makeWindow(wxRect(100, 100, 300, 200));
        zoom = makeZoom();
    }
    void TearDown() override
    {
        // The transition goes while the popups still exist. Destroy() only queues the frame for
        // deletion; pumping events carries it out, and the popups go with it as its children.
        zoom.reset();
        frame->Destroy();
        testsupport::pumpEvents();
    }

    wxPopupWindow* makeWindow(const wxRect& rect)
    {
        auto* window = new wxPopupWindow(frame);
        window->SetSize(rect);
        return window;
    }
    std::unique_ptr<ZoomProbe> makeZoom()
    {
        // The lambda reads the fixture's `now` at each call, so moving it takes effect at the next
        // tick.
        return std::make_unique<ZoomProbe>(std::make_unique<FakeOverlay>(record), [this] { return now; });
    }
    platform::ZoomWindowId id(wxWindow* window) const
    {
        return static_cast<platform::ZoomWindowId>(reinterpret_cast<std::uintptr_t>(window));
    }
    // Lets `elapsed` pass and runs the tick the timer would run then.
    void after(std::chrono::milliseconds elapsed)
    {
        // The clock must move first, since the tick measures the time since the start. The real
        // timer runs as well, but its events arrive only when a test pumps them.
        now += elapsed;
        zoom->Tick();
    }

    std::shared_ptr<OverlayRecord> record = std::make_shared<OverlayRecord>();
    std::chrono::steady_clock::time_point now{std::chrono::seconds(1000)};
    wxFrame* frame = nullptr;
    wxPopupWindow* first = nullptr;
    wxPopupWindow* second = nullptr;
    std::unique_ptr<ZoomProbe> zoom;
    const wxRect anchor{100, 100, 10, 10};
};

TEST_F(ZoomTransitionTest, OpeningCloaksAndShowsTheImageAtTheAnchor)
{
    // The numbers below hold only if the popup really got the rectangle it asked for.
    ASSERT_EQ(first->GetRect(), wxRect(400, 300, 660, 430));
    zoom->Start(first, anchor, kZoomOpening, nullptr);
    EXPECT_TRUE(zoom->Ticking());
    EXPECT_FALSE(zoom->IsClosing());
    EXPECT_EQ(record->cloaked, std::set{id(first)});
    EXPECT_TRUE(record->shown);
    // The union of anchor and window runs from (100, 100) to (1060, 730).
    EXPECT_EQ(record->bounds, wxRect(100, 100, 960, 630));
    EXPECT_EQ(record->destination, wxRect(-11, -6, 33, 22));
    EXPECT_EQ(record->opacity, 0);

    after(110ms);
    EXPECT_DOUBLE_EQ(zoom->Progress(), 0.5);
    EXPECT_EQ(record->opacity, 223); // eased 0.875
    after(110ms);
    EXPECT_FALSE(zoom->Ticking());
    EXPECT_TRUE(record->cloaked.empty());
    EXPECT_FALSE(record->shown);
    EXPECT_FALSE(record->registered);
}

TEST_F(ZoomTransitionTest, ClosingDuringTheOpeningTurnsBackAndRunsOnlyItsOwnCompletion)
{
    std::vector<std::string> ran;
    zoom->Start(first, anchor, kZoomOpening, [&] { ran.push_back("opened"); });
    after(110ms);
    ASSERT_DOUBLE_EQ(zoom->Progress(), 0.5);

    // Reversing on the same window goes on from 0.5 and not from 1.0, so 110 ms are left. The
    // opening's completion is replaced; had it run, `ran` would hold a second entry at the end.
    zoom->Start(first, anchor, kZoomClosing, [&] {
        // Still cloaked behind the last frame when the completion runs.
        ran.push_back(record->cloaked.count(id(first)) && record->shown ? "closed while covered" : "closed bare");
    });
    EXPECT_TRUE(zoom->IsClosing());
    EXPECT_DOUBLE_EQ(zoom->Progress(), 0.5);
    EXPECT_EQ(record->shows, 2); // raised again

    // 0.5 - 100 / 220 leaves about 0.045, so the end is still 10 ms away.
    after(100ms);
    EXPECT_TRUE(zoom->IsClosing());
    EXPECT_TRUE(ran.empty());
    after(10ms);
    EXPECT_DOUBLE_EQ(zoom->Progress(), 0.0);
    EXPECT_EQ(ran, std::vector<std::string>{"closed while covered"});
    EXPECT_FALSE(zoom->IsClosing());
    EXPECT_TRUE(record->cloaked.empty());
    EXPECT_FALSE(record->shown);
}

TEST_F(ZoomTransitionTest, ASecondWindowEndsTheFirstAtOnce)
{
    int firstDone = 0;
    int secondDone = 0;
    zoom->Start(first, anchor, kZoomClosing, [&] { ++firstDone; });
    after(50ms);
    // Another window does not take over the progress, which stood at 1 - 50 / 220, about 0.77. The
    // first window has to be uncloaked here, or it would stay invisible with no transition left to
    // release it.
    zoom->Start(second, anchor, kZoomOpening, [&] { ++secondDone; });
    EXPECT_EQ(firstDone, 0); // dropped unrun
    EXPECT_EQ(record->cloaked, std::set{id(second)});
    EXPECT_DOUBLE_EQ(zoom->Progress(), 0.0); // the new window starts from its anchor
    after(220ms);
    EXPECT_EQ(firstDone, 0);
    EXPECT_EQ(secondDone, 1);
}

TEST_F(ZoomTransitionTest, NothingToAnimateCompletesAtOnce)
{
    struct Case {
        const char* what;
        bool handles, canCreate, canRegister;
        wxRect anchor;
        wxRect window;
    };
    const Case cases[] = {
        {"no native window", false, true, true, {100, 100, 10, 10}, {400, 300, 660, 430}},
        {"empty anchor", true, true, true, {100, 100, 0, 10}, {400, 300, 660, 430}},
        {"empty window", true, true, true, {100, 100, 10, 10}, {400, 300, 0, 0}},
        {"no overlay", true, false, true, {100, 100, 10, 10}, {400, 300, 660, 430}},
        {"no thumbnail", true, true, false, {100, 100, 10, 10}, {400, 300, 660, 430}},
    };
    for (const Case& c : cases) {
        // In both directions the completion must run within Start() itself, so a caller that waits
        // for it, for instance to hide its window, is not left hanging.
        for (int direction : {kZoomOpening, kZoomClosing}) {
            *record = OverlayRecord{};
            // The record is reset in place because the fake holds the same object; a new pointer
            // in the fixture would leave the fake with the old one.
            record->handles = c.handles;
            record->canCreate = c.canCreate;
            record->canRegister = c.canRegister;
            first->SetSize(c.window);
            int done = 0;
            zoom->Start(first, c.anchor, direction, [&] { ++done; });
            EXPECT_EQ(done, 1) << c.what;
            EXPECT_FALSE(zoom->Ticking()) << c.what;
            EXPECT_FALSE(zoom->IsClosing()) << c.what;
            EXPECT_TRUE(record->cloaked.empty()) << c.what;
            EXPECT_EQ(record->shows, 0) << c.what;
        }
    }
}

TEST_F(ZoomTransitionTest, ALostImageEndsTheTransitionAtOnce)
{
    int done = 0;
    zoom->Start(first, anchor, kZoomOpening, [&] { ++done; });
    after(30ms);
    record->imageLost = true;
    // Only 46 of the 220 ms have passed, so the refused update is what ends the run.
    after(16ms);
    EXPECT_EQ(done, 1);
    EXPECT_FALSE(zoom->Ticking());
    EXPECT_TRUE(record->cloaked.empty());
    EXPECT_FALSE(record->shown);
}

TEST_F(ZoomTransitionTest, AFailingCloakStillAnimatesAndSparesTheNextWindow)
{
    record->canCloak = false;
    int done = 0;
    zoom->Start(first, anchor, kZoomClosing, [&] { ++done; });
    EXPECT_TRUE(zoom->IsClosing());
    after(220ms);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(record->cloakRequests, 1); // nothing to uncloak

    // The uncloak of a window that went away fails; the next one is cloaked.
    record->canCloak = true;
    zoom->Start(first, anchor, kZoomOpening, nullptr);
    // Finish() now meets a refused uncloak, so the first window stays in the record's set. The
    // last check therefore looks for the second window alone instead of comparing the whole set.
    record->canCloak = false;
    zoom->Finish();
    record->canCloak = true;
    zoom->Start(second, anchor, kZoomOpening, nullptr);
    EXPECT_EQ(record->cloaked.count(id(second)), 1u);
}

TEST_F(ZoomTransitionTest, FinishDropsTheCompletion)
{
    int done = 0;
    zoom->Start(first, anchor, kZoomOpening, [&] { ++done; });
    zoom->Finish();
    // A tick that arrives after Finish() must find nothing to do.
    after(300ms);
    EXPECT_EQ(done, 0);
    EXPECT_FALSE(zoom->Ticking());
    EXPECT_TRUE(record->cloaked.empty());
    EXPECT_FALSE(record->shown);
}

// The owner of a transition may go in the completion (a popup destroyed when
// it has closed): nothing of the transition may be touched after it.
TEST_F(ZoomTransitionTest, ACompletionMayDestroyTheTransition)
{
    bool done = false;
    // The assignment after the reset reads a capture of this lambda, so the running callable has
    // to outlive the transition that was given it.
    zoom->Start(first, anchor, kZoomClosing, [&] {
        zoom.reset();
        done = true;
    });
    now += 300ms;
    static_cast<ZoomProbe*>(zoom.get())->Tick();
    EXPECT_TRUE(done);
    EXPECT_EQ(zoom, nullptr);
}

TEST_F(ZoomTransitionTest, ACompletionMayDestroyTheTransitionFromItsTimer)
{
    bool done = false;
    // Here the reset destroys the very wxTimer whose event is being handled, so the dispatch of
    // that event has to survive it too.
    zoom->Start(first, anchor, kZoomClosing, [&] {
        zoom.reset();
        done = true;
    });
    now += 300ms; // the next tick of the real timer ends it
    // The limit makes a timer that never fires fail the test instead of hanging it.
    for (int i = 0; i < 100 && !done; ++i)
        testsupport::pumpEvents(1);
    EXPECT_TRUE(done);
    testsupport::pumpEvents();
}

} // namespace
