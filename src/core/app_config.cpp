#include "core/app_config.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>

#include <wx/convauto.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/fileconf.h>
#include <wx/stdpaths.h>
#include <wx/strconv.h>

namespace {

constexpr const char* kAppName = "Tallowbrook";
constexpr const char* kFileName = "tallowbrook.conf";

wxString defaultPath()
{
    wxStandardPaths& paths = wxStandardPaths::Get();
#ifdef __UNIX__
    paths.SetFileLayout(wxStandardPaths::FileLayout_XDG);
#endif
    return paths.GetUserConfigDir() + wxFileName::GetPathSeparator() + kFileName;
}

// Reads like wxConvAuto (a byte-order mark is detected, otherwise UTF-8) but
// always writes UTF-8. wxConvAuto alone writes back in the encoding it
// detected, without the mark: a file saved as UTF-16 by an editor would come
// back unreadable after the first save, and every setting would be lost.
class ReadAutoWriteUtf8 : public wxMBConv {
public:
    size_t ToWChar(wchar_t* dst, size_t dstLen, const char* src, size_t srcLen = wxNO_LEN) const override
    {
        return reader.ToWChar(dst, dstLen, src, srcLen);
    }
    size_t FromWChar(char* dst, size_t dstLen, const wchar_t* src, size_t srcLen = wxNO_LEN) const override
    {
        return wxConvUTF8.FromWChar(dst, dstLen, src, srcLen);
    }
    size_t GetMBNulLen() const override { return 1; }
    wxMBConv* Clone() const override { return new ReadAutoWriteUtf8; }

private:
    wxConvAuto reader;
};

std::unique_ptr<wxFileConfig> openFile(const wxString& path)
{
    auto config = std::make_unique<wxFileConfig>(kAppName, kAppName, path, wxString(),
                                                 wxCONFIG_USE_LOCAL_FILE | wxCONFIG_USE_GLOBAL_FILE,
                                                 ReadAutoWriteUtf8());
    // Stored host and adapter names are read back exactly as written.
    config->SetExpandEnvVars(false);
    // Only save() writes, and it flushes itself; no second write on release.
    config->DisableAutoSave();
    return config;
}

// Numbers are read as text and parsed wide, so a value outside the range of
// an int is clamped instead of wrapping and no toolkit check fires on it.
std::optional<long long> readWide(const wxFileConfig& config, const char* key)
{
    wxString text;
    if (!config.Read(key, &text))
        return std::nullopt;
    text.Trim(true).Trim(false);
    long long value = 0;
    if (text.empty() || !text.ToLongLong(&value))
        return std::nullopt;
    return value;
}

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
    if (file.IsOk() && file.MakeAbsolute())
        path = file.GetFullPath();
}

bool AppConfig::load()
{
    const std::unique_ptr<wxFileConfig> config = openFile(path);

    theme = readInt(*config, "/General/Theme", 0);
    saturation = readInt(*config, "/General/Saturation", -1);
    bloom = readBool(*config, "/General/Bloom", true);
    boldBorders = readBool(*config, "/General/BoldBorders", true);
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

    std::unique_ptr<wxFileConfig> config = openFile(path);
    bool ok = true;
    ok &= config->Write("/General/Theme", static_cast<long>(theme));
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
    ok &= config->Flush();
    return ok;
}

void AppConfig::setTheme(int value)
{
    theme = value;
    save();
}

void AppConfig::setSaturation(int value)
{
    saturation = value;
    save();
}

void AppConfig::setBloom(bool value)
{
    bloom = value;
    save();
}

void AppConfig::setBoldBorders(bool value)
{
    boldBorders = value;
    save();
}

void AppConfig::setScanPeriod(int seconds)
{
    scanPeriod.store(std::clamp(seconds, kMinScanPeriod, kMaxScanPeriod), std::memory_order_relaxed);
    save();
}

void AppConfig::setHideToTray(bool value)
{
    hideToTray = value;
    save();
}

void AppConfig::setOsNotifications(bool value)
{
    osNotifications = value;
    save();
}

void AppConfig::setAlarmMode(int value)
{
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
    windowGeometryValid = true;
    save();
}
