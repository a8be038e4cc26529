#pragma once

// Starting another program and, when asked, waiting for its exit code. The command line is
// split into arguments as the system's runtime split it and never handed to a shell.

// `application` absent: the command line's first argument names the program. `show` is
// accepted for the callers' sake; programs here have no start-up window to show.
bool run_program(const char16_t* application, const char16_t* command_line, const char16_t* folder, int* exit_code,
                 int show);
// Taking ownership of files and granting a group access has no meaning here: returns false
// and changes nothing.
bool fix_owner_permission(const char16_t* name);
