#pragma once

// The room a window's caption needs where the toolkit draws the windows' frames itself: a
// Wayland compositor that leaves the frames to its clients (weston does) gets the toolkit's
// own title bar, which shows the caption only beside its buttons and cuts off what does not
// fit there. Where the window system draws the frames (X11, a compositor that decorates its
// windows), the caption's room is its business and nothing here widens a window.

#include <optional>

#include "platform/vcl/vcl_types.h"

// The narrowest client width whose title bar shows all of CAPTION; 0 where nothing needs it.
int title_bar_width(const String& caption);

// Frames drawn by the toolkit (true) or by the window system (false) for one scope, whatever
// the desktop says; the previous choice comes back after it.
class TScopedToolkitFrames {
public:
    explicit TScopedToolkitFrames(bool drawn);
    ~TScopedToolkitFrames();
    TScopedToolkitFrames(const TScopedToolkitFrames&) = delete;
    TScopedToolkitFrames& operator=(const TScopedToolkitFrames&) = delete;

private:
    std::optional<bool> previous_;
};
