#include "core/languages.h"

#include <wx/intl.h>
#include <wx/log.h>
#include <wx/translation.h>
#include <wx/uilocale.h>

#include "core/logger.h"
#include "core/resource_paths.h"

wxString gCurrentLanguage;

const std::vector<LanguageInfo>& supportedLanguages()
{
    static const std::vector<LanguageInfo> languages = {
        {"en", wxString::FromUTF8("English")},
        {"de", wxString::FromUTF8("Deutsch")},
        {"es", wxString::FromUTF8("Español")},
        {"fr", wxString::FromUTF8("Français")},
        {"it", wxString::FromUTF8("Italiano")},
        {"nl", wxString::FromUTF8("Nederlands")},
        {"pl", wxString::FromUTF8("Polski")},
        {"uk", wxString::FromUTF8("Українська")},
    };
    return languages;
}

wxString systemLanguageCode()
{
    // wxUILocale knows the user's language even where no matching system
    // locale is generated (wxLocale reports "unknown" then).
    wxString name = wxUILocale::GetLanguageCanonicalName(wxUILocale::GetSystemLanguage());
    const int cut = name.Find('_');
    if (cut != wxNOT_FOUND)
        name.Truncate(static_cast<size_t>(cut));
    return name;
}

wxString applyLanguage(const wxString& code)
{
    wxString lang = code.empty() ? systemLanguageCode() : code;
    bool offered = false;
    for (const auto& info : supportedLanguages()) {
        if (info.code == lang) {
            offered = true;
            break;
        }
    }
    if (!offered)
        lang = "en";
    gCurrentLanguage = lang;

    if (lang == "en") {
        wxTranslations::Set(nullptr);
        return lang;
    }

    auto* translations = new wxTranslations;
    wxTranslations::Set(translations);  // deletes the previous object
    static bool prefixAdded = false;
    if (!prefixAdded) {
        wxFileTranslationsLoader::AddCatalogLookupPathPrefix(localePath().GetFullPath());
        prefixAdded = true;
    }
    translations->SetLoader(new wxFileTranslationsLoader);
    translations->SetLanguage(lang);

    bool loaded = false;
    {
        // A damaged catalogue is reported by the toolkit as an error, which a
        // GUI would show as a blocking dialog; our own warning below suffices.
        wxLogNull quiet;
        loaded = translations->AddCatalog(kCatalogDomain, wxLANGUAGE_ENGLISH_US);
    }
    if (!loaded) {
        gLogger.log(LogLevels::Warn, "No %s catalogue for '%s'; the interface stays in English", kCatalogDomain,
                    lang.utf8_str().data());
        gCurrentLanguage = "en";
    }
    return gCurrentLanguage;
}

wxString currentLanguage()
{
    return gCurrentLanguage;
}

bool isCyrillicLanguage(const wxString& code)
{
    return code == "uk";
}
