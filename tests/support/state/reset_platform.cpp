// The platform layer's test seams: real clocks, zone and locale, the real volume table, no
// injected file faults, no last error, the kernel as the random source, the machine's own
// count of worker threads, an empty window registry, the desktop's URL opener.
#include <optional>

#include "platform/os/clock.h"
#include "platform/os/file_faults.h"
#include "platform/os/last_error.h"
#include "platform/os/open_url.h"
#include "platform/os/random_bytes.h"
#include "platform/os/volumes.h"
#include "platform/os/window_registry.h"
#include "platform/os/worker_pool.h"
#include "tests/support/state/fresh_state.h"

namespace {

void reset_platform_seams() {
    plat::os::set_test_now(std::nullopt);
    plat::os::set_test_tick_count(std::nullopt);
    plat::os::set_test_utc_offset(std::nullopt);
    plat::os::set_test_time_locale(std::nullopt);
    plat::os::set_volume_table(std::nullopt);
    (void)plat::os::set_file_faults(nullptr);
    plat::os::set_last_error(0);
    (void)plat::os::set_random_source(nullptr);
    plat::os::set_worker_count(std::nullopt);
    plat::os::reset_window_registry();
    (void)plat::os::set_url_opener(nullptr);
}

[[maybe_unused]] const bool registered = add_state_reset(reset_platform_seams);

} // namespace
