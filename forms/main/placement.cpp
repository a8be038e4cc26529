/*
 * Finds monitors by point and places windows and controls on them. center_window works from the
 * window's current top-left corner: get_monitor_num picks the monitor, and the position is kept as
 * an offset within it until the final SetBounds.
 */
#include "forms/main/placement.h"

#include <algorithm>

#include "forms/text/layout_measures.h"
#include "foundation/diag/messages.h"
#include "platform/vcl/tapplication.h"
#include "platform/vcl/tform.h"
#include "platform/vcl/tscreen.h"

namespace {

bool holds(const TMonitor& m, int x, int y) {
    // The right and bottom edges are excluded, so monitors side by side never both hold a point:
    // one at 0 with width 1920 holds x from 0 to 1919.
    return m.Left() <= x && x < m.Left() + m.Width() && m.Top() <= y && y < m.Top() + m.Height();
}

int monitor_count() { return Screen ? Screen->MonitorCount() : 0; }

} // namespace

void get_monitor(int& left, int& top, int monitor) {
    if (!Screen)
        return;
    if (monitor < 0 || monitor >= monitor_count())
        monitor = 0;
    const TMonitor m = Screen->Monitors(monitor);
    left = m.Left();
    top = m.Top();
}

int get_monitor_num(int x, int y) {
    for (int i = 0; i < monitor_count(); ++i)
        if (holds(Screen->Monitors(i), x, y))
            return i;
    return 0;
}

void center_window(HWND window, int width, int height) {
    TWinControl* control = find_handle(window);
    if (!control || !Screen)
        return;
    auto* form = dynamic_cast<TForm*>(control);
    if ((form && form->WindowState() == wsMaximized) || (Application && Application->Minimized()))
        return;
    // The rectangle that SetBounds takes, so a window that keeps its place does not creep.
    const TRect r = control->BoundsRect();
    int w = width ? width : r.Width();
    int h = height ? height : r.Height();
    TMonitor m = Screen->Monitors(0);
    int ox = 0;
    int oy = 0;
    const int n = get_monitor_num(r.Left, r.Top);
    // A result of 0 can also mean that no monitor holds the corner, hence the second test. In that
    // case monitor 0 and an offset of 0 stay in force.
    if (holds(Screen->Monitors(n), r.Left, r.Top)) {
        m = Screen->Monitors(n);
        ox = r.Left - m.Left();
        oy = r.Top - m.Top();
    }
    // An existing window that is large enough for the requested size keeps its corner, even when
    // it shrinks. Otherwise it is centred, and a side that does not fit is cut to the room
    // available: a width of 600 on a 1920 monitor gives ox = 660.
    if (!main_forM || (width == 0 && height == 0) || r.Width() < w || r.Height() < h) {
        const int usable = m.Height() - (control->Showing() ? TASK_BAR_HEIGHT : 2 * TASK_BAR_HEIGHT);
        if (w < m.Width()) {
            ox = (m.Width() - w) / 2;
        } else {
            ox = 0;
            w = m.Width();
        }
        if (h < usable) {
            oy = (usable - h) / 2;
        } else {
            oy = 0;
            h = usable;
        }
    }
    // The height is at least a third of the width, so a window 900 wide is never lower than 300.
    control->SetBounds(m.Left() + ox, m.Top() + oy, w, std::max(h, w / 3));
    control->Invalidate();
}

void center_2objects(TControl* a, TControl* b) {
    if (!a || !b)
        return;
    // Both controls' positions must be measured from the same origin. If a is wider than b it
    // sticks out equally on both sides.
    a->SetLeft(b->Left() + (b->Width() - a->Width()) / 2);
    a->SetTop(b->Top() + (b->Height() - a->Height()) / 2);
}
