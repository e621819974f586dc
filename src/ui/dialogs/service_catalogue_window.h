#pragma once

#include "ui/controls/themed_dialog.h"
#include "ui/dialogs/form_builder.h"

class wxCommandEvent;

namespace ui {

class ThemedButton;
class ThemedListBox;

// The service catalogue: lists the services hosts can be watched on and
// adds, edits and removes entries, each written to the target store at once.
// There is nothing to commit or undo; HasChanged tells the opener afterwards
// whether anything was written.
class ServiceCatalogueWindow : public ThemedDialog {
public:
    explicit ServiceCatalogueWindow(wxWindow* parent);
    ~ServiceCatalogueWindow() override;

    bool HasChanged() const { return changed; }

    void ApplyTheme() override;

protected:
    void BuildForm();
    // Rows from the store, the index (clamped) selected, buttons updated.
    void RefillList(int index);
    void UpdateButtons();
    // The selected row when the store still has it, else -1 (the list is
    // then refilled from the store).
    int SelectedService();
    void OnAdd(wxCommandEvent& event);
    void OnEdit(wxCommandEvent& event);
    void OnRemove(wxCommandEvent& event);

    ThemedListBox* servicesList = nullptr;
    ThemedButton* editButton = nullptr;
    ThemedButton* removeButton = nullptr;
    bool changed = false;
    FormParts parts;
};

} // namespace ui
