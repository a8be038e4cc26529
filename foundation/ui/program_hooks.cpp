#include "foundation/ui/program_hooks.h"

#include "foundation/ui/ui_service.h"
#include "platform/os/state_resets.h"

namespace {
std::unique_ptr<TProgramHooks>& current_hooks() {
    static std::unique_ptr<TProgramHooks> hooks = std::make_unique<TProgramHooks>();
    return hooks;
}
} // namespace

// Without a main window to wait on, a delay lets pending messages run ten times per unit,
// as the installer does.
void TProgramHooks::tdelay(int ms) {
    for (int i = 0; i < 10 * ms; ++i)
        tslice();
}

TProgramHooks& program_hooks() { return *current_hooks(); }

std::unique_ptr<TProgramHooks> set_program_hooks(std::unique_ptr<TProgramHooks> hooks) {
    if (!hooks)
        hooks = std::make_unique<TProgramHooks>();
    current_hooks().swap(hooks);
    return hooks;
}
[[maybe_unused]] const bool hooks_reset = plat::os::add_state_reset([] { (void)set_program_hooks(nullptr); });

const char16_t* set_custom(const char16_t* text) { return program_hooks().set_custom(text); }
void set_custom(TString& text) { program_hooks().set_custom(text); }
void rename_lock() { program_hooks().rename_lock(); }
void end_lock() { program_hooks().end_lock(); }
void init_busy_idle(TString& folder) { program_hooks().init_busy_idle(folder); }
bool ok_start() { return program_hooks().ok_start(); }
void add_idle(int ms) { program_hooks().add_idle(ms); }
void tdelay(int ms) { program_hooks().tdelay(ms); }
void save_perm() { program_hooks().save_perm(); }
void tslice() { ui().slice(); }
