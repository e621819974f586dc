#pragma once

#include <wx/colour.h>
#include <wx/string.h>

namespace appearance {

// One colour theme. Every colour it returns is opaque. Painters ask the
// current theme for its colours at every paint (see theme_registry.h).
class Theme {
public:
    virtual ~Theme();

    virtual wxString name() const = 0;
    virtual bool isDark() const = 0;

    // Main window and content background.
    virtual wxColour background() const = 0;
    // Cards, panels and option controls (check boxes, radio buttons, sliders).
    virtual wxColour surface() const = 0;
    // Secondary text: captions, hints, the version label.
    virtual wxColour mutedText() const = 0;
    // Separator lines, input-field fills, scroll tracks, inactive dots.
    virtual wxColour neutral() const = 0;
    // Variant 0: buttons, focus marks, icons; 1 and 2: further chart series.
    // Never used raw: pass it through scaleSaturation(accent, saturationLevel() / 11.0).
    virtual wxColour accent(int variant = 0) const = 0;
    virtual wxColour error() const;
    virtual wxColour warning() const;
    // Sidebar, host list and the main window's title bar.
    virtual wxColour sidebarBackground() const = 0;
    virtual wxColour text() const = 0;
    virtual wxColour selection() const = 0;
    virtual wxColour hover() const = 0;
    // Background and title bar of dialogs.
    virtual wxColour dialogBackground() const;
};

} // namespace appearance
