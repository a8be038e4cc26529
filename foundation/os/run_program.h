#pragma once

// Starting another program and, when asked, waiting for its exit code. The command line is
// split into arguments as the system's runtime split it and never handed to a shell.

// `application` absent: the command line's first argument names the program. `show` is
// accepted for the callers' sake; programs here have no start-up window to show.
bool run_program(const char16_t* application, const char16_t* command_line, const char16_t* folder, int* exit_code,
                 int show);
// Repairs the user's own rights on a file or folder (relative to the current folder; null:
// the current folder) and, for a folder, on its entries, so that a copy into it can be
// tried again. Files of other users and links are left alone. True when all of it is the
// user's and could be repaired.
bool fix_owner_permission(const char16_t* name);
