#include "core/host_exchange.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <vector>

#include <nlohmann/json.hpp>
#include <wx/intl.h>
#include <wx/string.h>

#include "core/database_manager.h"
#include "core/logger.h"
#include "core/utf8_text.h"

namespace {

constexpr const char* kApplicationName = "Tallowbrook";
constexpr std::int64_t kFormatVersion = 1;
// Deeper than any file we write; refused before anything walks it.
constexpr int kMaxNesting = 64;

std::string translated(const wxString& text)
{
    return text.utf8_string();
}

// "2025-03-01T13:05:09Z": the current time in UTC to the second.
std::string utcTimestamp()
{
    const std::time_t now = std::time(nullptr);
    std::tm parts{};
    if (!gmtime_r(&now, &parts))
        return "1970-01-01T00:00:00Z";
    char text[32];
    const std::size_t length = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return std::string(text, length);
}

enum class WriteFailure { None, Open, Write };

bool writeAll(int fd, const std::string& text)
{
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    return true;
}

// Opens a new, not yet existing file beside `path`; -1 when none can be made.
int openTemporaryBeside(const std::string& path, std::string& temporaryPath)
{
    static std::atomic<unsigned> counter{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporaryPath = path + ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++counter);
        const int fd = ::open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0)
            return fd;
        if (errno != EEXIST && errno != EINTR)
            break;
    }
    temporaryPath.clear();
    return -1;
}

// Puts `text` at `path` whole or not at all: a temporary file beside it is
// written, synced to disk and renamed over it. A failure removes the
// temporary file and leaves `path` as it was.
WriteFailure replaceFile(const std::string& path, const std::string& text)
{
    std::string temporaryPath;
    const int fd = openTemporaryBeside(path, temporaryPath);
    if (fd < 0)
        return WriteFailure::Open;

    bool ok = writeAll(fd, text);
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && std::rename(temporaryPath.c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temporaryPath.c_str());
        return WriteFailure::Write;
    }
    return WriteFailure::None;
}

// True for a "formatVersion" this build can read: absent, or a whole number
// not above ours. Anything else (a fraction, a text, a number outside the
// integer range) counts as written by a newer version.
bool formatVersionSupported(const nlohmann::json& document)
{
    const auto it = document.find("formatVersion");
    if (it == document.end())
        return true;
    if (it->is_number_float()) {
        // JSON does not tell 1 from 1.0: a whole number written with a zero
        // fraction is that number.
        const double version = it->get<double>();
        return std::isfinite(version) && version == std::floor(version) &&
               version >= static_cast<double>(std::numeric_limits<int>::min()) && version <= kFormatVersion;
    }
    if (it->is_number_unsigned())
        return it->get<std::uint64_t>() <= static_cast<std::uint64_t>(kFormatVersion);
    if (it->is_number_integer()) {
        const std::int64_t version = it->get<std::int64_t>();
        return version >= std::numeric_limits<int>::min() && version <= kFormatVersion;
    }
    return false;
}

bool writtenByUs(const nlohmann::json& document)
{
    if (!document.is_object())
        return false;
    const auto it = document.find("application");
    return it != document.end() && it->is_string() && it->get_ref<const std::string&>() == kApplicationName;
}

// How deep values nest below `root`, walked without recursion so that a
// hostile file cannot exhaust the stack; stops counting past `limit`.
int nestingDepth(const nlohmann::json& root, int limit)
{
    struct Level {
        const nlohmann::json* value;
        int depth;
    };
    std::vector<Level> pending{{&root, 0}};
    int deepest = 0;
    while (!pending.empty()) {
        const Level level = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, level.depth);
        if (deepest > limit)
            return deepest;
        if (level.value->is_structured())
            for (const nlohmann::json& child : *level.value)
                pending.push_back({&child, level.depth + 1});
    }
    return deepest;
}

// The array stored under `key`, or an empty one when the key is missing;
// another JSON type raises the library's type error. Read in place, never
// copied.
const nlohmann::json& listMember(const nlohmann::json& document, const char* key)
{
    static const nlohmann::json empty = nlohmann::json::array();
    const auto it = document.find(key);
    if (it == document.end())
        return empty;
    if (!it->is_array())
        (void)it->get<std::vector<nlohmann::json>>();  // throws the type error for this value
    return *it;
}

// Puts the "services" and "targets" lists into `document`.
void putLists(nlohmann::json& document, const std::vector<Service>& services, const std::vector<Target>& targets)
{
    nlohmann::json serviceList = nlohmann::json::array();
    for (const Service& service : services)
        serviceList.push_back(service.toJson());
    document["services"] = std::move(serviceList);
    nlohmann::json targetList = nlohmann::json::array();
    for (const Target& target : targets)
        targetList.push_back(target.toJson());
    document["targets"] = std::move(targetList);
}

// Appends one Service or Target read from each element of `elements`.
template <typename Item, typename Elements>
void appendFromJson(const Elements& elements, std::vector<Item>& items)
{
    for (const nlohmann::json& element : elements) {
        Item item;
        item.fromJson(element);
        items.push_back(std::move(item));
    }
}

}  // namespace

bool exportHostsAndServices(const std::string& path, DatabaseManager& database, std::string& error)
{
    const std::vector<Service> services = database.loadServices();
    const std::vector<Target> targets = database.loadTargets();

    std::string text;
    try {
        nlohmann::json document = nlohmann::json::object();
        document["application"] = kApplicationName;
        document["formatVersion"] = kFormatVersion;
        document["exportedAt"] = utcTimestamp();
        putLists(document, services, targets);

        try {
            text = document.dump(2, ' ', false, nlohmann::json::error_handler_t::strict);
        } catch (const nlohmann::json::type_error&) {
            // Stored text that is not valid UTF-8 (written by another
            // program) is exported with U+FFFD in place of the bad bytes:
            // one such row must not stop the whole export.
            gLogger.log(LogLevels::Warn, "export to %s: text that is not valid UTF-8 was written with replacement "
                        "characters", path.c_str());
            text = document.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
        }
        text += '\n';
    } catch (const std::exception& e) {
        gLogger.log(LogLevels::Error, "export to %s failed: %s", path.c_str(), e.what());
        error = translated(_("the file could not be written"));
        return false;
    }

    switch (replaceFile(path, text)) {
    case WriteFailure::Open:
        error = translated(_("the file could not be opened for writing"));
        return false;
    case WriteFailure::Write:
        error = translated(_("the file could not be written"));
        return false;
    case WriteFailure::None:
        break;
    }

    gLogger.log(LogLevels::Info, "exported %zu services and %zu hosts to %s", services.size(), targets.size(),
                path.c_str());
    return true;
}

bool importHostsAndServices(const std::string& path, DatabaseManager& database, std::string& error)
{
    std::ifstream stream(path, std::ios::in | std::ios::binary);
    if (!stream.is_open()) {
        error = translated(_("the file could not be opened"));
        return false;
    }

    nlohmann::json document;
    try {
        // One value; whatever follows it is not read.
        stream >> document;
    } catch (const nlohmann::json::exception& e) {
        // The parser quotes the bytes it stopped at, which need not be UTF-8.
        error = translated(_("the file is not valid JSON: ")) + validUtf8(e.what());
        return false;
    }

    if (nestingDepth(document, kMaxNesting) > kMaxNesting) {
        error = translated(wxString::Format(_("the file nests its values deeper than %d levels"), kMaxNesting));
        return false;
    }
    if (!writtenByUs(document)) {
        error = translated(_("the file was not written by Tallowbrook"));
        return false;
    }
    if (!formatVersionSupported(document)) {
        error = translated(_("the file was written by a newer version of Tallowbrook"));
        return false;
    }

    std::vector<Service> services;
    std::vector<Target> targets;
    try {
        appendFromJson(listMember(document, "services"), services);
        appendFromJson(listMember(document, "targets"), targets);
    } catch (const std::exception& e) {
        error = translated(_("the file is damaged: ")) + validUtf8(e.what());
        return false;
    }

    if (services.empty() && targets.empty()) {
        error = translated(_("the file holds no hosts and no services"));
        return false;
    }

    // One transaction: a failure anywhere leaves the previous hosts and
    // services in place.
    if (!database.replaceTargetsAndServices(services, targets)) {
        error = translated(_("the existing hosts could not be cleared: ")) + validUtf8(database.lastError());
        return false;
    }

    gLogger.log(LogLevels::Info, "imported %zu services and %zu hosts from %s", services.size(), targets.size(),
                path.c_str());
    return true;
}

void saveConfigurationFile(const std::string& path, const std::vector<Service>& services,
                           const std::vector<Target>& targets)
{
    std::string text;
    try {
        nlohmann::json document = nlohmann::json::object();
        document["version"] = 1;
        putLists(document, services, targets);
        text = document.dump(2);
    } catch (const nlohmann::json::exception&) {
        // Built before the file is opened, so a failure here keeps the old file.
        throw std::runtime_error("Write error while saving: " + path);
    }

    std::ofstream stream(path, std::ios::out | std::ios::trunc);
    if (!stream.is_open())
        throw std::runtime_error("Cannot open file for writing: " + path);
    stream << text;
    stream.flush();
    if (!stream.good())
        throw std::runtime_error("Write error while saving: " + path);
}

ConfigurationData loadConfigurationFile(const std::string& path)
{
    std::ifstream stream(path);
    if (!stream.is_open())
        throw std::runtime_error("Cannot open file: " + path);

    nlohmann::json document;
    try {
        document = nlohmann::json::parse(stream, nullptr, true, false);
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error("JSON parse error: " + validUtf8(e.what()));
    }

    bool versionOne = false;
    if (document.is_object()) {
        const auto version = document.find("version");
        if (version != document.end()) {
            if (version->is_number_unsigned())
                versionOne = version->get<std::uint64_t>() == 1;
            else if (version->is_number_integer())
                versionOne = version->get<std::int64_t>() == 1;
        }
    }
    if (!versionOne)
        throw std::runtime_error("Unsupported or missing version field in configuration file.");

    ConfigurationData data;
    const auto services = document.find("services");
    if (services != document.end() && services->is_array())
        appendFromJson(*services, data.services);
    const auto targets = document.find("targets");
    if (targets != document.end() && targets->is_array())
        appendFromJson(*targets, data.targets);
    return data;
}
