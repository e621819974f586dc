#include <gtest/gtest.h>
#include <wx/string.h>

TEST(Toolchain, Utf8RoundTrip)
{
    const wxString text = wxString::FromUTF8("Zażółć");
    EXPECT_EQ(text.utf8_string(), "Zażółć");
}
