#pragma once

// Caps Lock as the keyboard itself has it. A Caps Lock turned on before the program
// started, or while another program had the keyboard, sends the program no key: the
// window system tells the keyboard's state when a window of the program gets the keyboard
// (the X server at focus-in and whenever its keyboard state changes, the Wayland
// compositor with the keyboard's entry). Whoever shows something about Caps Lock watches
// for that news.

#include <functional>

// While it lives, `changed` runs whenever what the program knows of Caps Lock changes.
class TCapsLockWatch {
public:
    explicit TCapsLockWatch(std::function<void()> changed);
    ~TCapsLockWatch();
    TCapsLockWatch(const TCapsLockWatch&) = delete;
    TCapsLockWatch& operator=(const TCapsLockWatch&) = delete;

private:
    int id_;
};

// The keyboard's state as the window system tells it: Caps Lock is on or off. The
// watchers hear of it when it changes what was known. Tests say it as the desktop would.
void tell_caps_lock(bool on);

// Listens to the window system for the keyboard's state: XKB state changes on the X
// connection, a keyboard of the layer's own on the Wayland seat. Nothing on other
// platforms. Called once, when the toolkit has started.
void watch_keyboard_state();
