#include "crypto/random/random_source.h"

#include "crypto/bank/generator_bank.h"
#include "crypto/random/web_page.h"
#include "crypto/state/engine_state.h"
#include "foundation/diag/messages.h"
#include "foundation/text/tstring.h"
#include "foundation/ui/program_hooks.h"
#include "platform/net/plain_host.h"
#include "platform/os/settings_store.h"
#include "platform/os/state_resets.h"

char rng_timeR[29] = {};
int rng_nexT = 0;
[[maybe_unused]] const bool jitter_reset = plat::os::keep_initial(rng_timeR, rng_nexT);
const char* const RANDOM_HOST_KEY = "Software\\Quenor\\Data Zelvane";
const char* const RANDOM_HOST_NAME = "RandomHost";

namespace {

bool all_hex(const TString& text) {
    for (int i = 0; i < text.Length(); ++i) {
        const char16_t c = text.Str_ptr()[i];
        const bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (!hex)
            return false;
    }
    return true;
}

// The bank re-keys itself through the service when a random arrangement finds it without
// generators. Linking this file installs that.
const bool source_installeD = [] {
    random_source_fetcH = get_web_random;
    return true;
}();

} // namespace

std::string random_service_host() {
    std::string host;
    bool found = false;
    if (!plat::os::read_setting(RANDOM_HOST_KEY, RANDOM_HOST_NAME, host, found) || !found)
        return {};
    return plat::net::is_plain_host(host) ? host : std::string();
}

bool get_web_random(TString& out) {
    // Drawn before the host is looked at, so that the bank's sequence does not depend on
    // whether the service is configured.
    const int count = 2 * static_cast<int>(random(14, 35));
    const std::string host = random_service_host();
    if (host.empty())
        return false;
    TString url = "https://";
    url << host.c_str() << "/pelmora/rand_hex.php?" << count;
    // No reply is no reason to tell anyone: the caller falls back on the timer digits.
    TString err;
    if (!get_url(out, err, url, 0))
        return false;
    const int line_feed = out.FindChar('\n');
    if (line_feed >= 0)
        out.Takeout(line_feed, 1);
    // A reply of the right length that is not all hex digits would key nothing; it counts as
    // a failed request, so that the caller falls back on the timer digits.
    return out.Length() == count && all_hex(out);
}

void new_rng(bool no_wait) {
    TString out;
    if (get_web_random(out) && create_keys_hex(out))
        return;
    if (no_wait) {
        info_box(u"Using default RNG", nullptr);
        setup_random();
        return;
    }
    while (rng_nexT < 28)
        tslice();
    out = rng_timeR;
    rng_nexT = 0;
    create_keys_hex(out);
}
