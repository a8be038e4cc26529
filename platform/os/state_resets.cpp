#include "platform/os/state_resets.h"

#include <cstddef>
#include <utility>
#include <vector>

namespace plat::os {

namespace {

// Made on first use, so that a file loaded before this one can register.
std::vector<TStateReset>& resets() {
    static std::vector<TStateReset> list;
    return list;
}

} // namespace

bool add_state_reset(TStateReset reset) {
    resets().push_back(std::move(reset));
    return true;
}

void reset_process_state() {
    // By index: a reset that loads a file of the program may register more.
    for (size_t i = 0; i < resets().size(); ++i)
        resets()[i]();
}

} // namespace plat::os
