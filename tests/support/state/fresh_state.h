#pragma once

// Every test starts from the process-wide state a fresh start leaves, and leaves it so:
// the test program's environment runs each registered reset before and after each test,
// so that any order of tests (--gtest_shuffle) gives the same results.

using TStateReset = void (*)();

// Registers a reset for the whole test program; returns true, for a namespace-scope
// initialiser in the file of the layer that owns the state.
bool add_state_reset(TStateReset reset);
