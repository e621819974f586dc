/*
 * Shows a line by filling a thin panel with the theme's neutral colour, so it needs no paint
 * handler.
 */
#include "ui/controls/themed_separator.h"

#include "appearance/theme.h"
#include "appearance/theme_registry.h"

namespace ui {

ThemedSeparator::ThemedSeparator(wxWindow* parent, int orientation)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxFULL_REPAINT_ON_RESIZE, "panel")
{
    // The -1 leaves the length without a minimum, so only the thickness is fixed.
    if (orientation == wxVERTICAL)
        SetMinSize(wxSize(FromDIP(1), -1));
    else
        SetMinSize(wxSize(-1, FromDIP(1)));
    ApplyTheme();
}

ThemedSeparator::~ThemedSeparator() = default;

void ThemedSeparator::ApplyTheme()
{
    if (const appearance::Theme* theme = appearance::currentTheme())
        SetBackgroundColour(theme->neutral());
    Refresh();
}

} // namespace ui
