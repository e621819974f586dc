/*
 * Loads the user's settings into memory and writes them back to an INI-style file. Both directions
 * go through readSettingsFile and parse, which turn the file into a wxFileConfig; load then takes
 * the values out with tolerant readers that clamp or fall back. save reads the file afresh, puts
 * the current values over its entries and writes the result in one go. The setters change a field
 * and call save. The path is fixed at construction, and load has to be called for stored values to
 * replace the defaults.
 */
#include "core/app_config.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>

#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/sstream.h>
#include <wx/stdpaths.h>
#include <wx/strconv.h>

#include "core/logger.h"
#include "core/settings_file.h"

namespace {

constexpr const char* kFileName = "tallowbrook.conf";

// The XDG layout has to be chosen before the folder is asked for: without it the toolkit answers
// with the home folder itself on Unix, not with the configuration folder below it.
wxString defaultPath()
{
    wxStandardPaths& paths = wxStandardPaths::Get();
#ifdef __UNIX__
    paths.SetFileLayout(wxStandardPaths::FileLayout_XDG);
#endif
    return paths.GetUserConfigDir() + wxFileName::GetPathSeparator() + kFileName;
}

// The entries of `text`, parsed by the toolkit with its complaints silenced:
// the text never holds what makes it assert, and we report odd lines
// ourselves.
std::unique_ptr<wxFileConfig> parse(const wxString& text)
{
    wxLogNull quiet;
    wxStringInputStream stream(text);
    // The constructor reads the stream to its end, so the returned object may outlive the local
    // stream.
    auto config = std::make_unique<wxFileConfig>(stream, wxConvUTF8);
    // Stored host and adapter names are read back exactly as written.
    config->SetExpandEnvVars(false);
    return config;
}

// Turns the entries back into UTF-8 bytes in memory, so that writeSettingsFile can write the file
// as a whole. `bytes` is left untouched on failure.
bool serialise(wxFileConfig& config, std::string& bytes)
{
    wxLogNull quiet;
    wxString text;
    wxStringOutputStream stream(&text, wxConvUTF8);
    if (!config.Save(stream, wxConvUTF8))
        return false;
    bytes = text.utf8_string();
    return true;
}

// Tells a number too long for 64 bits from text that is no number. One leading sign is allowed,
// but not alone: "-12" passes, "-" and "1.5" do not.
bool allDigits(const wxString& text)
{
    std::size_t i = text.length() > 0 && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    if (i == text.length())
        return false;
    for (; i < text.length(); ++i)
        if (text[i] < '0' || text[i] > '9')
            return false;
    return true;
}

// Numbers are read as text and parsed wide, so a value outside the range of
// an int is clamped instead of wrapping and no toolkit check fires on it.
std::optional<long long> readWide(const wxFileConfig& config, const char* key)
{
    // Gives no value for a missing key, an empty entry or text such as "12px", and the caller then
    // uses its default. "99999999999" comes back as it is, for the caller to clamp; a number of 20
    // nines does not fit 64 bits and comes back as the largest long long.
    wxString text;
    if (!config.Read(key, &text))
        return std::nullopt;
    text.Trim(true).Trim(false);
    long long value = 0;
    if (text.empty())
        return std::nullopt;
    if (!text.ToLongLong(&value)) {
        // Beyond 64 bits: as far as a number can go in its direction.
        if (!allDigits(text))
            return std::nullopt;
        value = text[0] == '-' ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
    }
    return value;
}

// Both bounds must fit 32 bits themselves, as the cast relies on the clamped value doing so.
std::int32_t clampTo(long long value, long long low, long long high)
{
    return static_cast<std::int32_t>(std::clamp(value, low, high));
}

constexpr long long kIntMin = std::numeric_limits<std::int32_t>::min();
constexpr long long kIntMax = std::numeric_limits<std::int32_t>::max();

std::int32_t readInt(const wxFileConfig& config, const char* key, std::int32_t fallback)
{
    const auto value = readWide(config, key);
    return value ? clampTo(*value, kIntMin, kIntMax) : fallback;
}

bool readBool(const wxFileConfig& config, const char* key, bool fallback)
{
    // The toolkit stores a bool as 1 or 0, which is why it is read as a number. Other non-zero
    // numbers count as true; a word such as "yes" gives the fallback.
    const auto value = readWide(config, key);
    return value ? *value != 0 : fallback;
}

wxString readText(const wxFileConfig& config, const char* key)
{
    wxString text;
    config.Read(key, &text, wxString());
    return text;
}

}  // namespace

AppConfig::AppConfig() : path(defaultPath()) {}

AppConfig::AppConfig(const wxString& path_) : path(path_)
{
    // The configuration class would place a relative name under the home
    // folder; keep one meaning for it everywhere.
    wxFileName file(path);
    // A relative name is resolved against the current working folder at this moment, so a later
    // change of that folder does not move the file.
    if (file.IsOk() && file.MakeAbsolute())
        path = file.GetFullPath();
}

void AppConfig::reportFileTrouble(const SettingsFileContent& content)
{
    // load and save both report here, and save runs after each changed setting; without the flag a
    // damaged file would be reported again each time.
    if (warnedAboutFile)
        return;
    const std::string name = path.utf8_string();
    if (content.exists && !content.readable)
        gLogger.log(LogLevels::Warn, "Settings file %s cannot be read (%s): the defaults are used and it is not "
                    "written", name.c_str(), content.failure.c_str());
    else if (!content.decodable)
        gLogger.log(LogLevels::Warn, "Settings file %s is not UTF-8 text: the defaults are used, and the next save "
                    "keeps it as %s.bad", name.c_str(), name.c_str());
    else if (content.unreadableLines > 0)
        gLogger.log(LogLevels::Warn, "Settings file %s: %d line(s) could not be read and are left out", name.c_str(),
                    content.unreadableLines);
    else
        return;
    // Reached only after a warning was logged. A file read without trouble returns above, so a
    // problem that turns up later is still reported.
    warnedAboutFile = true;
}

bool AppConfig::load()
{
    const SettingsFileContent content = readSettingsFile(path);
    reportFileTrouble(content);
    const std::unique_ptr<wxFileConfig> config = parse(content.text);

    // The fields are set directly and not through the setters, which would write the file while it
    // is being loaded.
    theme = readInt(*config, "/General/Theme", 0);
    saturation = readInt(*config, "/General/Saturation", -1);
    bloom = readBool(*config, "/General/Bloom", true);
    boldBorders = readBool(*config, "/General/BoldBorders", true);
    // A stored 10 becomes 30, 5000 becomes 600, and a missing entry gives 60. Relaxed order is
    // enough because the scheduler thread reads this number on its own and no other data is
    // published with it.
    scanPeriod.store(clampTo(readWide(*config, "/General/ScanPeriod").value_or(60), kMinScanPeriod, kMaxScanPeriod),
                     std::memory_order_relaxed);
    hideToTray = readBool(*config, "/General/HideToTray", false);
    osNotifications = readBool(*config, "/General/OsNotifications", true);
    alarmMode = clampTo(readWide(*config, "/General/AlarmMode").value_or(1), 0, 2);
    language = readText(*config, "/General/Language");
    adapter = readText(*config, "/General/Adapter");
    selectedHost = readText(*config, "/General/SelectedHost");

    const auto x = readWide(*config, "/Window/X");
    const auto y = readWide(*config, "/Window/Y");
    const auto width = readWide(*config, "/Window/Width");
    const auto height = readWide(*config, "/Window/Height");
    // The geometry counts only as a whole: all four entries must be numbers and both sizes
    // positive. A position may be negative, as on a screen to the left of the main one.
    windowGeometryValid = x && y && width && height && *width > 0 && *height > 0;
    if (windowGeometryValid) {
        windowPosition = wxPoint(clampTo(*x, kIntMin, kIntMax), clampTo(*y, kIntMin, kIntMax));
        windowSize = wxSize(clampTo(*width, 1, kIntMax), clampTo(*height, 1, kIntMax));
    }
    windowMaximized = readBool(*config, "/Window/Maximized", false);
    return true;
}

bool AppConfig::save()
{
    // The toolkit does not create a missing folder itself.
    const wxFileName file(path);
    const wxString folder = file.GetPath();
    if (!folder.empty() && !wxFileName::DirExists(folder) &&
        !wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL))
        return false;

    // Read again: keys that another program added since our load survive.
    const SettingsFileContent content = readSettingsFile(path);
    reportFileTrouble(content);
    if (content.exists && !content.readable)
        return false;  // what cannot be read must not be overwritten
    std::string failure;
    // The new file is built from the decoded text, so the original bytes are put aside first. If
    // that copy fails, the file stays as it is.
    if (!content.decodable && !writeSettingsFile(path + ".bad", content.bytes, failure)) {
        gLogger.log(LogLevels::Warn, "Settings file %s.bad could not be written (%s); the settings are not saved",
                    path.utf8_string().c_str(), failure.c_str());
        return false;
    }
    std::unique_ptr<wxFileConfig> config = parse(content.text);
    // `&=` does not short-circuit, so each entry is attempted; a single failure is enough to stop
    // before the file is touched.
    bool ok = true;
    ok &= config->Write("/General/Theme", static_cast<long>(theme));
    // A saturation that was never set is not written, so the next load finds no such entry and
    // yields -1 again, not a made-up level.
    if (saturation >= 0)
        ok &= config->Write("/General/Saturation", static_cast<long>(saturation));
    ok &= config->Write("/General/Bloom", bloom);
    ok &= config->Write("/General/BoldBorders", boldBorders);
    ok &= config->Write("/General/ScanPeriod", static_cast<long>(getScanPeriod()));
    ok &= config->Write("/General/HideToTray", hideToTray);
    ok &= config->Write("/General/OsNotifications", osNotifications);
    ok &= config->Write("/General/AlarmMode", static_cast<long>(alarmMode));
    ok &= config->Write("/General/Language", language);
    ok &= config->Write("/General/Adapter", adapter);
    ok &= config->Write("/General/SelectedHost", selectedHost);
    if (windowGeometryValid) {
        ok &= config->Write("/Window/X", static_cast<long>(windowPosition.x));
        ok &= config->Write("/Window/Y", static_cast<long>(windowPosition.y));
        ok &= config->Write("/Window/Width", static_cast<long>(windowSize.GetWidth()));
        ok &= config->Write("/Window/Height", static_cast<long>(windowSize.GetHeight()));
        ok &= config->Write("/Window/Maximized", windowMaximized);
    }
    // Up to here the entries changed in memory only. The file is replaced once all of them were
    // accepted and turned into bytes.
    std::string bytes;
    if (!ok || !serialise(*config, bytes))
        return false;
    if (!writeSettingsFile(path, bytes, failure)) {
        gLogger.log(LogLevels::Warn, "Settings file %s could not be written: %s", path.utf8_string().c_str(),
                    failure.c_str());
        return false;
    }
    return true;
}

void AppConfig::setTheme(int value)
{
    // The other setters follow this pattern: an unchanged value costs no file access, and a new
    // one is stored before save, which writes from the fields. The result of save is not passed
    // on, so the new value holds in memory even when the write failed.
    if (theme == value)
        return;
    theme = value;
    save();
}

void AppConfig::setSaturation(int value)
{
    if (saturation == value)
        return;
    saturation = value;
    save();
}

void AppConfig::setBloom(bool value)
{
    if (bloom == value)
        return;
    bloom = value;
    save();
}

void AppConfig::setBoldBorders(bool value)
{
    if (boldBorders == value)
        return;
    boldBorders = value;
    save();
}

void AppConfig::setScanPeriod(int seconds)
{
    // Clamped before the comparison: asking for 5 while the period is already 30 changes nothing
    // and writes nothing.
    const int clamped = std::clamp(seconds, kMinScanPeriod, kMaxScanPeriod);
    if (clamped == getScanPeriod())
        return;
    scanPeriod.store(clamped, std::memory_order_relaxed);
    save();
}

void AppConfig::setHideToTray(bool value)
{
    if (hideToTray == value)
        return;
    hideToTray = value;
    save();
}

void AppConfig::setOsNotifications(bool value)
{
    if (osNotifications == value)
        return;
    osNotifications = value;
    save();
}

void AppConfig::setAlarmMode(int value)
{
    if (alarmMode == value)
        return;
    alarmMode = value;
    save();
}

void AppConfig::setLanguage(const wxString& value)
{
    if (value == language)
        return;
    language = value;
    save();
}

void AppConfig::setAdapter(const wxString& value)
{
    if (value == adapter)
        return;
    adapter = value;
    save();
}

void AppConfig::setSelectedHost(const wxString& value)
{
    if (value == selectedHost)
        return;
    selectedHost = value;
    save();
}

void AppConfig::setWindowGeometry(const wxPoint& position, const wxSize& size, bool maximized)
{
    windowPosition = position;
    windowSize = size;
    windowMaximized = maximized;
    // Must be set before save, which leaves the window entries out while the flag is false. There
    // is no comparison with the old values here, so each call writes the file.
    windowGeometryValid = true;
    save();
}
