#pragma once

// Shared set-up of the fuzz targets: the toolkit's base library initialised
// once, its assertions turned into crashes (odd input must never reach one),
// and a scratch file for the readers that take a path.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <wx/init.h>
#include <wx/log.h>

namespace fuzzsupport {

inline void abortOnToolkitAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                                 const wxString& msg)
{
    std::fprintf(stderr, "toolkit assertion at %s:%d in %s: %s %s\n", static_cast<const char*>(file.utf8_str()),
                 line, static_cast<const char*>(func.utf8_str()), static_cast<const char*>(cond.utf8_str()),
                 static_cast<const char*>(msg.utf8_str()));
    std::abort();
}

inline void initToolkit()
{
    static wxInitializer* initializer = [] {
        auto* created = new wxInitializer;
        if (!created->IsOk()) {
            std::fprintf(stderr, "the toolkit's base library could not be initialised\n");
            std::abort();
        }
        wxSetAssertHandler(abortOnToolkitAssert);
        // Error boxes would only be printed; the targets judge results themselves.
        wxLog::EnableLogging(false);
        return created;
    }();
    (void)initializer;
}

// A private folder for this process, removed by the system's tmp cleaning.
inline const std::string& scratchFolder()
{
    static const std::string folder = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/tb-fuzz-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        return pattern;
    }();
    return folder;
}

// Writes the input to `name` in the scratch folder and returns its path.
inline std::string writeScratchFile(const std::string& name, const std::uint8_t* data, std::size_t size)
{
    const std::string path = scratchFolder() + "/" + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        std::abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size)
        std::abort();
    std::fclose(file);
    return path;
}

[[noreturn]] inline void fail(const char* what)
{
    std::fprintf(stderr, "fuzz property broken: %s\n", what);
    std::abort();
}

}  // namespace fuzzsupport
