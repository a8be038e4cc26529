#pragma once

// Balloon hints of the base form: the measures of the box and its pointer, and the helpers
// that place a balloon at a control on whichever base form holds it.

#include "forms/base/base_form.h"
#include "platform/vcl/painted_shape.h"

// Room between the text and the box's edge, and the corner ellipse of the box.
inline constexpr int BALLOON_MARGIN = 8;
inline constexpr int BALLOON_CORNER = 16;
// The text starts this far above or below the pointer's tip.
inline constexpr int BALLOON_TEXT_GAP = 28;
// The pointer's base: this far from the tip vertically, and from 8 to 24 pixels from it
// horizontally, toward the box.
inline constexpr int BALLOON_BASE_DY = 21;
inline constexpr int BALLOON_BASE_NEAR = 8;
inline constexpr int BALLOON_BASE_FAR = 24;
// What the balloon's text ends with; clicking the text closes it.
inline constexpr const char16_t* BALLOON_CLOSE_MARK = u"     [Close]";

// How long a balloon with a text of that many characters stays: one second for every 15
// characters begun, counted without the close mark.
int balloon_display_ms(int text_length);

// The balloon's box and pointer as the form paints them, in its client area's coordinates.
TPaintedShape balloon_painted_shape(const TBaseForm& form);

// The balloon of message id at a control of a base form (the control's parent), above first.
void show_balloon(int id, TControl* control);

// A control's top and left in its form's coordinates; a group box's position is added for
// the controls inside it.
int get_top(TControl* control);
int get_left(TControl* control);
