#pragma once

// What a base form keeps for itself and the tests read: the balloon's place and shape, what
// it hid and will give the focus back to, whether a timed wait is over, and where the text
// being sent to another process stands. Nothing here changes the form.

#include <vector>

#include "forms/base/base_form.h"

struct TBaseFormPeer {
    // The balloon's text, null until the form showed a balloon.
    static TLabel* balloon_label(const TBaseForm& f) { return f.balloon_label; }
    static TBalloonShape balloon_shape(const TBaseForm& f) { return f.balloon_shape; }
    static const TBalloonPoint* balloon_points(const TBaseForm& f) { return f.balloon_points; }
    static bool delay_done(const TBaseForm& f) { return f.delay_done; }
    static TWinControl* refocus_control(const TBaseForm& f) { return f.refocus_control; }
    // The list the balloon keeps of what it hid: entry i + 1 for child i, null when shown.
    static std::vector<TControl*> hidden_controls(TBaseForm& f) {
        std::vector<TControl*> hidden;
        for (int i = 1; i <= f.hidden_controls.Upper(); ++i)
            hidden.push_back(f.hidden_controls[i]);
        return hidden;
    }
    static int send_index(const TBaseForm& f) { return f.send_index; }
    // The band kept above the buttons' row for the balloons the form may show (0: none).
    static int floor_band(const TBaseForm& f) { return f.floor_band; }
};
