#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/timer.h>

#include "core/network_adapter.h"
#include "core/scan_result.h"
#include "core/service.h"
#include "core/target.h"
#include "ui/main/result_text.h"
#include "ui/main/traffic_monitor.h"

class AppConfig;
class DatabaseManager;
class OutageNotifier;
class ScanScheduler;
class wxIconizeEvent;
class wxPanel;
class wxStaticText;
namespace appearance {
class Theme;
}
namespace platform {
class WindowManagerStateWatch;
}
namespace ui {
class CardPageView;
class CircleIconButton;
class ColorsPopup;
class HostListPanel;
class MetricCard;
class PageIndicator;
class PagerArrowButton;
class PulseLogo;
class ServiceDetailPopup;
class SidebarActionButton;
class ThemedSeparator;
class TrayIcon;
} // namespace ui

// The program's only top-level window: the sidebar with the host list, the
// logo and the action buttons; the content with the cards of the selected
// target, the network adapter area and the footer.
//
// One class over several concerns, one source file each: construction, theme
// and labels (main_frame.cpp), selection and live results
// (main_frame_results.cpp), commands and window state
// (main_frame_commands.cpp), the close (main_frame_close.cpp), network
// adapters (main_frame_adapters.cpp) and the notification-area icon
// (main_frame_tray.cpp).
class MainFrame : public wxFrame {
public:
    MainFrame(AppConfig* config, std::shared_ptr<DatabaseManager> database);
    ~MainFrame() override;

    // Not owned; the frame takes result batches from it and stops it before
    // it is destroyed.
    void SetScheduler(ScanScheduler* scheduler);

    // Stores the appearance in the settings and recolours everything.
    void ApplyTheme();
    void ApplyTitleBarColours(const appearance::Theme* theme);
    // Sets every translated text again after a language change.
    void Relabel();

    // Client size of a first start, in DIP.
    static constexpr int kDefaultClientWidth = 1280;
    static constexpr int kDefaultClientHeight = 780;
    static constexpr int kAdapterTimerId = 6001;
    static constexpr int kAdapterTimerMs = 5000;

    // Selection, cards and live results.
    void SelectTarget(std::size_t index);
    void ClearDetails();
    void UpdateServiceCard(const Service& service, const Target& target, const ScanResult* latest);
    void OnScanResults(wxCommandEvent& event);
    void RefreshUptimeCard(bool force);
    int GetServiceColourKind(std::size_t index) const;
    std::size_t InitialTargetIndex() const;
    // Tells the user once, from the main loop, that the database file was
    // moved or replaced under the program and nothing more is saved.
    void ShowDatabaseMoved();
    // Seam: the steady clock that throttles the uptime queries and times the
    // popups' reopen guards.
    void SetUptimeClock(std::function<std::chrono::steady_clock::time_point()> clock);

    // Commands and window state.
    void OnAddTarget();
    void OnEditTarget(std::size_t index);
    void OnDeleteTarget(std::size_t index);
    void RefreshTargets(std::size_t indexToSelect);
    void OnSettings();
    void ExportData();
    void ImportData();
    void OnHelp();
    void OnAbout();
    void OnShowLog();
    void ToggleColorsPopup();
    void CloseColorsPopup();
    void ShowServiceDetail(std::size_t cardIndex);
    void CloseServiceDetail();
    void OnClose(wxCloseEvent& event);
    void RestoreGeometry();
    // The frame's rectangle when last neither maximized nor minimized: what
    // the close stores, since GTK reports a restore only some time later.
    wxRect GetNormalRect() const { return normalRect; }
    ui::ColorsPopup* GetColorsPopup() const { return colorsPopup; }
    ui::ServiceDetailPopup* GetDetailPopup() const { return detailPopup; }
    ui::MetricCard* GetDetailCard() const { return detailCard; }

    // Network adapters. StartAdapters is the construction's step: the first
    // enumeration, a monitor per adapter, then the saved or the first one.
    void StartAdapters();
    void UpdateInterfaceCard(const NetworkAdapter& adapter);
    void UpdateAdapterPager();
    void SelectAdapter(std::size_t index, bool save);
    void ShowNoAdapter();
    void RefreshAdapters();
    void OnAdapterTimer(wxTimerEvent& event);
    std::size_t InitialAdapterIndex() const;
    // Seam: where the adapters and their counters come from (the system by
    // default); monitors made from then on read through `counters`.
    void SetAdapterSource(std::function<std::vector<NetworkAdapter>()> enumerate,
                          net::TrafficMonitor::CounterSource counters);

    // Notification-area icon.
    void UpdateTrayIcon();
    int GetTrayStatus() const;
    void RemoveTrayIcon();
    void OnIconize(wxIconizeEvent& event);
    void RestoreFromTray();
    // Drops the outages of targets no longer watched, and repaints the icon
    // when that changed the overall state.
    void PruneOutages();

    // Read access for the window tests.
    ui::HostListPanel* GetHostList() const { return hostList; }
    ui::CardPageView* GetCardPages() const { return cardPages; }
    ui::MetricCard* GetNetworkCard() const { return networkCard; }
    ui::MetricCard* GetInterfaceCard() const { return interfaceCard; }
    ui::PagerArrowButton* GetPrevAdapterButton() const { return prevAdapterButton; }
    ui::PagerArrowButton* GetNextAdapterButton() const { return nextAdapterButton; }
    ui::SidebarActionButton* GetSettingsButton() const { return settingsButton; }
    ui::SidebarActionButton* GetColorsButton() const { return colorsButton; }
    ui::SidebarActionButton* GetAddTargetButton() const { return addTargetButton; }
    ui::CircleIconButton* GetLogButton() const { return logButton; }
    ui::CircleIconButton* GetHelpButton() const { return helpButton; }
    ui::CircleIconButton* GetAboutButton() const { return aboutButton; }
    wxStaticText* GetVersionLabel() const { return versionLabel; }
    ui::TrayIcon* GetTrayIcon() const { return trayIcon; }
    const std::vector<Target>& GetTargets() const { return targets; }
    const std::vector<ui::MetricCard*>& GetServiceCards() const { return serviceCards; }
    ui::MetricCard* GetUptimeCard() const { return uptimeCard; }
    ui::PageIndicator* GetAdapterPages() const { return adapterPages; }
    const std::vector<NetworkAdapter>& GetAdapters() const { return adapters; }
    const std::vector<std::unique_ptr<net::TrafficMonitor>>& GetMonitors() const { return monitors; }
    std::size_t GetAdapterIndex() const { return adapterIndex; }

private:
    void BuildSidebar();
    void FitSidebarToLabels();
    void BuildContent();
    void LayOut();
    // "VERSION " (translated) and the build's version text, in its font.
    void SetVersionLabel();
    // Closes the detail popup and destroys the cards of the selection.
    void DropCards();
    // A started monitor without the card.
    std::unique_ptr<net::TrafficMonitor> CreateMonitor(const NetworkAdapter& adapter);
    // Commands and window state.
    void TrackNormalRect(wxEvent& event);
    // Notification-area icon: whether the window goes to the icon when it is
    // minimised, by the window manager's state where it keeps one and else
    // by the toolkit's report `reportedMinimised`.
    bool HidesToTray(bool reportedMinimised);
    void OnWindowManagerState();
    std::chrono::steady_clock::time_point SteadyNow() const;

    AppConfig* config;
    wxPanel* sidebar = nullptr;
    wxPanel* content = nullptr;
    ui::HostListPanel* hostList = nullptr;
    ui::PulseLogo* logo = nullptr;
    ui::SidebarActionButton* addTargetButton = nullptr;
    ui::SidebarActionButton* settingsButton = nullptr;
    ui::SidebarActionButton* colorsButton = nullptr;
    ui::ThemedSeparator* sidebarRowSeparator = nullptr;
    ui::ThemedSeparator* sidebarSeparator = nullptr;
    ui::ThemedSeparator* adapterTopSeparator = nullptr;
    ui::ThemedSeparator* adapterBottomSeparator = nullptr;
    ui::TrayIcon* trayIcon = nullptr;  // owned; null unless hiding to the tray is on
    int trayStatus = 0;
    // The icon could not be shown and that was logged; cleared by a success.
    bool trayFailureLogged = false;
    std::unique_ptr<platform::WindowManagerStateWatch> windowManagerState;
    std::unique_ptr<OutageNotifier> notifier;
    ui::ServiceDetailPopup* detailPopup = nullptr;
    ui::MetricCard* detailCard = nullptr;
    ui::ServiceDetailPopup* retiredDetailPopup = nullptr;
    ui::MetricCard* lastDetailCard = nullptr;
    std::chrono::steady_clock::time_point detailClosedAt = std::chrono::steady_clock::time_point::min();
    ui::ColorsPopup* colorsPopup = nullptr;
    ui::ColorsPopup* retiredColorsPopup = nullptr;
    std::chrono::steady_clock::time_point colorsClosedAt = std::chrono::steady_clock::time_point::min();
    ui::MetricCard* uptimeCard = nullptr;
    // When the uptime figures were last queried, on the steady clock.
    UptimeThrottle uptimeThrottle;
    bool databaseMovedShown = false;
    // Runs while a dialog's loop keeps the news from being shown.
    wxTimer databaseMovedRetry;
    // The uptime card shows figures, not "no scans recorded yet".
    bool uptimeHasFigures = false;
    std::vector<ui::MetricCard*> serviceCards;
    ui::MetricCard* networkCard = nullptr;
    ui::MetricCard* interfaceCard = nullptr;
    ui::PagerArrowButton* prevAdapterButton = nullptr;
    ui::PagerArrowButton* nextAdapterButton = nullptr;
    ui::PageIndicator* adapterPages = nullptr;
    wxStaticText* versionLabel = nullptr;
    ui::CircleIconButton* logButton = nullptr;
    ui::CircleIconButton* helpButton = nullptr;
    ui::CircleIconButton* aboutButton = nullptr;
    std::shared_ptr<DatabaseManager> database;
    ScanScheduler* scheduler = nullptr;
    std::vector<Target> targets;
    std::size_t selectedIndex = 0;
    std::map<std::string, std::size_t> cardIndexByService;
    std::map<std::string, std::vector<double>> latencyHistory;
    // Per service, the scan time of the newest result the selection loaded:
    // a result recorded before the load but delivered after it is charted once.
    std::map<std::string, std::int64_t> newestLoadedAt;
    ui::CardPageView* cardPages = nullptr;
    std::vector<NetworkAdapter> adapters;
    // One per adapter, in the same order.
    std::vector<std::unique_ptr<net::TrafficMonitor>> monitors;
    std::size_t adapterIndex = 0;
    wxTimer adapterTimer;
    std::function<std::vector<NetworkAdapter>()> adapterSource;
    net::TrafficMonitor::CounterSource counterSource;
    std::function<std::chrono::steady_clock::time_point()> steadyClock;
    // Commands and window state.
    wxRect normalRect;
    bool quitQuestionOpen = false;
    bool closeForcedWhileAsking = false;
    // A close that cannot be refused was asked for; it goes ahead once the
    // inner loops have returned.
    bool closeForced = false;
    bool closeWentAhead = false;
};
