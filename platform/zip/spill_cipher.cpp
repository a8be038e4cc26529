/*
 * Enciphers and deciphers bytes by their file offset with OpenSSL's AES-256 in counter mode. Apply
 * works only after Start has succeeded, and rebuilds the counter from the offset for each piece,
 * so calls may come in any order. Forget ends that until another Start draws a new key and nonce.
 */
#include "platform/zip/spill_cipher.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>

#include "platform/os/random_bytes.h"

namespace plat::zip {

namespace {

constexpr size_t BLOCK = 16;
// The cipher takes an int of bytes at a time.
constexpr size_t MAX_PIECE = size_t{1} << 30;

} // namespace

bool TSpillCipher::Start(std::string& why) {
    Forget();
    if (!plat::os::kernel_random_bytes(keY, sizeof keY) || !plat::os::kernel_random_bytes(noncE, sizeof noncE)) {
        Forget();
        why = "the system's random generator is not available";
        return false;
    }
    ctX = EVP_CIPHER_CTX_new();
    if (!ctX) {
        Forget();
        why = "the cipher of the work file cannot be set up";
        return false;
    }
    return true;
}

bool TSpillCipher::Apply(uint64_t offset, const unsigned char* in, unsigned char* out, size_t n) {
    if (!ctX)
        return false;
    while (n > 0) {
        // The counter block: the nonce, then the number of the 16-byte block the offset is in.
        unsigned char counter[BLOCK];
        std::copy(noncE, noncE + sizeof noncE, counter);
        uint64_t block = offset / BLOCK;
        // Big-endian, as OpenSSL counts the block up, so a piece begun here meets the same
        // keystream as one begun earlier.
        for (int i = BLOCK - 1; i >= 8; --i, block >>= 8)
            counter[i] = static_cast<unsigned char>(block & 0xff);
        if (EVP_EncryptInit_ex(ctX, EVP_aes_256_ctr(), nullptr, keY, counter) != 1)
            return false;
        int len = 0;
        // Into the block the offset lies in.
        unsigned char skip[BLOCK];
        // Offset 35 gives block 2 and within 3: three keystream bytes are spent first, so the data
        // meets the fourth.
        const int within = static_cast<int>(offset % BLOCK);
        if (within > 0 && EVP_EncryptUpdate(ctX, skip, &len, skip, within) != 1)
            return false;
        const size_t piece = n < MAX_PIECE ? n : MAX_PIECE;
        if (EVP_EncryptUpdate(ctX, out, &len, in, static_cast<int>(piece)) != 1 || static_cast<size_t>(len) != piece)
            return false;
        offset += piece;
        in += piece;
        out += piece;
        n -= piece;
    }
    return true;
}

void TSpillCipher::Forget() {
    OPENSSL_cleanse(keY, sizeof keY);
    OPENSSL_cleanse(noncE, sizeof noncE);
    if (ctX)
        EVP_CIPHER_CTX_free(ctX);
    // Null makes Apply refuse, and keeps a second Forget, such as the destructor's, from freeing
    // the context twice.
    ctX = nullptr;
}

} // namespace plat::zip
