#pragma once

#include <vector>

#include <wx/string.h>

// One language the interface offers.
struct LanguageInfo {
    wxString code;        // lower-case two-letter code, e.g. "de"
    wxString nativeName;  // the language's name in its own language
};

// The translation catalogue domain of the program.
inline constexpr const char* kCatalogDomain = "tallowbrook";

// The eight interface languages, English first.
const std::vector<LanguageInfo>& supportedLanguages();

// Installs the translations for `code` (empty = the system's language) and
// returns the code now in effect: one of the eight, "en" when the code is
// not offered or its catalogue cannot be loaded. GUI thread only.
wxString applyLanguage(const wxString& code);

// The code in effect; empty before the first applyLanguage.
wxString currentLanguage();

bool isCyrillicLanguage(const wxString& code);

// The language part of the user's default locale ("pl" for pl_PL).
wxString systemLanguageCode();

// The code in effect (GUI thread only).
extern wxString gCurrentLanguage;
