#pragma once

// Bringing one of the program's top-level windows to the front for the user (a second start
// or a hand-over asked for it), and what the window system then says of it. A request that
// was sent proves nothing: a window manager may refuse it, so the answer is read back.

class QRect;
class QWidget;

// Asks the window system to raise the window and give it the keyboard. On X11 the request
// carries the server's time of now, so that a window manager that keeps older requests from
// taking the keyboard away from the window the user works in takes it as the user's own.
void request_window_active(QWidget* window);

// Whether the window system reports the window as the active one: the window manager's
// _NET_ACTIVE_WINDOW on X11 (the keyboard's window where no window manager runs), the
// toolkit's own account elsewhere.
bool window_reported_active(QWidget* window);

// Whether the window manager answered the last request to bring the window forward by
// marking it as asking for the user's attention, as one that declines does (X11 only).
bool window_declined(QWidget* window);

// Whether the window comes forward, asked until it does, the window manager declines, or the
// bound runs out; the loop runs meanwhile, so the window system's answer can come in.
bool wait_window_reported_active(QWidget* window, int bound_ms);

// Where the window's inside is on the screen as the window system has it: the X server's
// account on X11, since a window manager may put a window elsewhere than the toolkit asked
// and never say so (XWayland's does); the toolkit's own elsewhere.
QRect window_reported_place(const QWidget* window);
