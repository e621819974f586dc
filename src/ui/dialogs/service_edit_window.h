#pragma once

#include "core/service.h"
#include "ui/controls/themed_dialog.h"
#include "ui/dialogs/form_builder.h"

class wxCommandEvent;
class wxTextCtrl;

namespace ui {

class ThemedChoice;
class ThemedSpinCtrl;

// The protocol of a protocol-choice index; an index that names none (no
// selection) gives TCP, the form's initial protocol.
Protocol protocolOfChoice(int selection);

// One catalogue service described by the user: in add mode its name,
// protocol, port and expected status; in edit mode its name and (HTTP and
// HTTPS only) expected status, the endpoint shown read-only. It checks the
// entry against the catalogue before closing and writes nothing itself.
class ServiceEditWindow : public ThemedDialog {
public:
    // Add mode.
    explicit ServiceEditWindow(wxWindow* parent);
    // Edit mode for a catalogue index. An index the catalogue does not hold
    // leaves the default service in the form.
    ServiceEditWindow(wxWindow* parent, int catalogueIndex);
    ~ServiceEditWindow() override;

    // The service to add, or the updated entry, after ShowModal gave wxID_OK.
    Service& GetService() { return service; }

    bool Validate() override;
    void ApplyTheme() override;

protected:
    ServiceEditWindow(wxWindow* parent, const wxString& title, int catalogueIndex);

    void BuildForm();
    void UpdateProtocolFields();
    Protocol FormProtocol() const;
    void OnOk(wxCommandEvent& event);

    int catalogueIndex;
    Service service;
    wxTextCtrl* nameField = nullptr;
    ThemedChoice* protocolChoice = nullptr;
    ThemedSpinCtrl* portSpin = nullptr;
    wxTextCtrl* endpointField = nullptr;
    ThemedSpinCtrl* statusSpin = nullptr;
    FormParts parts;
};

} // namespace ui
