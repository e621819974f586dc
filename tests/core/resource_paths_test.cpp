#include "core/resource_paths.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The folder of this test binary, as the kernel reports it.
wxString binaryFolder()
{
    return wxString::FromUTF8(fs::canonical("/proc/self/exe").parent_path().string());
}

}  // namespace

TEST(ResourcePaths, RootIsTheFolderOfTheExecutable)
{
    const wxFileName root = resourceRoot();
    EXPECT_TRUE(root.GetFullName().empty());
    EXPECT_EQ(root.GetPath(), binaryFolder());
}

TEST(ResourcePaths, ComposedPathsNeedNoFiles)
{
    const wxString root = binaryFolder();
    const struct {
        wxFileName path;
        wxString expected;
    } cases[] = {
        {assetPath("sounds", "alarm.wav"), root + "/assets/sounds/alarm.wav"},
        {assetPath("fonts", "no-such-font.ttf"), root + "/assets/fonts/no-such-font.ttf"},
        {helpPath("index.html"), root + "/help/index.html"},
        {localePath(), root + "/locale/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.path.GetFullPath(), c.expected);
    EXPECT_TRUE(localePath().IsDir());
    EXPECT_FALSE(wxFileName(root + "/assets/fonts/no-such-font.ttf").FileExists());
}
