#pragma once

class TWinControl;

// Brings the mouse pointer to the centre of the control's window when it lies outside it.
void move_mouse(TWinControl* control);
