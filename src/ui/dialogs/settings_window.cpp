#include "ui/dialogs/settings_window.h"

#include <algorithm>
#include <utility>

#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "core/app_config.h"
#include "core/languages.h"
#include "core/target_store.h"
#include "ui/controls/themed_button.h"
#include "ui/controls/themed_check_box.h"
#include "ui/controls/themed_choice.h"
#include "ui/controls/themed_radio_button.h"
#include "ui/controls/themed_spin_ctrl.h"
#include "ui/dialogs/service_catalogue_window.h"

namespace ui {
namespace {

constexpr int kMinWidthDip = 440;
constexpr int kPaddingDip = 10;
constexpr int kLabelGapDip = 10;
constexpr int kExportGapDip = 6;
constexpr int kAlarmRadioGroup = 1;

// Alarm modes 0, 1, 2; translated when the radio buttons are made.
constexpr std::array<const char*, 3> kAlarmModeTexts = {
    wxTRANSLATE("Play on every detected outage"),
    wxTRANSLATE("Play once when the outage is first detected"),
    wxTRANSLATE("Play on every pass after three consecutive timeouts"),
};

} // namespace

wxString catalogueCountText(std::size_t count)
{
    if (count == 1)
        return _("1 service a host can be watched on");
    return wxString::Format(_("%zu services a host can be watched on"), count);
}

SettingsWindow::SettingsWindow(wxWindow* parent, AppConfig* config)
    : ThemedDialog(parent, _("Settings"), wxDEFAULT_DIALOG_STYLE)
    , config(config)
{
    BuildForm();
    hideToTrayCheck->SetChecked(config->getHideToTray());
    notificationsCheck->SetChecked(config->getOsNotifications());
    scanPeriodSpin->SetValue(config->getScanPeriod());
    const int mode = std::clamp(config->getAlarmMode(), 0, static_cast<int>(alarmRadios.size()) - 1);
    alarmRadios[static_cast<std::size_t>(mode)]->SetChecked(true);
    ApplyTheme();
    finishFormLayout(*this, kMinWidthDip);
}

SettingsWindow::~SettingsWindow() = default;

void SettingsWindow::SetOnExport(Callback callback)
{
    onExport = std::move(callback);
}

void SettingsWindow::SetOnImport(Callback callback)
{
    onImport = std::move(callback);
}

void SettingsWindow::BuildForm()
{
    FormBuilder form(*this, parts);
    const int padding = FromDIP(kPaddingDip);

    wxPanel* general = form.AddCard(_("GENERAL"));
    hideToTrayCheck = new ThemedCheckBox(general, _("Hide to the notification area when minimized"));
    notificationsCheck = new ThemedCheckBox(general, _("Show a desktop notification when a host stops answering"));
    languageChoice = new ThemedChoice(general, false);
    scanPeriodSpin = new ThemedSpinCtrl(general, AppConfig::kMinScanPeriod, AppConfig::kMaxScanPeriod,
                                        AppConfig::kMinScanPeriod);
    auto* languageRow = new wxBoxSizer(wxHORIZONTAL);
    languageRow->Add(form.MakeLabel(general, _("Language")), 0, wxALIGN_CENTER_VERTICAL);
    languageRow->AddSpacer(FromDIP(kLabelGapDip));
    languageRow->Add(languageChoice, 1, wxALIGN_CENTER_VERTICAL);
    auto* periodRow = new wxBoxSizer(wxHORIZONTAL);
    periodRow->Add(form.MakeLabel(general, _("Scan period (seconds)")), 0, wxALIGN_CENTER_VERTICAL);
    periodRow->AddSpacer(FromDIP(kLabelGapDip));
    periodRow->Add(scanPeriodSpin, 0, wxALIGN_CENTER_VERTICAL);
    auto* generalBox = new wxBoxSizer(wxVERTICAL);
    generalBox->Add(hideToTrayCheck, 0, wxLEFT | wxRIGHT | wxTOP, padding);
    generalBox->Add(notificationsCheck, 0, wxLEFT | wxRIGHT | wxTOP, padding);
    generalBox->Add(languageRow, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, padding);
    generalBox->Add(periodRow, 0, wxALL, padding);
    general->SetSizer(generalBox);

    wxPanel* alarm = form.AddCard(_("ALARM SOUND"));
    auto* alarmBox = new wxBoxSizer(wxVERTICAL);
    for (std::size_t i = 0; i < alarmRadios.size(); ++i) {
        alarmRadios[i] = new ThemedRadioButton(alarm, wxGetTranslation(kAlarmModeTexts[i]), kAlarmRadioGroup);
        alarmBox->Add(alarmRadios[i], 0, wxLEFT | wxRIGHT | wxTOP, padding);
    }
    alarmBox->AddSpacer(padding);
    alarm->SetSizer(alarmBox);

    wxPanel* catalogue = form.AddCard(_("SERVICE CATALOGUE"));
    catalogueCountLabel = form.MakeLabel(catalogue, wxString());
    ThemedButton* editCatalogue = form.MakeButton(catalogue, wxID_ANY, _("Edit..."));
    auto* countRow = new wxBoxSizer(wxHORIZONTAL);
    countRow->Add(catalogueCountLabel, 1, wxALIGN_CENTER_VERTICAL);
    countRow->AddSpacer(FromDIP(kLabelGapDip));
    countRow->Add(editCatalogue, 0, wxALIGN_CENTER_VERTICAL);
    auto* catalogueBox = new wxBoxSizer(wxVERTICAL);
    catalogueBox->Add(countRow, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, padding);
    catalogueBox->Add(form.MakeNote(catalogue, _("Edits to the catalogue are saved as they are made, not on OK."),
                                    wxNullFont),
                      0, wxALL, padding);
    catalogue->SetSizer(catalogueBox);

    wxPanel* hosts = form.AddCard(_("HOSTS AND SERVICES"));
    ThemedButton* exportButton = form.MakeButton(hosts, wxID_ANY, _("Export..."));
    ThemedButton* importButton = form.MakeButton(hosts, wxID_ANY, _("Import..."));
    auto* exchangeRow = new wxBoxSizer(wxHORIZONTAL);
    exchangeRow->Add(exportButton, 0);
    exchangeRow->AddSpacer(FromDIP(kExportGapDip));
    exchangeRow->Add(importButton, 0);
    auto* hostsBox = new wxBoxSizer(wxVERTICAL);
    hostsBox->Add(exchangeRow, 0, wxLEFT | wxRIGHT | wxTOP, padding);
    hostsBox->Add(form.MakeNote(hosts,
                                _("Carry the hosts and the catalogue to another machine, or keep a copy of them. The "
                                  "scan history stays here."),
                                wxNullFont),
                  0, wxALL, padding);
    hosts->SetSizer(hostsBox);

    ThemedButton* ok = form.MakeButton(this, wxID_OK, _("OK"));
    ThemedButton* cancel = form.MakeButton(this, wxID_CANCEL, _("Cancel"));
    form.AddButtonRow({ok, cancel});

    editCatalogue->Bind(wxEVT_BUTTON, &SettingsWindow::OnEditCatalogue, this);
    exportButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndAndRun(onExport); });
    importButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndAndRun(onImport); });
    ok->Bind(wxEVT_BUTTON, &SettingsWindow::OnOk, this);

    SelectLanguage();
    UpdateCatalogueCount();
    SetDefaultButton(ok);
}

void SettingsWindow::SelectLanguage()
{
    languageChoice->Clear();
    languageChoice->Append(_("System default"));
    const std::vector<LanguageInfo>& languages = supportedLanguages();
    for (const LanguageInfo& language : languages)
        languageChoice->Append(language.nativeName);
    languageChoice->SetSelection(0);
    const wxString stored = config->getLanguage();
    if (stored.empty())
        return;
    for (std::size_t i = 0; i < languages.size(); ++i) {
        if (languages[i].code == stored) {
            languageChoice->SetSelection(static_cast<int>(i) + 1);
            return;
        }
    }
}

void SettingsWindow::UpdateCatalogueCount()
{
    const int count = std::max(0, TargetStore::instance().serviceCount());
    catalogueCountLabel->SetLabel(catalogueCountText(static_cast<std::size_t>(count)));
}

void SettingsWindow::OnEditCatalogue(wxCommandEvent&)
{
    ServiceCatalogueWindow catalogue(this);
    catalogue.ShowModal();
    if (!catalogue.HasChanged())
        return;
    catalogueChanged = true;
    UpdateCatalogueCount();
    Layout();
}

void SettingsWindow::EndAndRun(const Callback& callback)
{
    // Hidden first: the callback opens file dialogs and message boxes of
    // the caller's own.
    EndModal(wxID_OK);
    if (callback)
        callback();
}

void SettingsWindow::OnOk(wxCommandEvent&)
{
    const std::vector<LanguageInfo>& languages = supportedLanguages();
    const int selection = languageChoice->GetSelection();
    wxString code;
    if (selection >= 1 && selection <= static_cast<int>(languages.size()))
        code = languages[static_cast<std::size_t>(selection) - 1].code;
    if (code != config->getLanguage()) {
        config->setLanguage(code);
        applyLanguage(code);
        languageChanged = true;
    }
    config->setHideToTray(hideToTrayCheck->IsChecked());
    config->setOsNotifications(notificationsCheck->IsChecked());
    config->setScanPeriod(scanPeriodSpin->GetValue());
    for (std::size_t i = 0; i < alarmRadios.size(); ++i) {
        if (alarmRadios[i]->IsChecked()) {
            config->setAlarmMode(static_cast<int>(i));
            break;
        }
    }
    EndModal(wxID_OK);
}

void SettingsWindow::ApplyTheme()
{
    ThemedDialog::ApplyTheme();
    parts.ApplyTheme();
    hideToTrayCheck->ApplyTheme();
    notificationsCheck->ApplyTheme();
    languageChoice->ApplyTheme();
    scanPeriodSpin->ApplyTheme();
    for (ThemedRadioButton* radio : alarmRadios)
        radio->ApplyTheme();
    Refresh();
}

} // namespace ui
