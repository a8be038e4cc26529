#pragma once

// The wizard's run as the tests set it up and read it back: the form keeps it private, and
// its controls are found by name.

#include "setup/wizard/setup_form.h"

struct TSetupFormPeer {
    static TSetupRun& run(TpSetupForm& form) { return form.run_; }
};
