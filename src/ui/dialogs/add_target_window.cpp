#include "ui/dialogs/add_target_window.h"

#include <set>
#include <utility>

#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "core/target_store.h"
#include "scan/sensor.h"
#include "ui/controls/message_dialog.h"
#include "ui/controls/themed_button.h"
#include "ui/controls/themed_check_box.h"
#include "ui/controls/themed_choice.h"
#include "ui/controls/themed_list_box.h"
#include "ui/controls/themed_radio_button.h"
#include "ui/controls/themed_spin_ctrl.h"
#include "ui/dialogs/service_catalogue_window.h"

namespace ui {
namespace {

constexpr int kMinWidthDip = 500;
constexpr int kVisibleServiceRows = 6;
constexpr int kPaddingDip = 10;
constexpr int kRowGapDip = 8;
constexpr int kRadioGapDip = 16;
constexpr int kLabelGapDip = 10;
constexpr int kMinInterval = 30;
constexpr int kMaxInterval = 3600;
constexpr int kInitialInterval = 60;
constexpr int kIntervalRadioGroup = 1;
constexpr int kLowestOverride = -1;
constexpr int kHighestOverride = 2;

std::string trimmedUtf8(const wxString& text)
{
    return trimmedText(text).utf8_string();
}

} // namespace

int alarmChoiceOfOverride(int alarmModeOverride)
{
    if (alarmModeOverride < kLowestOverride || alarmModeOverride > kHighestOverride)
        return 0;
    return alarmModeOverride + 1;
}

int alarmOverrideOfChoice(int selection)
{
    const int alarmOverride = selection - 1;
    if (alarmOverride < kLowestOverride || alarmOverride > kHighestOverride)
        return kLowestOverride;
    return alarmOverride;
}

std::vector<std::string> knownGroups(const std::vector<Target>& targets)
{
    std::set<std::string> groups;
    for (const Target& target : targets)
        if (!target.group.empty())
            groups.insert(target.group);
    return {groups.begin(), groups.end()};
}

AddTargetWindow::AddTargetWindow(wxWindow* parent, const wxString& title, bool editMode)
    : ThemedDialog(parent, title, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
    , editMode(editMode)
    , resolver(resolveAddress)
{
}

AddTargetWindow::AddTargetWindow(wxWindow* parent)
    : AddTargetWindow(parent, _("Add New Target"), false)
{
    BuildForm();
    FillCatalogueChoice();
    ApplyTheme();
    finishFormLayout(*this, kMinWidthDip);
    focusAfterDefaultButton(hostField);
}

AddTargetWindow::AddTargetWindow(wxWindow* parent, const Target& edited)
    : AddTargetWindow(parent, _("Edit Target"), true)
{
    target = edited;
    BuildForm();
    FillCatalogueChoice();
    hostField->ChangeValue(wxString::FromUTF8(target.hostname));
    addressField->ChangeValue(wxString::FromUTF8(target.ipAddress));
    descriptionField->ChangeValue(wxString::FromUTF8(target.description));
    groupChoice->SetValue(wxString::FromUTF8(target.group));
    for (const Service& service : target.services)
        AppendServiceRow(service);
    enabledCheck->SetChecked(target.enabled);
    const bool custom = target.scanPeriod > 0;
    (custom ? customRadio : useGlobalRadio)->SetChecked(true);
    intervalSpin->Enable(custom);
    if (custom)
        intervalSpin->SetValue(target.scanPeriod);
    alarmChoice->SetSelection(alarmChoiceOfOverride(target.alarmModeOverride));
    ApplyTheme();
    finishFormLayout(*this, kMinWidthDip);
    focusAfterDefaultButton(descriptionField);
}

AddTargetWindow::~AddTargetWindow() = default;

void AddTargetWindow::SetResolver(Resolver replacement)
{
    resolver = std::move(replacement);
}

void AddTargetWindow::BuildForm()
{
    FormBuilder form(*this, parts);

    wxPanel* info = form.AddCard(_("TARGET INFORMATION"));
    wxFlexGridSizer* grid = form.AddFieldGrid(info);
    hostField = form.MakeTextField(info, editMode ? wxString() : _("e.g. www.example.com or 192.168.1.1"), editMode);
    form.AddField(grid, info, _("Hostname"), hostField, true);
    if (editMode) {
        addressField = form.MakeTextField(info, wxString(), true);
        form.AddField(grid, info, _("IP address"), addressField, true);
    }
    descriptionField = form.MakeTextField(info, _("Optional note"), false);
    form.AddField(grid, info, _("Description"), descriptionField, true);
    groupChoice = new ThemedChoice(info, true);
    for (const std::string& group : knownGroups(TargetStore::instance().targets()))
        groupChoice->Append(wxString::FromUTF8(group));
    const wxString groupHint = _("e.g. Production, Staging or leave empty");
    groupChoice->SetHint(groupHint);
    // The hint whole, beside the drop-down button and the field's inset.
    groupChoice->SetMinSize(
        wxSize(hintWidth(*groupChoice, groupHint) + groupChoice->GetButtonSize().x + groupChoice->FromDIP(4), -1));
    form.AddField(grid, info, _("Group"), groupChoice, true);

    wxPanel* catalogue = form.AddCard(_("ADD SERVICE FROM CATALOGUE"));
    catalogueChoice = new ThemedChoice(catalogue, false);
    ThemedButton* add = form.MakeButton(catalogue, wxID_ANY, _("Add"));
    ThemedButton* editCatalogue = form.MakeButton(catalogue, wxID_ANY, _("Edit..."));
    auto* catalogueRow = new wxBoxSizer(wxHORIZONTAL);
    catalogueRow->Add(catalogueChoice, 1, wxALIGN_CENTER_VERTICAL);
    catalogueRow->AddSpacer(FromDIP(kRowGapDip));
    catalogueRow->Add(add, 0, wxALIGN_CENTER_VERTICAL);
    catalogueRow->AddSpacer(FromDIP(kRowGapDip));
    catalogueRow->Add(editCatalogue, 0, wxALIGN_CENTER_VERTICAL);
    auto* catalogueBox = new wxBoxSizer(wxVERTICAL);
    catalogueBox->Add(catalogueRow, 0, wxEXPAND | wxALL, FromDIP(kPaddingDip));
    catalogue->SetSizer(catalogueBox);

    wxPanel* services = form.AddCard(_("SERVICES FOR THIS TARGET"), 1);
    servicesList = new ThemedListBox(services, kVisibleServiceRows);
    ThemedButton* remove = form.MakeButton(services, wxID_ANY, _("Remove"));
    auto* servicesRow = new wxBoxSizer(wxHORIZONTAL);
    servicesRow->Add(servicesList, 1, wxEXPAND);
    servicesRow->AddSpacer(FromDIP(kRowGapDip));
    servicesRow->Add(remove, 0, wxALIGN_TOP);
    auto* servicesBox = new wxBoxSizer(wxVERTICAL);
    servicesBox->Add(servicesRow, 1, wxEXPAND | wxALL, FromDIP(kPaddingDip));
    services->SetSizer(servicesBox);

    wxPanel* monitoring = form.AddCard(_("MONITORING"));
    enabledCheck = new ThemedCheckBox(monitoring, _("Enabled"));
    enabledCheck->SetChecked(true);
    useGlobalRadio = new ThemedRadioButton(monitoring, _("Use global"), kIntervalRadioGroup);
    customRadio = new ThemedRadioButton(monitoring, _("Custom (seconds):"), kIntervalRadioGroup);
    useGlobalRadio->SetChecked(true);
    intervalSpin = new ThemedSpinCtrl(monitoring, kMinInterval, kMaxInterval, kInitialInterval);
    intervalSpin->Enable(false);
    alarmChoice = new ThemedChoice(monitoring, false);
    alarmChoice->Append(_("Use global"));
    alarmChoice->Append(_("Play on every detected outage"));
    alarmChoice->Append(_("Play once when first outage detected"));
    alarmChoice->Append(_("Play always after 3 consecutive timeouts"));
    alarmChoice->SetSelection(0);
    auto* intervalRow = new wxBoxSizer(wxHORIZONTAL);
    intervalRow->Add(useGlobalRadio, 0, wxALIGN_CENTER_VERTICAL);
    intervalRow->AddSpacer(FromDIP(kRadioGapDip));
    intervalRow->Add(customRadio, 0, wxALIGN_CENTER_VERTICAL);
    intervalRow->AddSpacer(FromDIP(kRowGapDip));
    intervalRow->Add(intervalSpin, 0, wxALIGN_CENTER_VERTICAL);
    auto* alarmRow = new wxBoxSizer(wxHORIZONTAL);
    alarmRow->Add(form.MakeLabel(monitoring, _("Alarm mode")), 0, wxALIGN_CENTER_VERTICAL);
    alarmRow->AddSpacer(FromDIP(kLabelGapDip));
    alarmRow->Add(alarmChoice, 1, wxALIGN_CENTER_VERTICAL);
    const int padding = FromDIP(kPaddingDip);
    auto* monitoringBox = new wxBoxSizer(wxVERTICAL);
    monitoringBox->Add(enabledCheck, 0, wxLEFT | wxRIGHT | wxTOP, padding);
    monitoringBox->Add(intervalRow, 0, wxLEFT | wxRIGHT | wxTOP, padding);
    monitoringBox->Add(alarmRow, 0, wxEXPAND | wxALL, padding);
    monitoring->SetSizer(monitoringBox);

    ThemedButton* ok = form.MakeButton(this, wxID_OK, _("OK"));
    ThemedButton* cancel = form.MakeButton(this, wxID_CANCEL, _("Cancel"));
    form.AddButtonRow({ok, cancel});

    add->Bind(wxEVT_BUTTON, &AddTargetWindow::OnAddService, this);
    editCatalogue->Bind(wxEVT_BUTTON, &AddTargetWindow::OnEditCatalogue, this);
    remove->Bind(wxEVT_BUTTON, &AddTargetWindow::OnRemoveService, this);
    monitoring->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent& event) {
        intervalSpin->Enable(event.GetEventObject() == customRadio);
        event.Skip();
    });
    ok->Bind(wxEVT_BUTTON, &AddTargetWindow::OnOk, this);
    SetDefaultButton(ok);
}

void AddTargetWindow::FillCatalogueChoice()
{
    catalogueChoice->Clear();
    const std::vector<Service>& catalogue = TargetStore::instance().services();
    for (const Service& service : catalogue)
        catalogueChoice->Append(serviceLabel(service));
    if (!catalogue.empty())
        catalogueChoice->SetSelection(0);
}

void AddTargetWindow::AppendServiceRow(const Service& service)
{
    servicesList->Append(wxString::FromUTF8(service.name), serviceEndpoint(service));
    servicesList->SetSelection(static_cast<int>(servicesList->GetCount()) - 1);
}

void AddTargetWindow::RefreshServicesFromCatalogue()
{
    // A service that left the catalogue stays as it was; OK writes this copy
    // back, so its overrides follow the new names here as in the store.
    target.followCatalogue(TargetStore::instance().services());
    const int selected = servicesList->Selection();
    servicesList->Clear();
    for (const Service& service : target.services)
        servicesList->Append(wxString::FromUTF8(service.name), serviceEndpoint(service));
    servicesList->SetSelection(selected);
}

void AddTargetWindow::OnAddService(wxCommandEvent&)
{
    const TargetStore& store = TargetStore::instance();
    const int selection = catalogueChoice->GetSelection();
    if (selection < 0 || selection >= store.serviceCount())
        return;
    const Service& service = store.serviceAt(selection);
    if (target.hasService(service)) {
        MessageDialog::ShowWarning(this, _("Service already added"),
                                   wxString::Format(_("Service \"%s\" is already added to this target."),
                                                    wxString::FromUTF8(service.name)));
        return;
    }
    target.addService(service);
    AppendServiceRow(service);
}

void AddTargetWindow::OnEditCatalogue(wxCommandEvent&)
{
    TargetStore& store = TargetStore::instance();
    const int selection = catalogueChoice->GetSelection();
    const bool remembered = selection >= 0 && selection < store.serviceCount();
    const Service chosen = remembered ? store.serviceAt(selection) : Service();

    ServiceCatalogueWindow catalogue(this);
    catalogue.ShowModal();
    if (!catalogue.HasChanged())
        return;

    catalogueChanged = true;
    FillCatalogueChoice();
    if (remembered) {
        const int index = store.indexOfService(chosen);
        if (index >= 0)
            catalogueChoice->SetSelection(index);
    }
    RefreshServicesFromCatalogue();
}

void AddTargetWindow::OnRemoveService(wxCommandEvent&)
{
    const int selection = servicesList->Selection();
    if (selection < 0) {
        MessageDialog::ShowWarning(this, _("No service selected"), _("Please select a service to remove."));
        return;
    }
    target.removeServiceAt(static_cast<std::size_t>(selection));
    servicesList->Remove(static_cast<std::size_t>(selection));
}

bool AddTargetWindow::Validate()
{
    target.enabled = enabledCheck->IsChecked();
    target.scanPeriod = customRadio->IsChecked() ? intervalSpin->GetValue() : 0;
    target.alarmModeOverride = alarmOverrideOfChoice(alarmChoice->GetSelection());
    target.group = trimmedUtf8(groupChoice->GetValue());
    target.description = trimmedUtf8(descriptionField->GetValue());

    if (target.services.empty()) {
        MessageDialog::ShowWarning(this, _("No services"), _("Please add at least one service to the target."));
        return false;
    }
    if (editMode)
        return true;

    const std::string host = trimmedUtf8(hostField->GetValue());
    if (host.empty()) {
        MessageDialog::ShowWarning(this, _("No hostname"), _("Please provide a hostname or IP address."));
        hostField->SetFocus();
        return false;
    }
    std::string address;
    if (!resolver || !resolver(host, address)) {
        MessageDialog::ShowError(
            this, _("Could not resolve host"),
            wxString::Format(_("Could not resolve hostname \"%s\".\nPlease check the name and your network connection."),
                             wxString::FromUTF8(host)));
        hostField->SetFocus();
        return false;
    }
    target.hostname = host;
    target.ipAddress = address;
    return true;
}

void AddTargetWindow::SetSaver(Saver replacement)
{
    saver = std::move(replacement);
}

void AddTargetWindow::OnOk(wxCommandEvent&)
{
    if (Validate() && (!saver || saver(target)))
        EndModal(wxID_OK);
}

void AddTargetWindow::ApplyTheme()
{
    ThemedDialog::ApplyTheme();
    parts.ApplyTheme();
    intervalSpin->ApplyTheme();
    groupChoice->ApplyTheme();
    catalogueChoice->ApplyTheme();
    alarmChoice->ApplyTheme();
    servicesList->ApplyTheme();
    enabledCheck->ApplyTheme();
    useGlobalRadio->ApplyTheme();
    customRadio->ApplyTheme();
    Refresh();
}

} // namespace ui
