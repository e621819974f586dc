// The main frame's construction, its colours and its translated labels.
#include "ui/main/main_frame.h"

#include <algorithm>

#include <wx/iconbndl.h>
#include <wx/intl.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "app/build_version.h"
#include "appearance/app_icon.h"
#include "appearance/headline_fonts.h"
#include "appearance/theme.h"
#include "appearance/theme_registry.h"
#include "core/app_config.h"
#include "core/database_manager.h"
#include "core/target_store.h"
#include "platform/gtk/title_bar_attributes.h"
#include "platform/gtk/window_manager_state.h"
#include "scan/scan_events.h"
#include "scan/scan_scheduler.h"
#include "ui/controls/circle_icon_button.h"
#include "ui/controls/page_indicator.h"
#include "ui/controls/pager_arrow_button.h"
#include "ui/controls/pulse_logo.h"
#include "ui/controls/sidebar_action_button.h"
#include "ui/controls/themed_separator.h"
#include "ui/main/card_page_view.h"
#include "ui/main/host_list_panel.h"
#include "ui/main/metric_card.h"
#include "ui/main/outage_notifier.h"
#include "ui/main/traffic_monitor.h"
#include "ui/main/tray_icon.h"

namespace {

constexpr int kSidebarMinWidth = 220;
constexpr int kAdapterCardMinHeight = 250;
constexpr int kFooterMinHeight = 44;
const wxSize kCardSize(284, 189);
constexpr int kWindowIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

wxIconBundle windowIcons()
{
    wxIconBundle bundle;
    for (int size : kWindowIconSizes)
        bundle.AddIcon(ui::appIcon(size, ui::AllAnswering));
    return bundle;
}

} // namespace

MainFrame::MainFrame(AppConfig* config, std::shared_ptr<DatabaseManager> database)
    : wxFrame(nullptr, wxID_ANY, "Tallowbrook", wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE, "frame"),
      config(config),
      database(std::move(database))
{
    SetIcons(windowIcons());
    targets = TargetStore::instance().targets();

    BuildSidebar();
    BuildContent();
    LayOut();

    if (targets.empty()) {
        ClearDetails();
    } else {
        const std::size_t initial = InitialTargetIndex();
        hostList->Select(initial);
        SelectTarget(initial);
    }

    Bind(EVT_SCAN_RESULTS, &MainFrame::OnScanResults, this);
    // The database finds its file gone on whichever thread writes: the news
    // comes over the event queue.
    databaseMovedRetry.SetOwner(this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { ShowDatabaseMoved(); }, databaseMovedRetry.GetId());
    if (this->database)
        this->database->setOnFileMoved([this] { CallAfter(&MainFrame::ShowDatabaseMoved); });

    StartAdapters();

    adapterTimer.SetOwner(this, kAdapterTimerId);
    Bind(wxEVT_TIMER, &MainFrame::OnAdapterTimer, this, kAdapterTimerId);
    adapterTimer.Start(kAdapterTimerMs, wxTIMER_CONTINUOUS);

    notifier = std::make_unique<OutageNotifier>(config);

    ApplyTheme();
    RestoreGeometry();

    Bind(wxEVT_CLOSE_WINDOW, &MainFrame::OnClose, this);
    Bind(wxEVT_ICONIZE, &MainFrame::OnIconize, this);
    windowManagerState =
        std::make_unique<platform::WindowManagerStateWatch>(this, [this] { OnWindowManagerState(); });
    Bind(wxEVT_SYS_COLOUR_CHANGED, [this](wxSysColourChangedEvent& event) {
        event.Skip();
        UpdateTrayIcon();
    });
}

MainFrame::~MainFrame()
{
    if (database)
        database->setOnFileMoved(nullptr);
    // The notifier lets go of the icon before the icon goes.
    notifier.reset();
    RemoveTrayIcon();
    adapterTimer.Stop();
    windowManagerState.reset();
}

void MainFrame::SetScheduler(ScanScheduler* value)
{
    scheduler = value;
}

void MainFrame::BuildSidebar()
{
    sidebar = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel");
    sidebar->SetMinSize(FromDIP(wxSize(kSidebarMinWidth, -1)));

    hostList = new ui::HostListPanel(sidebar, targets);
    hostList->SetOnSelect([this](std::size_t index) { SelectTarget(index); });
    hostList->SetOnEdit([this](std::size_t index) { OnEditTarget(index); });
    hostList->SetOnDelete([this](std::size_t index) { OnDeleteTarget(index); });

    settingsButton = new ui::SidebarActionButton(sidebar, wxString::FromUTF8("\xE2\x9A\x99"), _("Settings"), false);
    colorsButton = new ui::SidebarActionButton(sidebar, wxString::FromUTF8("\xE2\x9D\x96"), _("Colors"), true);
    logo = new ui::PulseLogo(sidebar);
    addTargetButton = new ui::SidebarActionButton(sidebar, "+", _("Add target"), false);
    settingsButton->SetOnClick([this] { OnSettings(); });
    colorsButton->SetOnClick([this] { ToggleColorsPopup(); });
    addTargetButton->SetOnClick([this] { OnAddTarget(); });
    sidebarSeparator = new ui::ThemedSeparator(sidebar, wxHORIZONTAL);
    sidebarRowSeparator = new ui::ThemedSeparator(sidebar, wxVERTICAL);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(settingsButton, 1, wxEXPAND);
    row->Add(sidebarRowSeparator, 0, wxEXPAND);
    row->Add(colorsButton, 1, wxEXPAND);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(hostList, 1, wxEXPAND);
    column->Add(logo, 0, wxEXPAND);
    column->Add(addTargetButton, 0, wxEXPAND);
    column->Add(sidebarSeparator, 0, wxEXPAND);
    column->Add(row, 0, wxEXPAND);
    sidebar->SetSizer(column);
    FitSidebarToLabels();
}

// The sidebar is at least 220 DIP wide, and wider where the labels of its
// buttons need it (German and Ukrainian "Settings" and "Colors").
void MainFrame::FitSidebarToLabels()
{
    sidebar->SetMinSize(wxSize(std::max(FromDIP(kSidebarMinWidth), sidebar->GetSizer()->CalcMin().x), -1));
}

void MainFrame::BuildContent()
{
    content = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE, "panel");

    cardPages = new ui::CardPageView(content, 3, 2, kCardSize);
    interfaceCard = new ui::MetricCard(content, _("INTERFACE"), 2);
    interfaceCard->SetMinSize(wxSize(interfaceCard->GetMinSize().x, FromDIP(kAdapterCardMinHeight)));
    networkCard = new ui::MetricCard(content, _("NETWORK INTERFACE"), 0);
    networkCard->SetMinSize(wxSize(networkCard->GetMinSize().x, FromDIP(kAdapterCardMinHeight)));

    prevAdapterButton = new ui::PagerArrowButton(content, wxLEFT);
    nextAdapterButton = new ui::PagerArrowButton(content, wxRIGHT);
    adapterPages = new ui::PageIndicator(content);
    prevAdapterButton->SetOnClick([this] {
        if (adapterIndex > 0)
            SelectAdapter(adapterIndex - 1, true);
    });
    nextAdapterButton->SetOnClick([this] { SelectAdapter(adapterIndex + 1, true); });
    adapterPages->SetOnPageSelected([this](std::size_t page) { SelectAdapter(page, true); });
    adapterTopSeparator = new ui::ThemedSeparator(content, wxHORIZONTAL);
    adapterBottomSeparator = new ui::ThemedSeparator(content, wxHORIZONTAL);

    versionLabel = new wxStaticText(content, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, 0, "staticText");
    SetVersionLabel();

    logButton = new ui::CircleIconButton(content, wxString::FromUTF8("\xE2\x89\xA1"), _("Application log"));
    helpButton = new ui::CircleIconButton(content, "?", _("Help"));
    aboutButton = new ui::CircleIconButton(content, "i", _("About Tallowbrook"));
    logButton->SetOnClick([this] { OnShowLog(); });
    helpButton->SetOnClick([this] { OnHelp(); });
    aboutButton->SetOnClick([this] { OnAbout(); });

    auto* cardsRow = new wxBoxSizer(wxHORIZONTAL);
    cardsRow->Add(networkCard, 3, wxEXPAND | wxRIGHT, FromDIP(8));
    cardsRow->Add(interfaceCard, 2, wxEXPAND);
    auto* arrowsRow = new wxBoxSizer(wxHORIZONTAL);
    arrowsRow->Add(prevAdapterButton, 0, wxEXPAND);
    arrowsRow->Add(cardsRow, 1, wxEXPAND);
    arrowsRow->Add(nextAdapterButton, 0, wxEXPAND);
    auto* adapterArea = new wxBoxSizer(wxVERTICAL);
    adapterArea->Add(arrowsRow, 1, wxEXPAND);
    adapterArea->Add(adapterPages, 0, wxEXPAND);

    auto* versionRow = new wxBoxSizer(wxHORIZONTAL);
    versionRow->AddStretchSpacer(1);
    versionRow->Add(versionLabel, 0, wxALIGN_CENTER_VERTICAL);
    auto* footer = new wxBoxSizer(wxHORIZONTAL);
    footer->AddStretchSpacer(1);
    footer->Add(logButton, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, FromDIP(4));
    footer->Add(helpButton, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, FromDIP(4));
    footer->Add(aboutButton, 0, wxALIGN_CENTER_VERTICAL);
    footer->Add(versionRow, 1, wxEXPAND);
    footer->SetMinSize(wxSize(-1, FromDIP(kFooterMinHeight)));

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(cardPages, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, FromDIP(8));
    column->Add(adapterTopSeparator, 0, wxEXPAND | wxLEFT | wxRIGHT, FromDIP(16));
    column->Add(adapterArea, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, FromDIP(12));
    column->Add(adapterBottomSeparator, 0, wxEXPAND | wxLEFT | wxRIGHT, FromDIP(16));
    column->Add(footer, 0, wxEXPAND | wxLEFT | wxRIGHT, FromDIP(12));
    content->SetSizer(column);
}

void MainFrame::LayOut()
{
    auto* frameSizer = new wxBoxSizer(wxHORIZONTAL);
    frameSizer->Add(sidebar, 0, wxEXPAND);
    frameSizer->Add(content, 1, wxEXPAND);
    SetSizer(frameSizer);

    const wxSize fitting = frameSizer->ComputeFittingClientSize(this);
    SetMinClientSize(fitting);
    const wxSize preferred = FromDIP(wxSize(kDefaultClientWidth, kDefaultClientHeight));
    SetClientSize(wxSize(std::max(preferred.x, fitting.x), std::max(preferred.y, fitting.y)));
}

void MainFrame::SetVersionLabel()
{
    versionLabel->SetLabel(_("VERSION ") + buildVersionText());
    versionLabel->SetFont(appearance::headlineFont(7, 700));
}

void MainFrame::ApplyTheme()
{
    if (config) {
        config->setTheme(appearance::currentThemeIndex());
        config->setSaturation(appearance::saturationLevel());
        config->setBloom(appearance::bloomEnabled());
        config->setBoldBorders(appearance::boldBordersEnabled());
    }
    const appearance::Theme* theme = appearance::currentTheme();
    if (!theme)
        return;

    SetBackgroundColour(theme->background());
    content->SetBackgroundColour(theme->background());
    sidebar->SetBackgroundColour(theme->sidebarBackground());
    if (cardPages)
        cardPages->ApplyTheme();
    ApplyTitleBarColours(theme);

    for (wxWindow* window : std::initializer_list<wxWindow*>{this, sidebar, content, hostList, settingsButton,
                                                              colorsButton, addTargetButton, prevAdapterButton,
                                                              nextAdapterButton, adapterPages})
        window->Refresh(true);
    logo->ApplyTheme();
    for (ui::ThemedSeparator* separator :
         {sidebarSeparator, sidebarRowSeparator, adapterTopSeparator, adapterBottomSeparator})
        separator->ApplyTheme();

    versionLabel->SetForegroundColour(theme->mutedText());
    versionLabel->SetBackgroundColour(theme->background());
    versionLabel->Refresh();

    for (wxWindow* window : std::initializer_list<wxWindow*>{logButton, helpButton, aboutButton, networkCard,
                                                              interfaceCard})
        window->Refresh();
    if (uptimeCard)
        uptimeCard->Refresh();
    for (ui::MetricCard* card : serviceCards)
        card->Refresh();

    UpdateTrayIcon();
}

void MainFrame::ApplyTitleBarColours(const appearance::Theme* theme)
{
    if (!theme)
        return;
    const std::uint32_t caption = platform::titleBarColourValue(theme->sidebarBackground());
    platform::setTitleBarAttribute(this, platform::kTitleBarDarkMode, theme->isDark() ? 1u : 0u);
    platform::setTitleBarAttribute(this, platform::kTitleBarCaptionColour, caption);
    platform::setTitleBarAttribute(this, platform::kTitleBarTextColour, platform::titleBarColourValue(theme->text()));
    platform::setTitleBarAttribute(this, platform::kTitleBarBorderColour, caption);
}

void MainFrame::Relabel()
{
    settingsButton->SetLabel(_("Settings"));
    colorsButton->SetLabel(_("Colors"));
    addTargetButton->SetLabel(_("Add target"));
    logButton->SetToolTip(_("Application log"));
    helpButton->SetToolTip(_("Help"));
    aboutButton->SetToolTip(_("About Tallowbrook"));
    SetVersionLabel();
    interfaceCard->SetTitle(_("INTERFACE"));
    networkCard->SetTitle(_("NETWORK INTERFACE"));
    if (uptimeCard)
        uptimeCard->SetTitle(_("UPTIME"));
    hostList->Relabel();
    // The adapter cards' texts, their "Unavailable" and row labels included,
    // are written by the adapter's display: run it again.
    if (adapters.empty())
        ShowNoAdapter();
    else
        SelectAdapter(adapterIndex, false);
    RefreshUptimeCard(true);
    UpdateTrayIcon();
    FitSidebarToLabels();
    Layout();
    Refresh();
}
