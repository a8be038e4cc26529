// The size limit of a container.
#include "crypto/container/container_size.h"

#include "foundation/text/tstring.h"

namespace {

long long limit_now = INT32_MAX;

// Header, second header and the key block of a public-key container (two bytes a
// coefficient at most, for the largest ring), the stored name's end, marker and checksum.
constexpr long long HEADERS = 3 + 3;
constexpr long long KEY_BLOCK = 3 + 2 * 857 + 1;
constexpr long long AROUND_CONTENT = 1 + 1 + 3;

} // namespace

bool container_too_large(long long content, int stored_name, bool asymmetric) {
    const long long total = HEADERS + (asymmetric ? KEY_BLOCK : 0) + stored_name + AROUND_CONTENT + content;
    return total > limit_now;
}

void too_large_text(TString& err, bool folder, long long content) {
    constexpr long long MB = 1024LL * 1024;
    err << u"The " << (folder ? u"folder" : u"file")
        << u" is too large to encrypt: an encrypted file must stay below 2 GB, and this one would need "
        << static_cast<int>((content + MB - 1) / MB) << u" MB.\nNothing has been written.";
}

TScopedContainerLimit::TScopedContainerLimit(long long limit) : previous_(limit_now) { limit_now = limit; }

TScopedContainerLimit::~TScopedContainerLimit() { limit_now = previous_; }
