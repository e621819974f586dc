#pragma once

#include <functional>
#include <vector>

#include <wx/popupwin.h>

class wxPanel;
class wxStaticText;

namespace ui {

class ThemedCheckBox;
class ThemedListBox;
class ThemedSlider;

// The small popup above the "Colors" button that changes the appearance at
// once: theme, saturation, glow and bold borders. Each change is written to
// the appearance state first, then reported to the owner, who re-colours
// its windows and saves the settings. A click outside closes it.
class ColorsPopup : public wxPopupTransientWindow {
public:
    explicit ColorsPopup(wxWindow* parent);
    ~ColorsPopup() override;

    void SetOnChange(std::function<void()> callback);
    void SetOnDismiss(std::function<void()> callback);

    // Opens the popup with its bottom-left corner on the anchor's top-left
    // corner (to the anchor's left where it would leave the display).
    void ShowAbove(wxWindow* anchor);
    // Hides the popup without running the dismiss callback.
    void HidePopup();
    void ApplyTheme();

protected:
    void OnDismiss() override;

    void OnThemeSelected(wxCommandEvent& event);
    void OnSaturation(wxCommandEvent& event);
    void OnBloom(wxCommandEvent& event);
    void OnBoldBorders(wxCommandEvent& event);
    wxStaticText* AddLabel(const wxString& text);
    void NotifyChange();

    wxPanel* panel = nullptr;
    ThemedListBox* themeList = nullptr;
    ThemedSlider* saturationSlider = nullptr;
    ThemedCheckBox* bloomCheck = nullptr;
    ThemedCheckBox* boldBordersCheck = nullptr;
    std::vector<wxStaticText*> labels;
    std::function<void()> onChange;
    std::function<void()> onDismiss;
};

} // namespace ui
