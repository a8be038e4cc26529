#include "app/decrypt/key_failure.h"

#include "crypto/container/container.h"

namespace {

// What the engine says when the key does not open the container or the text block: a wrong
// key and a damaged file cannot be told apart, and both are answered with the key's balloon.
const char16_t* const kKeyFailures[] = {
    WRONG_KEY_TEXT,
    u"The key does not fit this text",
    u"Secret key is missing",
    u"A private key should be symmetrically encrypted",
    u"damaged",
    u"when reading the 1st part of the file",
    u"when reading the symmetrical pw",
    u"The checksum of the text should be",
    u"Cannot decompress the text",
    u"Cannot decrypt the file name",
};

} // namespace

bool failed_for_key(const TString& error) {
    for (const char16_t* words : kKeyFailures)
        if (error.Contains(words))
            return true;
    return false;
}
