#include "ui/dialogs/service_catalogue_window.h"

#include <algorithm>

#include <wx/sizer.h>
#include <wx/stattext.h>

#include "appearance/headline_fonts.h"
#include "core/target_store.h"
#include "ui/controls/message_dialog.h"
#include "ui/controls/themed_button.h"
#include "ui/controls/themed_list_box.h"
#include "ui/dialogs/service_edit_window.h"

namespace ui {
namespace {

constexpr int kMinWidthDip = 500;
constexpr int kVisibleRows = 10;
constexpr int kPaddingDip = 10;
constexpr int kListToButtonsDip = 8;
constexpr int kButtonGapDip = 6;

void showNotSaved(wxWindow* parent, const wxString& text)
{
    MessageDialog::ShowError(parent, _("Could not save the service"), text);
}

void showNotChanged(wxWindow* parent)
{
    showNotSaved(parent,
                 _("The service could not be changed.\nAnother service may already have been recorded under that name."));
}

} // namespace

ServiceCatalogueWindow::ServiceCatalogueWindow(wxWindow* parent)
    : ThemedDialog(parent, _("Service Catalogue"), wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    BuildForm();
    RefillList(0);
    ApplyTheme();
    finishFormLayout(*this, kMinWidthDip);
}

ServiceCatalogueWindow::~ServiceCatalogueWindow() = default;

void ServiceCatalogueWindow::BuildForm()
{
    FormBuilder form(*this, parts);
    wxPanel* card = form.AddCard(_("SERVICES"), 1);

    servicesList = new ThemedListBox(card, kVisibleRows);
    ThemedButton* add = form.MakeButton(card, wxID_ANY, _("Add..."));
    editButton = form.MakeButton(card, wxID_ANY, _("Edit..."));
    removeButton = form.MakeButton(card, wxID_ANY, _("Remove"));

    auto* buttonColumn = new wxBoxSizer(wxVERTICAL);
    buttonColumn->Add(add, 0, wxEXPAND);
    buttonColumn->AddSpacer(FromDIP(kButtonGapDip));
    buttonColumn->Add(editButton, 0, wxEXPAND);
    buttonColumn->AddSpacer(FromDIP(kButtonGapDip));
    buttonColumn->Add(removeButton, 0, wxEXPAND);

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(servicesList, 1, wxEXPAND);
    row->AddSpacer(FromDIP(kListToButtonsDip));
    row->Add(buttonColumn, 0);

    wxStaticText* note = form.MakeNote(
        card,
        _("Built-in services cannot be removed.\nA host keeps watching a service it was given, even after the service "
          "leaves this list."),
        appearance::headlineFont(8, 400));

    auto* box = new wxBoxSizer(wxVERTICAL);
    box->Add(row, 1, wxEXPAND | wxALL, FromDIP(kPaddingDip));
    box->Add(note, 0, wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(kPaddingDip));
    card->SetSizer(box);

    ThemedButton* close = form.MakeButton(this, wxID_CANCEL, _("Close"), 1);
    form.AddButtonRow({close});

    servicesList->Bind(wxEVT_LISTBOX, [this](wxCommandEvent& event) {
        UpdateButtons();
        event.Skip();
    });
    add->Bind(wxEVT_BUTTON, &ServiceCatalogueWindow::OnAdd, this);
    editButton->Bind(wxEVT_BUTTON, &ServiceCatalogueWindow::OnEdit, this);
    removeButton->Bind(wxEVT_BUTTON, &ServiceCatalogueWindow::OnRemove, this);
    SetDefaultButton(close);
}

void ServiceCatalogueWindow::RefillList(int index)
{
    const TargetStore& store = TargetStore::instance();
    servicesList->Clear();
    for (const Service& service : store.services())
        servicesList->Append(wxString::FromUTF8(service.name), serviceEndpoint(service));
    const int count = store.serviceCount();
    servicesList->SetSelection(count == 0 ? -1 : std::clamp(index, 0, count - 1));
    UpdateButtons();
}

void ServiceCatalogueWindow::UpdateButtons()
{
    const TargetStore& store = TargetStore::instance();
    const int selection = servicesList->Selection();
    const bool selected = selection >= 0 && selection < store.serviceCount();
    editButton->Enable(selected);
    removeButton->Enable(selected && !store.isDefaultService(selection));
}

void ServiceCatalogueWindow::OnAdd(wxCommandEvent&)
{
    ServiceEditWindow editor(this);
    if (editor.ShowModal() != wxID_OK)
        return;
    TargetStore& store = TargetStore::instance();
    if (!store.addService(editor.GetService())) {
        showNotChanged(this);
        return;
    }
    changed = true;
    RefillList(store.serviceCount() - 1);
}

int ServiceCatalogueWindow::SelectedService()
{
    const int selection = servicesList->Selection();
    if (selection < 0)
        return -1;
    // The list may outlive entries the store no longer has.
    if (selection >= TargetStore::instance().serviceCount()) {
        RefillList(selection);
        return -1;
    }
    return selection;
}

void ServiceCatalogueWindow::OnEdit(wxCommandEvent&)
{
    TargetStore& store = TargetStore::instance();
    const int selection = SelectedService();
    if (selection < 0)
        return;
    ServiceEditWindow editor(this, selection);
    if (editor.ShowModal() != wxID_OK)
        return;
    if (!store.updateService(selection, editor.GetService())) {
        showNotChanged(this);
        return;
    }
    changed = true;
    RefillList(selection);
}

void ServiceCatalogueWindow::OnRemove(wxCommandEvent&)
{
    TargetStore& store = TargetStore::instance();
    const int selection = SelectedService();
    if (selection < 0 || store.isDefaultService(selection))
        return;
    const Service service = store.serviceAt(selection);
    const wxString question =
        wxString::Format(_("Remove \"%s\" from the catalogue?\nHosts already watching it are left as they are."),
                         serviceLabel(service));
    if (!MessageDialog::AskQuestion(this, _("Remove service"), question))
        return;
    if (store.removeService(selection))
        changed = true;
    else
        showNotSaved(this, _("The service could not be removed from the catalogue."));
    RefillList(selection);
}

void ServiceCatalogueWindow::ApplyTheme()
{
    ThemedDialog::ApplyTheme();
    parts.ApplyTheme();
    servicesList->ApplyTheme();
    Refresh();
}

} // namespace ui
