#pragma once

// Every test starts from the process-wide state a fresh start leaves, and leaves it so:
// the test program's environment runs each registered reset before and after each test,
// so that any order of tests (--gtest_shuffle) gives the same results. The program's own
// files register theirs beside the state they put back; the test support registers what
// only tests have.

#include "platform/os/state_resets.h"

using plat::os::add_state_reset;
using plat::os::TStateReset;
