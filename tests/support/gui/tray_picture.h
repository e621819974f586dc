#pragma once

// Which overall state a picture of the notification-area icon shows, as a
// tray draws it: each state's painted icon has colours the others lack (its
// dot or dashes), and a tray copies the icon's opaque pixels unchanged.

#include <set>
#include <tuple>

#include <wx/image.h>

#include "appearance/app_icon.h"

namespace testsupport {

namespace detail {

using Rgb = std::tuple<unsigned char, unsigned char, unsigned char>;

inline std::set<Rgb> opaqueColours(const wxImage& image)
{
    std::set<Rgb> colours;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            if (!image.HasAlpha() || image.GetAlpha(x, y) == 255)
                colours.insert({image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)});
    return colours;
}

} // namespace detail

// The TrayStatus whose icon painted at `size` the picture shows, -1 when it
// shows none of them or more than one.
inline int trayStatusShownIn(const wxImage& picture, int size)
{
    if (!picture.IsOk())
        return -1;
    const std::set<detail::Rgb> shown = detail::opaqueColours(picture);
    const int statuses[] = {ui::NoResults, ui::AllAnswering, ui::Outage};
    int found = -1;
    for (int status : statuses) {
        std::set<detail::Rgb> own = detail::opaqueColours(ui::paintAppIcon(size, status));
        for (int other : statuses)
            if (other != status)
                for (const detail::Rgb& colour : detail::opaqueColours(ui::paintAppIcon(size, other)))
                    own.erase(colour);
        bool seen = false;
        for (const detail::Rgb& colour : own)
            seen = seen || shown.count(colour) > 0;
        if (seen) {
            if (found != -1)
                return -1;
            found = status;
        }
    }
    return found;
}

} // namespace testsupport
