// Per-interface facts and counters from sysfs.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <limits>
#include <system_error>

#include "platform/network_files.h"
#include "platform/text_fields.h"

namespace {

constexpr std::uint64_t kBitsPerMegabit = 1'000'000;
// Larger files are not what we expect to find in sysfs or /etc.
constexpr std::size_t kSmallFileLimit = 1 << 20;

bool pathExists(const std::filesystem::path& path)
{
    std::error_code ignored;
    return std::filesystem::exists(path, ignored);
}

}  // namespace

std::optional<std::string> readSmallFile(const std::filesystem::path& path)
{
    // Plain reads: a sysfs attribute that has no value (the speed of a
    // down link) fails the read, not the open.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::string text;
    char buffer[4096];
    bool failed = false;
    while (true) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 || text.size() + static_cast<std::size_t>(got) > kSmallFileLimit) {
            failed = true;
            break;
        }
        if (got == 0)
            break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    if (failed)
        return std::nullopt;
    return text;
}

std::optional<std::uint64_t> parseUnsigned(std::string_view text)
{
    text = trimBlanks(text);
    std::uint64_t value = 0;
    const auto* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value, 10);
    if (text.empty() || ec != std::errc() || ptr != end)
        return std::nullopt;
    return value;
}

std::optional<std::filesystem::path> interfaceFolder(const std::filesystem::path& root,
                                                     const std::string& name)
{
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos)
        return std::nullopt;
    return root / "sys/class/net" / name;
}

std::uint64_t readLinkSpeed(const std::filesystem::path& root, const std::string& name)
{
    auto folder = interfaceFolder(root, name);
    if (!folder)
        return 0;
    // A down link, or a driver that does not know, reads as -1 or fails.
    auto text = readSmallFile(*folder / "speed");
    auto megabits = text ? parseUnsigned(*text) : std::nullopt;
    if (!megabits || *megabits == 0 ||
        *megabits > std::numeric_limits<std::uint64_t>::max() / kBitsPerMegabit)
        return 0;
    return *megabits * kBitsPerMegabit;
}

std::string readDriverName(const std::filesystem::path& root, const std::string& name)
{
    auto folder = interfaceFolder(root, name);
    if (!folder)
        return {};
    std::error_code error;
    auto target = std::filesystem::read_symlink(*folder / "device" / "driver", error);
    if (error)
        return {};
    return target.filename().string();
}

InterfaceKind readInterfaceKind(const std::filesystem::path& root, const std::string& name)
{
    auto folder = interfaceFolder(root, name);
    if (!folder)
        return InterfaceKind::Virtual;
    if (!pathExists(*folder / "device"))
        return InterfaceKind::Virtual;
    if (pathExists(*folder / "wireless") || pathExists(*folder / "phy80211"))
        return InterfaceKind::Wireless;
    return InterfaceKind::Ethernet;
}
