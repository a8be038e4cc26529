#pragma once

// TSetupView: what the wizard's steps show while they work on a run. The form fills it with
// its status line, progress bar and disk label; a step run without a window (in a test, or
// before the form exists) leaves the parts it has no control for empty, and they show
// nothing.

#include <functional>

#include "foundation/text/tstring.h"

class TForm;

struct TSetupView {
    TForm* owner = nullptr; // of the boxes the steps show
    std::function<void(const TString&)> status;
    std::function<void(int percent)> progress;
    std::function<void(const TString&)> disk_name;

    void show_status(const TString& text) const {
        if (status)
            status(text);
    }
    void show_progress(int percent) const {
        if (progress)
            progress(percent);
    }
    void show_disk_name(const TString& label) const {
        if (disk_name)
            disk_name(label);
    }
};
