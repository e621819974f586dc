/*
 * Computes derived colours for painters: blends, desaturated accents and the opacity of glow
 * layers. The functions keep no state. Factors pass through clampUnit first, so neither NaN nor a
 * value out of range can push a channel beyond 0 to 255.
 */
#include "appearance/colour_arithmetic.h"

#include <algorithm>

#include <wx/image.h>

#include "appearance/theme.h"
#include "appearance/theme_registry.h"

namespace appearance {
namespace {

double clampUnit(double t)
{
    // NaN counts as 0.
    if (!(t > 0.0))
        return 0.0;
    return t > 1.0 ? 1.0 : t;
}

unsigned char mixChannel(unsigned char a, unsigned char b, double t)
{
    // The difference may be negative: 200 towards 100 by 0.25 gives 175. The cast cuts the
    // fraction, so 10 towards 15 by 0.5 gives 12.
    const double value = a + (static_cast<double>(b) - a) * t;
    return static_cast<unsigned char>(static_cast<int>(value));
}

} // namespace

wxColour mix(const wxColour& a, const wxColour& b, double t)
{
    t = clampUnit(t);
    return wxColour(mixChannel(a.Red(), b.Red(), t), mixChannel(a.Green(), b.Green(), t),
                    mixChannel(a.Blue(), b.Blue(), t), wxALPHA_OPAQUE);
}

wxColour scaleSaturation(const wxColour& colour, double factor)
{
    factor = clampUnit(factor);
    wxImage::HSVValue hsv = wxImage::RGBtoHSV(wxImage::RGBValue(colour.Red(), colour.Green(), colour.Blue()));
    hsv.saturation *= factor;
    const wxImage::RGBValue rgb = wxImage::HSVtoRGB(hsv);
    return wxColour(rgb.red, rgb.green, rgb.blue, wxALPHA_OPAQUE);
}

int glowAlpha(const Theme* theme, int layer, int layers)
{
    if (layers < 1)
        return 0;
    // 64-bit so that no layer number can overflow the arithmetic.
    const long long base = (theme && theme->isDark()) ? 60 : 30;
    // Integer division: a dark theme with 3 layers has step 15 and alphas 45, 30 and 15. From 60
    // layers on the dark step is 0, and every layer gets 60.
    const long long step = base / (static_cast<long long>(layers) + 1);
    return static_cast<int>(std::clamp(base - static_cast<long long>(layer) * step, 0LL, 255LL));
}

std::size_t themeCount()
{
    return ThemeRegistry::kThemeCount;
}

} // namespace appearance
