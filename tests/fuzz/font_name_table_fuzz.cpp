// A font file that the user (or a package) put where the program looks.
#include <cstdint>

#include "appearance/headline_fonts.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzzsupport::initToolkit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzzsupport::writeScratchFile("font.ttf", data, size);
    const wxString family = appearance::readFontFamilyName(wxString::FromUTF8(path));
    // The name comes out of the file's bytes; it can never be longer than they are.
    if (family.length() > size)
        fuzzsupport::fail("a family name longer than the file");
    return 0;
}
