#pragma once

// A shape a form paints over its client area (a balloon hint: a box with round corners and a
// pointer), and the cut a control takes so that the shape shows where it lies over the
// control while the rest of the control stays drawn.

#include <vector>

#include "platform/vcl/tcontrol.h"

struct TPaintedShape {
    TRect box;                   // the client area's coordinates
    int corner = 0;              // the corners' ellipse, as RoundRect takes it
    std::vector<TPoint> pointer; // a polygon; empty for none
};

// Leaves the part of the control that the shape, with its outline, covers undrawn, so what
// the form paints there shows through. False, and nothing changed, when the shape covers the
// whole control (hiding it shows the same) or none of it.
bool cut_shape_out(TControl* control, const TPaintedShape& shape);
// The control drawn whole again.
void clear_shape_cut(TControl* control);
// Whether the control has a cut.
bool has_shape_cut(const TControl* control);
