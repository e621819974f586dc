/*
 * Declares a final theme that implements the pure virtual functions of Theme and also overrides
 * warning.
 */
#pragma once

#include "appearance/theme.h"

namespace appearance {

class AmberTheme final : public Theme {
public:
    wxString name() const override;
    bool isDark() const override;
    wxColour background() const override;
    wxColour surface() const override;
    wxColour mutedText() const override;
    wxColour neutral() const override;
    // A default argument comes from the static type at the call, so this 0 has to match the one in
    // Theme.
    wxColour accent(int variant = 0) const override;
    wxColour warning() const override;
    wxColour sidebarBackground() const override;
    wxColour text() const override;
    wxColour selection() const override;
    wxColour hover() const override;
};

} // namespace appearance
