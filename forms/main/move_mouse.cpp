/*
 * Moves the pointer to the middle of a control's window if it is outside; a missing control,
 * handle or mouse leaves it alone.
 */
#include "forms/main/move_mouse.h"

#include "platform/vcl/tcontrol.h"
#include "platform/vcl/tscreen.h"

void move_mouse(TWinControl* control) {
    if (!control || !object_alive(control) || !control->Handle() || !Mouse)
        return;
    TRect r;
    if (!window_rect(control->Handle(), r))
        return;
    const TPoint p = Mouse->CursorPos();
    if (p.x < r.Left || p.x > r.Right || p.y < r.Top || p.y > r.Bottom)
        Mouse->SetCursorPos({(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2});
}
