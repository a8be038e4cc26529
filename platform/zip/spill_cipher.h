#pragma once

// The cipher of an archive store's spill file: AES-256 in counter mode under a key drawn for
// that one store and held only in its memory, so that what reaches the disk can be read by
// nobody, not after a kill, a failed removal or a later look at the disk's blocks. Counter
// mode lets any byte be enciphered or deciphered at its offset alone, as the archive's
// writer seeks back to fill in sizes.

#include <cstddef>
#include <cstdint>
#include <string>

typedef struct evp_cipher_ctx_st EVP_CIPHER_CTX;

namespace plat::zip {

class TSpillCipher {
public:
    TSpillCipher() = default;
    ~TSpillCipher() { Forget(); }
    TSpillCipher(const TSpillCipher&) = delete;
    TSpillCipher& operator=(const TSpillCipher&) = delete;

    // Draws a fresh key; false (with why) when the system's generator or the cipher fails.
    bool Start(std::string& why);
    bool Started() const { return ctX != nullptr; }
    // n bytes that lie at offset in the file, enciphered or deciphered (the same operation)
    // from `in` into `out`, which may be the same.
    bool Apply(uint64_t offset, const unsigned char* in, unsigned char* out, size_t n);
    // Overwrites the key; the bytes written under it can no longer be read by anyone.
    void Forget();

private:
    EVP_CIPHER_CTX* ctX = nullptr;
    unsigned char keY[32] = {};
    unsigned char noncE[8] = {};
};

} // namespace plat::zip
