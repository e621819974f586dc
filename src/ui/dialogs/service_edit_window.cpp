#include "ui/dialogs/service_edit_window.h"

#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "core/target_store.h"
#include "ui/controls/message_dialog.h"
#include "ui/controls/themed_button.h"
#include "ui/controls/themed_choice.h"
#include "ui/controls/themed_spin_ctrl.h"

namespace ui {
namespace {

constexpr int kMinWidthDip = 400;
constexpr int kFirstProtocol = static_cast<int>(Protocol::ICMP);
constexpr int kLastProtocol = static_cast<int>(Protocol::HTTPS);

bool checksStatus(Protocol protocol)
{
    return protocol == Protocol::HTTP || protocol == Protocol::HTTPS;
}

} // namespace

Protocol protocolOfChoice(int selection)
{
    if (selection < kFirstProtocol || selection > kLastProtocol)
        return Protocol::TCP;
    return static_cast<Protocol>(selection);
}

ServiceEditWindow::ServiceEditWindow(wxWindow* parent, const wxString& title, int catalogueIndex)
    : ThemedDialog(parent, title, wxDEFAULT_DIALOG_STYLE)
    , catalogueIndex(catalogueIndex)
{
}

ServiceEditWindow::ServiceEditWindow(wxWindow* parent)
    : ServiceEditWindow(parent, _("Add Service"), -1)
{
    BuildForm();
    ApplyTheme();
    finishFormLayout(*this, kMinWidthDip);
    focusAfterDefaultButton(nameField);
}

ServiceEditWindow::ServiceEditWindow(wxWindow* parent, int index)
    : ServiceEditWindow(parent, _("Edit Service"), index)
{
    const TargetStore& store = TargetStore::instance();
    if (index >= 0 && index < store.serviceCount())
        service = store.serviceAt(index);
    BuildForm();
    nameField->ChangeValue(wxString::FromUTF8(service.name));
    endpointField->ChangeValue(serviceEndpoint(service));
    statusSpin->SetValue(service.httpExpectedStatus);
    UpdateProtocolFields();
    ApplyTheme();
    finishFormLayout(*this, kMinWidthDip);
    focusAfterDefaultButton(nameField);
}

ServiceEditWindow::~ServiceEditWindow() = default;

void ServiceEditWindow::BuildForm()
{
    const bool addMode = catalogueIndex < 0;
    FormBuilder form(*this, parts);
    wxPanel* card = form.AddCard(_("SERVICE"));
    wxFlexGridSizer* grid = form.AddFieldGrid(card);

    nameField = form.MakeTextField(card, _("e.g. HTTPS or Mail submission"), false);
    form.AddField(grid, card, _("Name"), nameField, true);
    if (addMode) {
        protocolChoice = new ThemedChoice(card, false);
        for (int p = kFirstProtocol; p <= kLastProtocol; ++p)
            protocolChoice->Append(wxString::FromUTF8(protocolToString(static_cast<Protocol>(p))));
        protocolChoice->SetSelection(static_cast<int>(Protocol::TCP));
        form.AddField(grid, card, _("Protocol"), protocolChoice, true);
        portSpin = new ThemedSpinCtrl(card, 1, 65535, 80);
        form.AddField(grid, card, _("Port"), portSpin, false);
        protocolChoice->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& event) {
            UpdateProtocolFields();
            event.Skip();
        });
    } else {
        endpointField = form.MakeTextField(card, wxString(), true);
        form.AddField(grid, card, _("Endpoint"), endpointField, true);
    }
    statusSpin = new ThemedSpinCtrl(card, 100, 599, 200);
    form.AddField(grid, card, _("Expected status"), statusSpin, false);
    UpdateProtocolFields();

    ThemedButton* ok = form.MakeButton(this, wxID_OK, _("OK"), 1);
    ThemedButton* cancel = form.MakeButton(this, wxID_CANCEL, _("Cancel"));
    form.AddButtonRow({ok, cancel});
    ok->Bind(wxEVT_BUTTON, &ServiceEditWindow::OnOk, this);
    SetDefaultButton(ok);
}

Protocol ServiceEditWindow::FormProtocol() const
{
    return protocolChoice ? protocolOfChoice(protocolChoice->GetSelection()) : service.protocol;
}

void ServiceEditWindow::UpdateProtocolFields()
{
    const Protocol protocol = FormProtocol();
    if (portSpin)
        portSpin->Enable(protocol != Protocol::ICMP);
    if (statusSpin)
        statusSpin->Enable(checksStatus(protocol));
}

bool ServiceEditWindow::Validate()
{
    const wxString name = trimmedText(nameField->GetValue());
    if (name.empty()) {
        MessageDialog::ShowWarning(this, _("No name"), _("Please give the service a name."));
        nameField->SetFocus();
        return false;
    }

    const TargetStore& store = TargetStore::instance();
    const std::vector<Service>& catalogue = store.services();
    for (std::size_t i = 0; i < catalogue.size(); ++i) {
        if (static_cast<int>(i) == catalogueIndex)
            continue;
        if (wxString::FromUTF8(catalogue[i].name).CmpNoCase(name) == 0) {
            MessageDialog::ShowWarning(
                this, _("Name already used"),
                wxString::Format(_("Another service in the catalogue is already called \"%s\"."), name));
            nameField->SetFocus();
            return false;
        }
    }

    if (catalogueIndex < 0) {
        Service candidate(name.utf8_string(), FormProtocol(), static_cast<std::uint16_t>(portSpin->GetValue()),
                          false);
        const int existing = store.indexOfService(candidate);
        if (existing >= 0) {
            MessageDialog::ShowWarning(
                this, _("Service already in catalogue"),
                wxString::Format(
                    _("The catalogue already has \"%s\" on this endpoint. Edit that entry instead of adding it again."),
                    serviceLabel(store.serviceAt(existing))));
            return false;
        }
        service = candidate;
    } else {
        service.name = name.utf8_string();
    }

    if (checksStatus(service.protocol))
        service.httpExpectedStatus = statusSpin->GetValue();
    return true;
}

void ServiceEditWindow::OnOk(wxCommandEvent&)
{
    if (Validate())
        EndModal(wxID_OK);
}

void ServiceEditWindow::ApplyTheme()
{
    ThemedDialog::ApplyTheme();
    parts.ApplyTheme();
    if (protocolChoice)
        protocolChoice->ApplyTheme();
    if (portSpin)
        portSpin->ApplyTheme();
    if (statusSpin)
        statusSpin->ApplyTheme();
    Refresh();
}

} // namespace ui
