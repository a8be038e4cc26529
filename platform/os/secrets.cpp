/*
 * Wipes memory through OpenSSL and turns off core dumps through two separate kernel settings.
 */
#include "platform/os/secrets.h"

#include <openssl/crypto.h>
#include <sys/prctl.h>
#include <sys/resource.h>

namespace plat::os {

void clear_secret(void* p, std::size_t n) {
    if (p && n)
        OPENSSL_cleanse(p, n);
}

bool refuse_core_dumps() {
    const struct rlimit none { 0, 0 };
    const bool no_core = ::setrlimit(RLIMIT_CORE, &none) == 0;
    const bool not_dumpable = ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
    // Both calls have run by now, so one failing does not skip the other.
    return no_core && not_dumpable;
}

} // namespace plat::os
