#pragma once

// The foundation's process-wide state (report-once flags, the message table and its
// problem block, the seller texts, number and date settings, the date-order setting, the
// search state and histories, the sort's classes, traces and timers, the build variant,
// the user-interface service and the program hooks) lives with the module that uses it.
// reset_foundation_state() puts all of it back as module initialisation left it, so that a
// new session, a fuzz run or a test starts from there whatever ran before.
void reset_foundation_state();
