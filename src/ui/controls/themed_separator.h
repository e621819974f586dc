#pragma once

#include <wx/panel.h>

namespace ui {

// A one-pixel line in the theme's neutral colour: 1 DIP wide for
// wxVERTICAL, 1 DIP high for any other orientation; it stretches as its
// sizer allows. The toolkit fills it with its background colour.
class ThemedSeparator : public wxPanel {
public:
    ThemedSeparator(wxWindow* parent, int orientation);
    ~ThemedSeparator() override;

    void ApplyTheme();
};

} // namespace ui
