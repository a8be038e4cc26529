// The hooks through which the form framework takes part in record fields.

#include "records/record_types.h"

#include "platform/os/state_resets.h"

char input_modE = 'I';
char update_modE = 'U';

namespace {
// Built on first use, so static initialisers in other source files can call it at whatever point
// they run.
std::unique_ptr<TRecordHooks>& installed() {
    static std::unique_ptr<TRecordHooks> hooks = std::make_unique<TRecordHooks>();
    return hooks;
}
} // namespace

TRecordHooks& record_hooks() { return *installed(); }

std::unique_ptr<TRecordHooks> set_record_hooks(std::unique_ptr<TRecordHooks> hooks) {
    auto previous = std::move(installed());
    // Null puts the default hooks back, so record_hooks() has an object to refer to. The caller
    // owns the former set.
    installed() = hooks ? std::move(hooks) : std::make_unique<TRecordHooks>();
    return previous;
}
[[maybe_unused]] const bool hooks_reset = plat::os::add_state_reset([] { (void)set_record_hooks(nullptr); });
