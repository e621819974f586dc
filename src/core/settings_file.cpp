#include "core/settings_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include <wx/convauto.h>
#include <wx/tokenzr.h>

namespace {

std::string systemError(const char* what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

bool startsWithByteOrderMark(const std::string& bytes)
{
    static const char* const kMarks[] = {"\xEF\xBB\xBF", "\xFF\xFE", "\xFE\xFF"};
    for (const char* mark : kMarks)
        if (bytes.compare(0, std::strlen(mark), mark) == 0)
            return true;
    return false;
}

// Whether every character has a UTF-8 form: a lone UTF-16 surrogate or a
// value beyond Unicode decodes (from UTF-16, UTF-32 and from the 4-byte
// sequences past U+10FFFF alike), but the toolkit asserts when it encodes one.
bool encodable(const wxString& text)
{
    for (const wxUniChar c : text) {
        const wxUint32 value = c.GetValue();
        if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return false;
    }
    return true;
}

bool decode(const std::string& bytes, wxString& text)
{
    if (bytes.empty())
        return true;
    if (startsWithByteOrderMark(bytes)) {
        wxConvAuto conv;
        const wxWCharBuffer wide = conv.cMB2WC(bytes.data(), bytes.size(), nullptr);
        if (!wide.data())
            return false;
        text = wxString(wide);
    } else {
        if (bytes.find('\0') != std::string::npos)
            return false;
        text = wxString::FromUTF8(bytes.data(), bytes.size());
        if (text.empty())
            return false;
    }
    if (!encodable(text)) {
        text.clear();
        return false;
    }
    return true;
}

// The group a header line opens, as the toolkit's parser names it: the text
// up to the first unescaped ']', escapes removed, "." kept, ".." climbing,
// empty components dropped, compared without case. Empty for the root group;
// nothing for a header without its ']', which opens no group.
std::optional<wxString> groupKey(const wxString& header)
{
    wxString raw;
    bool closed = false;
    for (std::size_t i = 1; i < header.length(); ++i) {
        if (header[i] == ']') {
            closed = true;
            break;
        }
        if (header[i] == '\\') {
            if (++i == header.length())
                break;
        }
        raw += header[i];
    }
    if (!closed)
        return std::nullopt;
    std::vector<wxString> parts;
    wxStringTokenizer components(raw, "/", wxTOKEN_STRTOK);
    while (components.HasMoreTokens()) {
        const wxString part = components.GetNextToken();
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else {
            parts.push_back(part);
        }
    }
    wxString key;
    for (const wxString& part : parts)
        key += "/" + part.Lower();
    return key;
}

// Drops the lines whose entry has no name ("=x") and gathers a group that
// is opened more than once under its first header: the toolkit's parser
// asserts on either. Counts every line it would complain about.
wxString withoutNamelessEntries(const wxString& text, int& unreadable)
{
    struct Block {
        wxString key;  // empty: the root group, never gathered
        std::vector<wxString> lines;
    };
    std::vector<Block> blocks(1);
    std::size_t current = 0;
    // The toolkit ends a line at CR LF, LF or a lone CR alike.
    wxString unified = text;
    unified.Replace("\r\n", "\n");
    unified.Replace("\r", "\n");
    wxStringTokenizer lines(unified, "\n", wxTOKEN_RET_EMPTY_ALL);
    while (lines.HasMoreTokens()) {
        const wxString line = lines.GetNextToken();
        wxString trimmed = line;
        trimmed.Trim(true).Trim(false);
        const bool blankOrComment = trimmed.empty() || trimmed[0] == ';' || trimmed[0] == '#';
        if (!blankOrComment) {
            if (trimmed[0] == '=') {
                ++unreadable;
                continue;
            }
            if (trimmed[0] == '[' ? trimmed.find(']') == wxString::npos : trimmed.find('=') == wxString::npos)
                ++unreadable;
            const std::optional<wxString> key = trimmed[0] == '[' ? groupKey(trimmed) : std::nullopt;
            if (key) {
                std::size_t found = blocks.size();
                for (std::size_t b = 1; !key->empty() && b < blocks.size(); ++b)
                    if (blocks[b].key == *key)
                        found = b;
                if (found < blocks.size()) {
                    current = found;
                    continue;  // its entries join the group's first header
                }
                blocks.push_back(Block{*key, {}});
                current = blocks.size() - 1;
            }
        }
        blocks[current].lines.push_back(line);
    }
    wxString kept;
    bool first = true;
    for (const Block& block : blocks)
        for (const wxString& line : block.lines) {
            if (!first)
                kept += '\n';
            kept += line;
            first = false;
        }
    return kept;
}

// The file a write at `path` must replace: the final target of a link.
std::string resolvedTarget(const std::string& path)
{
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return current;
        std::vector<char> buffer(PATH_MAX + 1);
        const ssize_t length = ::readlink(current.c_str(), buffer.data(), buffer.size() - 1);
        if (length <= 0)
            return current;
        std::string next(buffer.data(), static_cast<std::size_t>(length));
        if (next[0] != '/') {
            const std::size_t slash = current.rfind('/');
            next = (slash == std::string::npos ? std::string() : current.substr(0, slash + 1)) + next;
        }
        current = next;
    }
    return current;
}

}  // namespace

SettingsFileContent readSettingsFile(const wxString& path)
{
    SettingsFileContent content;
    const std::string name = path.utf8_string();
    struct stat st {};
    if (::stat(name.c_str(), &st) != 0) {
        content.exists = ::lstat(name.c_str(), &st) == 0;  // a dangling link
        content.readable = !content.exists;
        content.decodable = true;
        if (content.exists)
            content.failure = "a link to nothing";
        return content;
    }
    content.exists = true;
    if (!S_ISREG(st.st_mode)) {
        content.failure = "not a regular file";
        return content;
    }
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        content.failure = systemError("open");
        return content;
    }
    char chunk[8192];
    for (;;) {
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        if (got > 0) {
            content.bytes.append(chunk, static_cast<std::size_t>(got));
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            content.failure = systemError("read");
        break;
    }
    ::close(fd);
    content.readable = content.failure.empty();
    if (!content.readable)
        return content;
    wxString text;
    content.decodable = decode(content.bytes, text);
    if (content.decodable)
        content.text = withoutNamelessEntries(text, content.unreadableLines);
    return content;
}

bool writeSettingsFile(const wxString& path, const std::string& bytes, std::string& failure)
{
    const std::string target = resolvedTarget(path.utf8_string());
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : target.substr(0, slash);
    std::string temporary = folder + "/.tallowbrook.conf.XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        failure = systemError("create");
        return false;
    }
    struct stat st {};
    const mode_t mode = ::stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0644;
    bool ok = ::fchmod(fd, mode) == 0;
    std::size_t offset = 0;
    while (ok && offset < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + offset, bytes.size() - offset);
        if (written < 0 && errno == EINTR)
            continue;
        ok = written > 0;
        if (ok)
            offset += static_cast<std::size_t>(written);
    }
    if (!ok)
        failure = systemError("write");
    if (ok && ::fsync(fd) != 0) {
        failure = systemError("sync");
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        failure = systemError("close");
        ok = false;
    }
    if (ok && ::rename(temporary.c_str(), target.c_str()) != 0) {
        failure = systemError("rename");
        ok = false;
    }
    if (!ok)
        ::unlink(temporary.c_str());
    return ok;
}
