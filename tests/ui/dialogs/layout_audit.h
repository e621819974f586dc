#pragma once

// What a person would notice at a glance in a window's layout, checked
// without eyes: texts cut off by their control, sibling windows on top of
// one another, children running past their parent's edge, a window larger
// than the screen.

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <wx/hyperlink.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>
#include <wx/window.h>

#include "ui/controls/themed_button.h"
#include "ui/controls/themed_check_box.h"
#include "ui/controls/themed_choice.h"
#include "ui/controls/themed_radio_button.h"
#include "ui/controls/sidebar_action_button.h"

namespace layoutaudit {

inline std::string describe(const wxWindow* window)
{
    std::string text = wxString(window->GetClassInfo()->GetClassName()).utf8_string();
    const wxString label = window->GetLabel();
    if (!label.empty())
        text += " \"" + label.utf8_string() + "\"";
    const wxRect r = window->GetRect();
    text += " at " + std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
            std::to_string(r.height);
    return text;
}

// The room a window needs to show its whole text; wxDefaultSize for windows
// that hold no text of their own (or that shorten it on purpose).
inline wxSize textRoomNeeded(const wxWindow* window)
{
    if (auto* text = dynamic_cast<const wxStaticText*>(window)) {
        const wxSize best = text->GetBestSize();
        if (text->HasFlag(wxST_ELLIPSIZE_START | wxST_ELLIPSIZE_MIDDLE | wxST_ELLIPSIZE_END))
            return wxSize(-1, best.y);
        return best;
    }
    if (dynamic_cast<const wxHyperlinkCtrlBase*>(window) || dynamic_cast<const ui::ThemedButton*>(window) ||
        dynamic_cast<const ui::SidebarActionButton*>(window))
        return window->GetBestSize();
    // The toggles state the room of their label as their minimum size.
    if (dynamic_cast<const ui::ThemedCheckBox*>(window) || dynamic_cast<const ui::ThemedRadioButton*>(window))
        return window->GetMinSize();
    // A single-line field shows its hint, and a read-only one its value, whole.
    if (auto* field = dynamic_cast<const wxTextCtrl*>(window); field && !field->IsMultiLine()) {
        int width = 0;
        field->GetTextExtent(field->GetHint(), &width, nullptr);
        if (!field->IsEditable()) {
            int valueWidth = 0;
            field->GetTextExtent(field->GetValue(), &valueWidth, nullptr);
            width = std::max(width, valueWidth);
        }
        return wxSize(width > 0 ? width + 2 : -1, -1);
    }
    // A choice narrower than its longest item cuts that item off.
    if (auto* choice = dynamic_cast<const ui::ThemedChoice*>(window))
        return wxSize(choice->GetBestSize().x, -1);
    return wxDefaultSize;
}

// The WCAG contrast ratio of two colours (1 to 21).
inline double contrastRatio(const wxColour& a, const wxColour& b)
{
    auto luminance = [](const wxColour& c) {
        auto channel = [](unsigned char v) {
            const double x = v / 255.0;
            return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel(c.Red()) + 0.7152 * channel(c.Green()) + 0.0722 * channel(c.Blue());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The least contrast a text keeps against what it stands on: below it a text
// is all but invisible. (The light theme's accent headings stand at 2.6.)
inline constexpr double kLeastTextContrast = 2.0;

// Windows whose children may lie outside their client area by design
// (scrolled content).
inline bool scrollsItsChildren(const wxWindow* window)
{
    return window->HasScrollbar(wxVERTICAL) || window->HasScrollbar(wxHORIZONTAL);
}

// Windows whose text room is not checked (a fault known and left to others).
using Exemption = bool (*)(const wxWindow*);

inline void auditChildren(const wxWindow* parent, std::vector<std::string>& problems, Exemption exempt)
{
    std::vector<const wxWindow*> shown;
    for (const wxWindow* child : parent->GetChildren())
        if (child->IsShown() && !child->IsTopLevel())
            shown.push_back(child);

    const wxRect client(wxPoint(0, 0), parent->GetClientSize());
    for (const wxWindow* child : shown) {
        const wxRect rect = child->GetRect();
        const wxSize needed = exempt && exempt(child) ? wxDefaultSize : textRoomNeeded(child);
        if ((needed.x > 0 && needed.x > rect.width) || (needed.y > 0 && needed.y > rect.height))
            problems.push_back(describe(child) + " needs " + std::to_string(needed.x) + "x" +
                               std::to_string(needed.y) + " for its text, in " + describe(parent));
        auto* text = dynamic_cast<const wxStaticText*>(child);
        if (text && text->IsEnabled() && !text->GetLabel().empty()) {
            const double ratio = contrastRatio(text->GetForegroundColour(), parent->GetBackgroundColour());
            if (ratio < kLeastTextContrast)
                problems.push_back(describe(child) + " has a contrast of only " + std::to_string(ratio) + " on " +
                                   describe(parent));
        }
        if (!scrollsItsChildren(parent) && !client.Contains(rect) && rect.width > 0 && rect.height > 0)
            problems.push_back(describe(child) + " runs past the edge of " + describe(parent));
    }
    for (std::size_t i = 0; i < shown.size(); ++i)
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
            const wxRect overlap = shown[i]->GetRect().Intersect(shown[j]->GetRect());
            if (overlap.width > 0 && overlap.height > 0)
                problems.push_back(describe(shown[i]) + " overlaps " + describe(shown[j]) + " in " +
                                   describe(parent));
        }
    for (const wxWindow* child : shown)
        auditChildren(child, problems, exempt);
}

// Every fault found in the shown window `top`, one line each.
inline std::vector<std::string> problemsOf(const wxWindow* top, Exemption exempt = nullptr,
                                           const wxSize& screen = wxSize(1920, 1080))
{
    std::vector<std::string> problems;
    const wxRect onScreen = top->GetScreenRect();
    if (!wxRect(wxPoint(0, 0), screen).Contains(onScreen))
        problems.push_back(describe(top) + " does not fit a " + std::to_string(screen.x) + "x" +
                           std::to_string(screen.y) + " screen (on screen at " + std::to_string(onScreen.x) + "," +
                           std::to_string(onScreen.y) + ")");
    auditChildren(top, problems, exempt);
    return problems;
}

inline std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += "\n  " + line;
    return text;
}

} // namespace layoutaudit
