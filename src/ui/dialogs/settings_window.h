#pragma once

#include <array>
#include <cstddef>
#include <functional>

#include "ui/controls/themed_dialog.h"
#include "ui/dialogs/form_builder.h"

class AppConfig;
class wxCommandEvent;
class wxStaticText;

namespace ui {

class ThemedCheckBox;
class ThemedChoice;
class ThemedRadioButton;
class ThemedSpinCtrl;

// The catalogue size line of the settings: "1 service ..." or the plural
// form with the number (0 included).
wxString catalogueCountText(std::size_t count);

// The program-wide options, read from and written to the settings object:
// OK writes them, Cancel writes nothing. Also opens the service catalogue,
// whose edits are saved at once, and hands export and import to the caller
// through callbacks that run once the dialog is hidden.
class SettingsWindow : public ThemedDialog {
public:
    using Callback = std::function<void()>;

    // `config` must outlive the dialog.
    SettingsWindow(wxWindow* parent, AppConfig* config);
    ~SettingsWindow() override;

    void SetOnExport(Callback callback);
    void SetOnImport(Callback callback);

    bool HasCatalogueChanged() const { return catalogueChanged; }
    bool HasLanguageChanged() const { return languageChanged; }

    void ApplyTheme() override;

protected:
    void BuildForm();
    void SelectLanguage();
    void UpdateCatalogueCount();
    void OnEditCatalogue(wxCommandEvent& event);
    // Ends the dialog with wxID_OK, then runs the callback when set.
    void EndAndRun(const Callback& callback);
    void OnOk(wxCommandEvent& event);

    AppConfig* config;
    bool catalogueChanged = false;
    bool languageChanged = false;
    ThemedChoice* languageChoice = nullptr;
    ThemedCheckBox* hideToTrayCheck = nullptr;
    ThemedCheckBox* notificationsCheck = nullptr;
    ThemedSpinCtrl* scanPeriodSpin = nullptr;
    std::array<ThemedRadioButton*, 3> alarmRadios{};
    Callback onExport;
    Callback onImport;
    wxStaticText* catalogueCountLabel = nullptr;
    FormParts parts;
};

} // namespace ui
