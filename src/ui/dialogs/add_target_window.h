#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/target.h"
#include "ui/controls/themed_dialog.h"
#include "ui/dialogs/form_builder.h"

class wxCommandEvent;
class wxPanel;
class wxStaticText;
class wxTextCtrl;

namespace ui {

class ThemedButton;
class ThemedCheckBox;
class ThemedChoice;
class ThemedListBox;
class ThemedRadioButton;
class ThemedSpinCtrl;

// The alarm-choice index of an alarm-mode override: -1..2 give 0..3, any
// other stored value "Use global" (0).
int alarmChoiceOfOverride(int alarmModeOverride);
// The override of an alarm-choice index: 0..3 give -1..2, anything else -1.
int alarmOverrideOfChoice(int selection);

// Every distinct non-empty group of the targets, sorted by character code.
std::vector<std::string> knownGroups(const std::vector<Target>& targets);

// The dialog in which one watched host is described: host name, notes,
// group, the catalogue services it is watched on, enabled flag, scan period
// and alarm mode. It only works on its own copy of the target; the caller
// stores the result. Catalogue edits made from here are written at once and
// reported through HasCatalogueChanged.
class AddTargetWindow : public ThemedDialog {
public:
    // Resolves a host name to an address text; false when it cannot.
    using Resolver = std::function<bool(const std::string& host, std::string& address)>;
    // Stores the accepted form; false keeps the dialog open (it has told
    // the user why), so nothing typed is lost to a refused save.
    using Saver = std::function<bool(const Target& target)>;

    // Add mode.
    explicit AddTargetWindow(wxWindow* parent);
    // Edit mode: the host name cannot be changed.
    AddTargetWindow(wxWindow* parent, const Target& target);
    ~AddTargetWindow() override;

    // The accepted form after ShowModal gave wxID_OK.
    Target& GetTarget() { return target; }
    bool HasCatalogueChanged() const { return catalogueChanged; }

    // The name lookup of add mode (the platform's resolver unless replaced).
    void SetResolver(Resolver resolver);
    // Run on OK once the form is valid; without one OK simply accepts.
    void SetSaver(Saver saver);

    bool Validate() override;
    void ApplyTheme() override;

protected:
    AddTargetWindow(wxWindow* parent, const wxString& title, bool editMode);

    void BuildForm();
    void FillCatalogueChoice();
    void AppendServiceRow(const Service& service);
    void RefreshServicesFromCatalogue();
    void OnAddService(wxCommandEvent& event);
    void OnEditCatalogue(wxCommandEvent& event);
    void OnRemoveService(wxCommandEvent& event);
    void OnOk(wxCommandEvent& event);

    bool editMode;
    bool catalogueChanged = false;
    Target target;
    wxTextCtrl* hostField = nullptr;
    wxTextCtrl* addressField = nullptr;
    wxTextCtrl* descriptionField = nullptr;
    ThemedChoice* groupChoice = nullptr;
    ThemedChoice* catalogueChoice = nullptr;
    ThemedListBox* servicesList = nullptr;
    ThemedCheckBox* enabledCheck = nullptr;
    ThemedRadioButton* useGlobalRadio = nullptr;
    ThemedRadioButton* customRadio = nullptr;
    ThemedSpinCtrl* intervalSpin = nullptr;
    ThemedChoice* alarmChoice = nullptr;
    FormParts parts;
    Resolver resolver;
    Saver saver;
};

} // namespace ui
