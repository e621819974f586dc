// The settings file: written by us, but also by hand, by other versions and
// by a disk that filled up half-way.
#include <cstdint>

#include "core/app_config.h"
#include "core/settings_file.h"
#include "fuzz_support.h"

// libFuzzer calls this once before the first input, so the toolkit is set up a single time and not
// for each input.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::initToolkit();
    return 0;
}

namespace {

bool sameSettings(const AppConfig& a, const AppConfig& b)
{
    // Position and size count only when there is a geometry. The term before them has already
    // shown that both sides agree on having one, so asking only a is enough.
    return a.getTheme() == b.getTheme() && a.getSaturation() == b.getSaturation() && a.getBloom() == b.getBloom() &&
           a.getBoldBorders() == b.getBoldBorders() && a.getScanPeriod() == b.getScanPeriod() &&
           a.getHideToTray() == b.getHideToTray() && a.getOsNotifications() == b.getOsNotifications() &&
           a.getAlarmMode() == b.getAlarmMode() && a.getLanguage() == b.getLanguage() &&
           a.getAdapter() == b.getAdapter() && a.getSelectedHost() == b.getSelectedHost() &&
           a.hasWindowGeometry() == b.hasWindowGeometry() &&
           (!a.hasWindowGeometry() ||
            (a.getWindowPosition() == b.getWindowPosition() && a.getWindowSize() == b.getWindowSize())) &&
           a.getWindowMaximized() == b.getWindowMaximized();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const wxString path = wxString::FromUTF8(fuzzsupport::writeScratchFile("tallowbrook.conf", data, size));
    // An input of size 0 is held to the same rule: the file exists, is readable and gives zero
    // bytes.
    const SettingsFileContent content = readSettingsFile(path);
    if (!content.exists || !content.readable || content.bytes.size() != size)
        fuzzsupport::fail("a plain file not read whole");

    AppConfig first(path);
    first.load();
    if (first.getScanPeriod() < AppConfig::kMinScanPeriod || first.getScanPeriod() > AppConfig::kMaxScanPeriod)
        fuzzsupport::fail("a scan period outside its range");
    // Modes 0, 1 and 2 pass; a file that leads to -1 or 3 ends the run.
    if (first.getAlarmMode() < 0 || first.getAlarmMode() > 2)
        fuzzsupport::fail("an alarm mode outside its range");

    // What was read is written back and read again unchanged.
    if (!first.save())
        return 0;
    // A fresh object on the same path, so equal values must have come through the file and not
    // from memory.
    AppConfig second(path);
    second.load();
    if (!sameSettings(first, second))
        fuzzsupport::fail("settings changed by a save and a load");
    return 0;
}
