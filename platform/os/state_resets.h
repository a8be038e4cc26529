#pragma once

// Putting the process-wide state back as the program's start left it. Beside each seam and
// process-wide variable, its file registers how to put it back; the test programs run every
// registered reset around each test, so that tests pass in any order. The program itself
// never runs them: registering costs one small entry per file, made while the program loads.

#include <cstring>
#include <functional>
#include <type_traits>

namespace plat::os {

using TStateReset = std::function<void()>;

// Registers a reset; returns true, for a namespace-scope initialiser beside the state it
// puts back.
bool add_state_reset(TStateReset reset);

// Runs every registered reset, in the order they were registered.
void reset_process_state();

namespace detail {

template <class T> void keep_one(T& variable) {
    if constexpr (std::is_array_v<T>) {
        // An array is kept as its bytes: the seams that are arrays hold plain values.
        static_assert(std::is_trivially_copyable_v<T>);
        struct TKept {
            std::remove_cv_t<T> value;
        } kept;
        std::memcpy(&kept.value, &variable, sizeof variable);
        add_state_reset([&variable, kept] { std::memcpy(&variable, &kept.value, sizeof variable); });
    } else {
        add_state_reset([&variable, kept = variable] { variable = kept; });
    }
}

} // namespace detail

// Remembers the values the variables hold now and registers putting them back. Written right
// after the variables' definitions in their own file, it sees them initialised, whatever
// order the program's files load in.
template <class... T> bool keep_initial(T&... variables) {
    (detail::keep_one(variables), ...);
    return true;
}

} // namespace plat::os
