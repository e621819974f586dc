#pragma once

class wxColour;
class wxGraphicsContext;

namespace platform {

// Paints `colour` through an 8-bit opacity mask (width x height bytes, row by
// row) whose top-left corner lies at (x, y) in the context's logical units,
// `scale` mask pixels per unit, under the context's current transform.
// Returns false, painting nothing, when the context is not one this can draw
// on natively; the caller then composites the mask some other way.
bool paintAlphaMask(wxGraphicsContext& gc, const unsigned char* alpha, int width, int height, double x, double y,
                    double scale, const wxColour& colour);

} // namespace platform
