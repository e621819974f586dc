/*
 * Turns a text in a given font into the points of its outline without drawing it. Pango lays the
 * text out on a throwaway cairo context, cairo hands back the path, and textOutline flattens that
 * into moves, lines and curves, marking the points where a figure closes. The caller's points are
 * replaced only on success.
 */
#include "platform/gtk/text_outline.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <wx/font.h>
#include <wx/fontutil.h>

#include <cstddef>
#include <string>
#include <utility>

namespace platform {

namespace {

// Cairo and Pango objects released in reverse order of creation.
struct OutlineContext {
    cairo_surface_t* surface = nullptr;
    cairo_t* cr = nullptr;
    PangoLayout* layout = nullptr;
    PangoFontDescription* description = nullptr;
    cairo_path_t* path = nullptr;

    // Every early return in textOutline relies on this: each member is null until it is made, so
    // just what exists is released. The path, layout and context go before the things they were
    // made from.
    ~OutlineContext()
    {
        if (path)
            cairo_path_destroy(path);
        if (description)
            pango_font_description_free(description);
        if (layout)
            g_object_unref(layout);
        if (cr)
            cairo_destroy(cr);
        if (surface)
            cairo_surface_destroy(surface);
    }
};

} // namespace

bool textOutline(const wxFont& font, double pixelHeight, const wxString& text,
                 std::vector<TextOutlinePoint>& points)
{
    // Written as a negation so that a NaN height is refused as well.
    if (!font.IsOk() || text.empty() || !(pixelHeight > 0))
        return false;
    const wxNativeFontInfo* info = font.GetNativeFontInfo();
    if (!info || !info->description)
        return false;

    OutlineContext ctx;
    // The path is taken from the context, nothing is drawn: a 1x1 surface will do.
    ctx.surface = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    if (cairo_surface_status(ctx.surface) != CAIRO_STATUS_SUCCESS)
        return false;
    ctx.cr = cairo_create(ctx.surface);
    if (cairo_status(ctx.cr) != CAIRO_STATUS_SUCCESS)
        return false;
    ctx.layout = pango_cairo_create_layout(ctx.cr);
    if (!ctx.layout)
        return false;

    // A copy, because the size is changed next and the wxFont must keep its own description.
    ctx.description = pango_font_description_copy(info->description);
    // Absolute size is in device units, not points, so the screen's resolution does not enter: a
    // height of 12.5 becomes 12800 at Pango's scale of 1024.
    pango_font_description_set_absolute_size(ctx.description, pixelHeight * PANGO_SCALE);
    pango_layout_set_font_description(ctx.layout, ctx.description);
    const std::string utf8 = text.utf8_string();
    pango_layout_set_text(ctx.layout, utf8.data(), static_cast<int>(utf8.size()));

    // The layout's top-left corner goes to the current point, so the outline's coordinates count
    // from there, with y growing downwards.
    cairo_move_to(ctx.cr, 0, 0);
    pango_cairo_layout_path(ctx.cr, ctx.layout);
    ctx.path = cairo_copy_path(ctx.cr);
    if (!ctx.path || ctx.path->status != CAIRO_STATUS_SUCCESS)
        return false;

    std::vector<TextOutlinePoint> traced;
    // A header's length counts itself and its points: a line takes 2 elements, a curve 4.
    for (int i = 0; i < ctx.path->num_data; i += ctx.path->data[i].header.length) {
        const cairo_path_data_t& header = ctx.path->data[i];
        // A length below 1 would keep the loop in place for ever, and one past the end would read
        // beyond the array.
        if (header.header.length < 1 || i + header.header.length > ctx.path->num_data)
            break;
        auto add = [&](int offset, TextOutlinePoint::Kind kind) {
            const cairo_path_data_t& p = ctx.path->data[i + offset];
            traced.push_back(TextOutlinePoint{p.point.x, p.point.y, kind, false});
        };
        switch (header.header.type) {
        case CAIRO_PATH_MOVE_TO:
            if (header.header.length >= 2)
                add(1, TextOutlinePoint::Move);
            break;
        case CAIRO_PATH_LINE_TO:
            if (header.header.length >= 2)
                add(1, TextOutlinePoint::Line);
            break;
        case CAIRO_PATH_CURVE_TO:
            if (header.header.length >= 4) {
                // Two control points, then the end point; a reader of the outline must take Curve
                // points in threes.
                add(1, TextOutlinePoint::Curve);
                add(2, TextOutlinePoint::Curve);
                add(3, TextOutlinePoint::Curve);
            }
            break;
        case CAIRO_PATH_CLOSE_PATH:
            // A close has no point of its own, so the flag goes on the last point of the figure.
            if (!traced.empty())
                traced.back().closes = true;
            break;
        }
    }

    // Cairo starts a new figure after every close and leaves the current point
    // at the end of the line: a move that no line or curve follows draws
    // nothing and would only stretch the outline's bounding box.
    std::vector<TextOutlinePoint> outline;
    outline.reserve(traced.size());
    for (std::size_t i = 0; i < traced.size(); ++i) {
        const bool lastOrMoveNext = i + 1 == traced.size() || traced[i + 1].kind == TextOutlinePoint::Move;
        // In move, line, line, move, move, line the fourth point is dropped and the fifth kept; a
        // move at the very end goes too.
        if (traced[i].kind == TextOutlinePoint::Move && lastOrMoveNext)
            continue;
        outline.push_back(traced[i]);
    }
    // Text without any ink, such as spaces, ends here.
    if (outline.empty())
        return false;
    points = std::move(outline);
    return true;
}

} // namespace platform
