#pragma once

#include <wx/font.h>
#include <wx/string.h>

namespace appearance {

// Registers the private headline fonts (Michroma, or the Cyrillic face for
// Ukrainian) for this process. Call once at start-up, after the language is
// applied and before any window or wxFont exists. Later calls only return
// whether Michroma is usable.
bool registerHeadlineFonts();
// Part of registerHeadlineFonts for a Cyrillic interface language.
void registerCyrillicHeadlineFont();

// The headline face at the size (points) and weight (400 normal, 700 bold),
// or uiFont() of the same when the face is not usable.
wxFont headlineFont(int pointSize, int weight);
// The system's interface font at the size and weight.
wxFont uiFont(int pointSize, int weight);
double pointSize(int size);

// Full path of assets/fonts/Michroma-Regular.ttf beside the executable.
wxString headlineFontPath();

// The family name (name ID 1) from a TrueType/OpenType file's name table:
// the first Windows-platform record, else the first Macintosh one; empty
// when the file is unreadable, damaged or has none.
wxString readFontFamilyName(const wxString& path);

} // namespace appearance
