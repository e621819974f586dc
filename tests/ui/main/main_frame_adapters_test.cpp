// The main frame's adapter area with an enumerator and counters the test
// hands in: the re-enumeration, the pager and the two adapter cards.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <wx/weakref.h>

#include "core/app_config.h"
#include "core/database_manager.h"
#include "core/network_adapter.h"
#include "core/target_store.h"
#include "support/core/scratch_folder.h"
#include "support/gui/gui_environment.h"
#include "ui/controls/control_test_support.h"
#include "ui/controls/page_indicator.h"
#include "ui/controls/pager_arrow_button.h"
#include "ui/main/main_frame.h"
#include "ui/main/metric_card.h"
#include "ui/main/traffic_monitor.h"

namespace {

// Drives a real main frame whose adapter list and traffic counters come from the fixture's own
// members. A test fills `listed` with records built here and calls RefreshAdapters, which makes
// the frame ask for the list again; Notify on a monitor then reads the counters once through the
// second callable. Both callables look at the members when they are called, so assigning to
// `listed` is enough to change what the next refresh finds. The checks compare the monitors, the
// two cards and the stored adapter name. The frame must be gone before the fixture's members are,
// and TearDown sees to that.
NetworkAdapter adapter(std::uint64_t luid, const wxString& name)
{
    NetworkAdapter record;
    record.name = name;
    record.description = "e1000e";
    record.macAddress = "00:1A:2B:3C:4D:5E";
    record.ipv4Address = wxString::Format("192.0.2.%llu", static_cast<unsigned long long>(luid));
    record.subnetMask = "255.255.255.0";
    record.gateway = "192.0.2.1";
    record.dnsServers = {"192.0.2.53", "2001:db8::53"};
    record.linkSpeed = 1'000'000'000ULL;
    record.linkSpeedText = "1.0 Gbps";
    record.luid = luid;
    record.valid = true;
    return record;
}

// Holds the settings, the frame and the frame's input. `listed` is filled by the test, while
// `received` is kept by the counter callable itself.
class MainFrameAdaptersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The store is one instance shared by the whole test program, so targets left by an
        // earlier test would show up in this frame. Removing index 0 until the count is zero needs
        // no index bookkeeping.
        while (TargetStore::instance().targetCount() > 0)
            TargetStore::instance().removeTarget(0);
        config = std::make_shared<AppConfig>(wxString::FromUTF8(scratch.file("tallowbrook.conf")));
    }

    void TearDown() override
    {
        // The weak reference is null if the test has already destroyed its frame, so it is not
        // destroyed twice.
        if (frame)
            frame->Destroy();
        // Destroy on a top-level window only schedules the deletion. Pumping lets it happen now,
        // while the settings and the maps used by the frame's callables still exist.
        testsupport::pumpEvents();
    }

    // A frame whose adapters come from `listed`; every counter read adds
    // 1000 received octets, except on the adapters in `unreadable`.
    MainFrame* makeFrame()
    {
        // The frame gets a bare pointer to the settings, so `config` has to outlive it.
        frame = new MainFrame(config.get(), std::make_shared<DatabaseManager>());
        frame->SetAdapterSource([this] { return listed; },
                                [this](const NetworkAdapter& a) {
                                    // The third field says whether the reading worked. An
                                    // unreadable adapter leaves `received` untouched.
                                    if (unreadable.count(a.luid))
                                        return InterfaceCounters{0, 0, false};
                                    // A luid seen for the first time starts at zero, so its reads
                                    // give 1000, 2000, 3000 and so on, the same difference between
                                    // any two neighbours. The sent count stays 0.
                                    std::uint64_t& count = received[a.luid];
                                    count += 1000;
                                    return InterfaceCounters{count, 0, true};
                                });
        frame->Show();
        testsupport::pumpEvents();
        return frame;
    }

    // Bare pointers in the frame's order, used to tell a kept monitor from a newly made one. The
    // frame owns the monitors, so a pointer is good only as long as its monitor stays in the
    // frame.
    std::vector<net::TrafficMonitor*> monitors() const
    {
        std::vector<net::TrafficMonitor*> out;
        for (const auto& monitor : frame->GetMonitors())
            out.push_back(monitor.get());
        return out;
    }

    // Declared first and so destroyed last, after the settings whose file path lies in it.
    testsupport::ScratchFolder scratch;
    std::shared_ptr<AppConfig> config;
    // Does not own the frame, and turns null when the frame is deleted.
    wxWeakRef<MainFrame> frame;
    std::vector<NetworkAdapter> listed;
    std::map<std::uint64_t, std::uint64_t> received;
    std::set<std::uint64_t> unreadable;
};

} // namespace

// A kept monitor is recognised by its address and by the one history entry it carries over; a new
// one has an empty history.
TEST_F(MainFrameAdaptersTest, EqualListsKeepTheMonitorsAndChangedOnesMoveThem)
{
    makeFrame();
    listed = {adapter(2, "eth0"), adapter(3, "wlan0")};
    frame->RefreshAdapters();
    const auto first = monitors();
    ASSERT_EQ(first.size(), 2u);
    // Calling Notify directly makes the number of intervals exact and needs no waiting.
    for (auto* monitor : first)
        monitor->Notify();  // one interval each
    EXPECT_EQ(frame->GetMonitors()[0]->GetSampler().downloadHistory().size(), 1u);

    frame->RefreshAdapters();  // the same list: nothing is replaced
    // The vectors hold pointers, so equality means the same monitor objects in the same places.
    EXPECT_EQ(monitors(), first);

    // Changed facts, a new adapter in front and the order turned round: the
    // known adapters keep their monitors and histories.
    listed = {adapter(4, "usb0"), adapter(3, "wlan0"), adapter(2, "eth0")};
    listed[2].dnsServers = {"192.0.2.54"};
    frame->RefreshAdapters();
    const auto second = monitors();
    ASSERT_EQ(second.size(), 3u);
    // The first list was eth0, wlan0 and the new one is usb0, wlan0, eth0. So wlan0 stays at index
    // 1 and eth0 goes from 0 to 2.
    EXPECT_EQ(second[1], first[1]);
    EXPECT_EQ(second[2], first[0]);
    // Keeping the monitor must not keep the old facts: it has to carry the record with the changed
    // DNS server.
    EXPECT_EQ(second[2]->GetAdapter(), listed[2]);
    EXPECT_EQ(second[2]->GetSampler().downloadHistory().size(), 1u);
    EXPECT_TRUE(second[0]->IsRunning());
    EXPECT_TRUE(second[0]->GetSampler().downloadHistory().empty());
    EXPECT_EQ(frame->GetAdapters(), listed);
    // The card follows the shown adapter (eth0) to its new place.
    EXPECT_EQ(frame->GetAdapterIndex(), 2u);
    EXPECT_EQ(second[2]->GetCard(), frame->GetNetworkCard());
    // The traffic card belongs to one monitor at a time. If a second one held it too, both would
    // write their traffic to the same card.
    for (std::size_t i = 0; i < 2; ++i)
        EXPECT_EQ(second[i]->GetCard(), nullptr);
    // Row 4 is DNS, after Adapter, MAC, Subnet mask and Gateway.
    EXPECT_EQ(frame->GetInterfaceCard()->GetRows().at(4), ui::MetricCard::Row("DNS", "192.0.2.54"));
}

// The second argument of SelectAdapter decides whether the choice is stored. Here wlan0 is stored,
// then disappears from the list.
TEST_F(MainFrameAdaptersTest, ShownAdapterVanishingFallsBackToTheFirstWithoutSaving)
{
    makeFrame();
    listed = {adapter(2, "eth0"), adapter(3, "wlan0")};
    frame->RefreshAdapters();
    frame->SelectAdapter(1, true);
    EXPECT_EQ(config->getAdapter(), "wlan0");
    EXPECT_EQ(frame->GetMonitors()[1]->GetCard(), frame->GetNetworkCard());

    // eth1 now sits at index 1, where wlan0 was. Keeping the old index would show eth1, so the
    // expected index 0 proves the fallback.
    listed = {adapter(2, "eth0"), adapter(5, "eth1")};
    frame->RefreshAdapters();
    EXPECT_EQ(frame->GetAdapterIndex(), 0u);
    EXPECT_EQ(frame->GetMonitors()[0]->GetCard(), frame->GetNetworkCard());
    EXPECT_EQ(frame->GetInterfaceCard()->GetValue(), "192.0.2.2");
    EXPECT_EQ(config->getAdapter(), "wlan0");  // an automatic change is not stored
}

// The traffic card handed to an adapter whose counters cannot be read says
// so, and keeps neither the chart nor the bar of the adapter shown before.
TEST_F(MainFrameAdaptersTest, PagingToAnUnreadableAdapterShowsNoneOfThePreviousTraffic)
{
    // Set before the frame exists, so adapter 3 never gives a good reading in this test.
    unreadable = {3};
    makeFrame();
    listed = {adapter(2, "eth0"), adapter(3, "wlan0")};
    frame->RefreshAdapters();
    for (int i = 0; i < 3; ++i)
        frame->GetMonitors()[0]->Notify();
    ui::MetricCard* card = frame->GetNetworkCard();
    // These must hold before paging; with an empty card the checks for emptiness below would prove
    // nothing.
    ASSERT_EQ(card->GetSeries().size(), 2u);
    ASSERT_FALSE(card->GetSeries()[0].values.empty());
    ASSERT_GT(card->GetProgress(), 0);

    // No Notify comes between this call and the checks, so it is the selection itself that has to
    // clear the card.
    frame->SelectAdapter(1, true);
    EXPECT_EQ(card->GetDetail(), adapterGoneText());
    EXPECT_TRUE(card->GetSeries().empty());
    EXPECT_EQ(card->GetProgress(), 0);
    frame->GetMonitors()[1]->Notify();  // still unreadable a second later
    EXPECT_TRUE(card->GetSeries().empty());

    frame->SelectAdapter(0, true);  // back: its own history again
    // eth0 was not notified again after the switch back, so the series come from the history its
    // monitor kept.
    EXPECT_EQ(card->GetSeries().size(), 2u);
    EXPECT_GT(card->GetProgress(), 0);
}

// One frame goes through all cases. With three adapters, the first page enables next, the last
// enables previous and the middle one enables both.
TEST_F(MainFrameAdaptersTest, PagerArrowsAndIndicatorFollowTheCount)
{
    makeFrame();
    struct Case {
        std::size_t count;
        std::size_t select;
        bool previous;
        bool next;
    } cases[] = {{0, 0, false, false}, {1, 0, false, false}, {3, 0, false, true}, {3, 1, true, true},
                 {3, 2, true, false}};
    for (const auto& c : cases) {
        listed.clear();
        // The same index gives the same luid and name each time, so the three cases with three
        // adapters refresh with equal lists and differ in the selection alone.
        for (std::size_t i = 0; i < c.count; ++i)
            listed.push_back(adapter(10 + i, wxString::Format("eth%zu", i)));
        frame->RefreshAdapters();
        // With no adapters even index 0 is out of range, so the first case also covers selecting
        // in an empty list.
        frame->SelectAdapter(c.select, false);
        EXPECT_EQ(frame->GetPrevAdapterButton()->IsEnabled(), c.previous) << c.count << "/" << c.select;
        EXPECT_EQ(frame->GetNextAdapterButton()->IsEnabled(), c.next) << c.count << "/" << c.select;
        EXPECT_EQ(frame->GetAdapterPages()->GetPageCount(), c.count);
        if (c.count == 0) {
            EXPECT_EQ(frame->GetInterfaceCard()->GetDetail(), noAdapterText());
            EXPECT_EQ(frame->GetNetworkCard()->GetDetail(), noAdapterText());
            EXPECT_TRUE(frame->GetInterfaceCard()->GetRows().empty());
            EXPECT_TRUE(frame->GetNetworkCard()->GetSeries().empty());
            EXPECT_EQ(frame->GetAdapterPages()->GetCaption(), "");
        } else {
            EXPECT_EQ(frame->GetAdapterPages()->GetCurrent(), c.select);
            // Indexes start at 0 and the caption at 1: index 1 of 3 reads "2/3".
            EXPECT_EQ(frame->GetAdapterPages()->GetCaption(), wxString::Format("%zu/%zu", c.select + 1, c.count));
        }
    }
}

TEST_F(MainFrameAdaptersTest, PagingWithTheArrowsAndDotsSavesTheChoice)
{
    makeFrame();
    listed = {adapter(2, "eth0"), adapter(3, "wlan0"), adapter(4, "usb0")};
    frame->RefreshAdapters();
    // The refresh has put the first adapter on show, but nothing is stored until the user chooses.
    EXPECT_EQ(config->getAdapter(), "");
    ui::PagerArrowButton* next = frame->GetNextAdapterButton();
    ui::PagerArrowButton* previous = frame->GetPrevAdapterButton();
    // The centre of the next arrow is used for the previous arrow as well, so the point has to lie
    // inside both.
    const wxSize size = next->GetClientSize();
    controltest::press(next, size.x / 2, size.y / 2);
    controltest::release(next, size.x / 2, size.y / 2);
    testsupport::pumpEvents();
    EXPECT_EQ(frame->GetAdapterIndex(), 1u);
    EXPECT_EQ(config->getAdapter(), "wlan0");
    controltest::press(previous, size.x / 2, size.y / 2);
    controltest::release(previous, size.x / 2, size.y / 2);
    testsupport::pumpEvents();
    EXPECT_EQ(frame->GetAdapterIndex(), 0u);
    EXPECT_EQ(config->getAdapter(), "eth0");
    frame->SelectAdapter(7, true);  // out of range: nothing
    EXPECT_EQ(frame->GetAdapterIndex(), 0u);
    EXPECT_EQ(config->getAdapter(), "eth0");
}

// A row whose fact is missing is left out, except MAC, which stays with an empty text.
TEST_F(MainFrameAdaptersTest, InterfaceCardShowsTheFactsItHas)
{
    makeFrame();
    NetworkAdapter full = adapter(2, "eth0");
    NetworkAdapter bare = adapter(3, "tun0");
    bare.macAddress.clear();
    bare.subnetMask.clear();
    bare.gateway.clear();
    bare.dnsServers.clear();
    bare.linkSpeed = 0;
    bare.linkSpeedText.clear();
    listed = {full, bare};
    frame->RefreshAdapters();

    ui::MetricCard* facts = frame->GetInterfaceCard();
    EXPECT_EQ(facts->GetValue(), "192.0.2.2");
    EXPECT_EQ(facts->GetDetail(), "e1000e");
    const std::vector<ui::MetricCard::Row> fullRows = {{"Adapter", "eth0"},
                                                       {"MAC", "00:1A:2B:3C:4D:5E"},
                                                       {"Subnet mask", "255.255.255.0"},
                                                       {"Gateway", "192.0.2.1"},
                                                       {"DNS", "192.0.2.53, 2001:db8::53"},
                                                       {"Link speed", "1.0 Gbps"}};
    EXPECT_EQ(facts->GetRows(), fullRows);

    // `facts` is still the same card; paging refills it rather than replacing it.
    frame->SelectAdapter(1, false);
    const std::vector<ui::MetricCard::Row> bareRows = {{"Adapter", "tun0"}, {"MAC", ""}};
    EXPECT_EQ(facts->GetRows(), bareRows);
    EXPECT_EQ(frame->GetNetworkCard()->GetDetail(), "tun0");
}

// The comparison respects case: "Wlan0" matches neither wlan0 nor WLAN0 and falls back to index 0,
// as an empty or unknown name does.
TEST_F(MainFrameAdaptersTest, InitialAdapterIsTheStoredNameExactly)
{
    listed = {adapter(2, "eth0"), adapter(3, "wlan0"), adapter(4, "WLAN0")};
    struct Case {
        const char* stored;
        std::size_t index;
    } cases[] = {{"", 0}, {"wlan0", 1}, {"WLAN0", 2}, {"Wlan0", 0}, {"gone0", 0}};
    for (const auto& c : cases) {
        // Stored before the frame is made, so that its start finds the name.
        config->setAdapter(c.stored);
        makeFrame();
        frame->StartAdapters();
        EXPECT_EQ(frame->InitialAdapterIndex(), c.index) << c.stored;
        EXPECT_EQ(frame->GetAdapterIndex(), c.index) << c.stored;
        // The frame must be gone before the next pass: makeFrame overwrites the weak reference,
        // and an older frame would be left with nobody to destroy it.
        frame->Destroy();
        testsupport::pumpEvents();
    }
}

TEST_F(MainFrameAdaptersTest, ScreenshotsOnALightAndADarkTheme)
{
    makeFrame();
    listed = {adapter(2, "enp3s0"), adapter(3, "wlan0")};
    frame->RefreshAdapters();
    // Gives the chart a history to draw in the pictures.
    for (int i = 0; i < 40; ++i)
        frame->GetMonitors()[0]->Notify();
    for (int theme : {controltest::kLightTheme, controltest::kDarkTheme}) {
        appearance::selectTheme(theme);
        frame->ApplyTheme();
        testsupport::pumpEvents(10);
        // An empty result means that no picture was saved. The pictures are not compared with
        // anything here.
        EXPECT_FALSE(testsupport::saveScreenshot(frame, theme == controltest::kDarkTheme ? "main_frame_adapters_dark"
                                                                                         : "main_frame_adapters_light")
                         .empty());
    }
    // The theme is set for the whole program, not for this frame, so later tests would inherit the
    // dark one.
    appearance::selectTheme(controltest::kLightTheme);
}
