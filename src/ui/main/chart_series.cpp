/*
 * Provides one separator string, built on first use, and a repeating cycle of three colour kinds.
 */
#include "ui/main/chart_series.h"

#include <array>

const wxString& titleSeparator()
{
    static const wxString separator = wxString::FromUTF8(" \xE2\x80\xA2 ");
    return separator;
}

int cardColourKind(std::size_t i)
{
    static constexpr std::array<int, 3> kKinds{2, 0, 1};
    return kKinds[i % kKinds.size()];
}
