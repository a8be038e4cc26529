#pragma once

// The main program's answers to the shared library's hooks.

#include "foundation/ui/program_hooks.h"

class TMainProgramHooks : public TProgramHooks {
public:
    // A timed wait on the main window.
    void tdelay(int ms) override;
    // A file dialog closed by its own time-out: its open time counts as idle.
    void add_idle(int ms) override;
    // Writes the settings record.
    void save_perm() override;
};

void install_main_program_hooks();
