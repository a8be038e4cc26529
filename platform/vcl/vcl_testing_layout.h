#pragma once

// A check of a form as the user sees it: every visible control whose text does not fit it in
// the font it really gets, that overlaps or touches a sibling, that ends within the layout gap
// of its form's edge, buttons of one row in two sizes, and bands of the form with nothing in
// them. Each finding names the form, the state it was opened in and the control, so a
// failing run says where to look; a screenshot of the state goes beside the findings.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/vcl/tform.h"

// A shape the form draws over its client area (a balloon hint): a box with round corners and
// a pointer, in the client area's coordinates. What it does not reach stays in view and looks
// as it would without it; what it covers the form may hide.
struct TDrawnShape {
    TRect box;
    int corner = 0;              // the corners' ellipse, as RoundRect takes it
    std::vector<TPoint> pointer; // a polygon; empty for none
    String text_control;         // the control that shows the shape's text
    std::vector<String> hidden;  // the form's controls it hid as covered
};

struct TLayoutAudit {
    std::string state;    // what the user did to get here ("first run", "public key")
    int gap = 3;          // the layout gap a control keeps from its form's edges
    std::string png_path; // the screenshot of the state; none when empty
    // Pairs of component names that the design lays over each other (a caption inside its frame).
    std::vector<std::pair<String, String>> designed_overlaps;
    std::optional<TDrawnShape> drawn_shape;
    // The tallest band across the form with nothing in it; 0 for no limit.
    int max_band = 40;
    // Controls whose whole box is kept for what comes and goes (a dialog's message line, a
    // progress bar): empty or hidden, they still fill their room, so the dialog does not
    // jump when they show.
    std::vector<String> reserved_room;
};

// The findings, one line each ("TDecryptDialog [private keys] pBrowse: ends 1 px from the right
// edge"); empty when the form looks finished. Writes the screenshot first.
std::vector<std::string> audit_layout(TForm* form, const TLayoutAudit& audit);
