#pragma once

#include <atomic>
#include <cstdint>

#include <wx/gdicmn.h>
#include <wx/string.h>

// The user's settings, kept in an INI-style file. Every setter writes the
// whole file at once; keys this class does not know survive every save.
//
// All calls come from the GUI thread, except getScanPeriod(), which the
// scheduler thread may call at any time.
struct SettingsFileContent;

class AppConfig {
public:
    // The file "tallowbrook.conf" in the user's configuration folder
    // (~/.config on Linux).
    AppConfig();
    // The file at `path` (tests, portable set-ups).
    explicit AppConfig(const wxString& path);
    AppConfig(const AppConfig&) = delete;
    AppConfig& operator=(const AppConfig&) = delete;

    // Reads every key; missing or unreadable entries keep their defaults.
    // Always true.
    bool load();
    // Writes every key; false when the file could not be written.
    bool save();

    const wxString& getPath() const { return path; }

    int getTheme() const { return theme; }
    int getSaturation() const { return saturation; }
    bool getBloom() const { return bloom; }
    bool getBoldBorders() const { return boldBorders; }
    int getScanPeriod() const { return scanPeriod.load(std::memory_order_relaxed); }
    bool getHideToTray() const { return hideToTray; }
    bool getOsNotifications() const { return osNotifications; }
    int getAlarmMode() const { return alarmMode; }
    wxString getLanguage() const { return language; }
    wxString getAdapter() const { return adapter; }
    wxString getSelectedHost() const { return selectedHost; }
    wxPoint getWindowPosition() const { return windowPosition; }
    wxSize getWindowSize() const { return windowSize; }
    bool getWindowMaximized() const { return windowMaximized; }
    bool hasWindowGeometry() const { return windowGeometryValid; }

    void setTheme(int value);
    void setSaturation(int value);
    void setBloom(bool value);
    void setBoldBorders(bool value);
    // Clamped to 30..600 seconds.
    void setScanPeriod(int seconds);
    void setHideToTray(bool value);
    void setOsNotifications(bool value);
    void setAlarmMode(int value);
    // The three string setters write nothing when the value is unchanged.
    void setLanguage(const wxString& value);
    void setAdapter(const wxString& value);
    void setSelectedHost(const wxString& value);
    void setWindowGeometry(const wxPoint& position, const wxSize& size, bool maximized);

    static constexpr int kMinScanPeriod = 30;
    static constexpr int kMaxScanPeriod = 600;

private:
    void reportFileTrouble(const SettingsFileContent& content);

    wxString path;
    bool warnedAboutFile = false;  // one warning about a damaged file
    std::int32_t theme = 0;
    std::int32_t saturation = -1;  // -1 = never set
    bool bloom = true;
    bool boldBorders = true;
    std::atomic<std::int32_t> scanPeriod{60};
    bool hideToTray = false;
    bool osNotifications = true;
    std::int32_t alarmMode = 1;
    wxString language;
    wxString adapter;
    wxString selectedHost;
    wxPoint windowPosition{0, 0};
    wxSize windowSize{0, 0};
    bool windowMaximized = false;
    bool windowGeometryValid = false;
};
