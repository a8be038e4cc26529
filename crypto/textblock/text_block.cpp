// Writing and reading encrypted text blocks.
#include "crypto/textblock/text_block.h"

#include "crypto/charset/character_sets.h"
#include "crypto/charset/scrub.h"
#include "crypto/cipher/pair_table.h"
#include "crypto/cipher/scramble.h"
#include "crypto/compress/text_compress.h"
#include "crypto/container/container.h"
#include "crypto/format/checksum.h"
#include "crypto/format/header.h"
#include "crypto/names/random_text.h"
#include "crypto/pubkey/wrap/key_wrap.h"
#include "crypto/state/engine_state.h"
#include "foundation/diag/failure.h"
#include "foundation/text/text_limits.h"
#include "foundation/text/tstring.h"
#include "foundation/ui/program_globals.h"

namespace {

constexpr int MIN_FILE_KEY = 9;
constexpr int MAX_FILE_KEY = 45;
constexpr int HEADER_LEN = 3;
constexpr int MARKER_LEN = 1;
constexpr int CHECKSUM_LEN = 3;
constexpr int MAX_SALT = 4;
constexpr char16_t MARKER = u'A';

const char16_t* const TOO_LONG = u"The text is too long to be encrypted as one block";

// The length that scrub gives the text over msg_charS, worked out before scrubbing so that
// a text whose escaped form would not fit a string is refused instead of cut.
long escaped_length(TString& text) {
    setup_valid_ch();
    setup_scrub_index();
    long n = 0;
    const char16_t* s = text.Str_ptr();
    for (int i = 0; i < text.Length(); ++i) {
        const char16_t c = s[i];
        // Below 128 a character is one of scrub's own, passes as it is, or is escaped in
        // three; above, it is escaped in three or (past 255) in five.
        if (c >= 256)
            n += 5;
        else if (c < 128 && scrub_indeX[c] < SCRUB_SIZE)
            n += scrub_indeX[c] >= 4 ? 2 : 1;
        else if (c < 128 && valid_cH[c])
            n += 1;
        else
            n += 3;
    }
    return n;
}

// The file key of a block: its secret key, or for a public-key block the key unwrapped from
// the block's first part, behind which the secret-key part has a header of its own.
bool block_file_key(TString& work, TString& key, char type, char& packing, bool& with_checksum, bool& salted,
                    TString& file_key, TString& err) {
    if (type != 'A') {
        if (key.Length() == 0)
            return fail(err, u"Secret key is missing");
        file_key = key;
        return true;
    }
    // Only a path of a private-key container is opened; any other text (a secret key typed
    // for a public-key block) is never used as a path, nor shown.
    if (is_private_container(key)) {
        TString none, private_path(key), master(master_pW), e;
        if (!decrypt_file(none, private_path, master, true, e, nullptr)) {
            err << e << u"\nThe private key: " << key << u" is damaged";
            return false;
        }
    }
    const char got = read_epw(work, nullptr, file_key);
    if (got != 'Y') {
        err << u"Error: " << static_cast<char16_t>(got) << u" when reading the symmetrical pw";
        return false;
    }
    char second = 0;
    bool lower2 = false;
    if (!get_header(work, second, lower2, packing, with_checksum, salted) || second != 'S')
        return fail(err, u"Cannot read the header of the 2nd part");
    // Reading the private-key container selected sets of its own.
    setup_charset(all_charS, ALL_CHAR_SIZE);
    return true;
}

// Takes the marker off the front of a deciphered block: whether it was there.
bool take_marker(TString& work) {
    const bool marked = work.Length() >= MARKER_LEN && work.Str_ptr()[0] == MARKER;
    if (work.Length() >= MARKER_LEN)
        work.Takeout(0, MARKER_LEN);
    return marked;
}

} // namespace

bool encrypt_str(TString& text, TString& key, char type, bool checksum, bool salt, TString& err) {
    const TEngineClear clear;
    err = u"";
    TString file_key;
    if (type == 'S' && key.Length() > 0)
        file_key = key;
    else if (!random_text(file_key, MIN_FILE_KEY, MAX_FILE_KEY, false, allowed_charS, ALLOWED_SIZE))
        return fail(err, u"Cannot draw a random file key: the system's random generator is not available");

    setup_charset(msg_charS, MSG_CHAR_SIZE);
    if (escaped_length(text) > MAX_STRING_LEN)
        return fail(err, TOO_LONG);
    TString work(text);
    scrub(work);
    const char packed = compress_text(work, '1', nullptr);
    if (packed == 'E')
        return fail(err, u"Cannot compress the text");
    const long block = HEADER_LEN + (salt ? MAX_SALT : 0) + MARKER_LEN + work.Length() + (checksum ? CHECKSUM_LEN : 0);
    if (block > MAX_STRING_LEN)
        return fail(err, TOO_LONG);

    TString output;
    if (type == 'A') {
        append_header(output, 'A', false, false, salt);
        if (append_epw(file_key, output, key.Str_ptr()) < 1)
            return fail(err, u"Cannot append the 1st part");
    }
    append_header(output, 'S', packed == 'Y', checksum, salt);

    setup_charset(all_charS, ALL_CHAR_SIZE);
    if (!init_sym_encoding(file_key))
        return fail(err, u"Cannot initialize the symmetric table for the text");
    if (checksum && !add_checksum(work, file_key))
        return fail(err, u"Cannot add a checksum to the text");
    work.Insert(MARKER, 0);
    TString cipher_err;
    if (!scramble(work, 'E', salt, cipher_err)) {
        err << cipher_err;
        return fail(err, u" Cannot encrypt the string");
    }
    output << work;
    key = file_key;
    text = output;
    return true;
}

bool decrypt_str(TString& text, TString& key, TString& err) {
    const TEngineClear clear;
    err = u"";
    TString work(text);
    setup_charset(all_charS, ALL_CHAR_SIZE);
    remove_ua(work);

    char type = 0;
    bool lower1 = false;
    char packing = 0;
    bool with_checksum = false;
    bool salted = false;
    if (!get_header(work, type, lower1, packing, with_checksum, salted))
        return fail(err, u"Cannot read header of text");
    TString file_key;
    if (!block_file_key(work, key, type, packing, with_checksum, salted, file_key, err))
        return false;

    if (lower1)
        setup_charset(allowed_charS, ALLOWED_SIZE);
    if (!init_sym_encoding(file_key))
        return fail(err, u"Cannot initialize the symmetric table for the text");
    TString cipher_err;
    if (!scramble(work, 'D', salted, cipher_err)) {
        err << cipher_err;
        return fail(err, u" Cannot decrypt the string");
    }
    const bool marked = lower1 || take_marker(work);
    if (with_checksum) {
        int stored = 0;
        int computed = 0;
        if (work.Length() < CHECKSUM_LEN || !checksum_ok(stored, computed, work, file_key)) {
            err << u"The checksum of the text should be: " << computed << u" but is: " << stored;
            return false;
        }
    }
    // A wrong key or a block of another kind deciphers into some other first character;
    // without a checksum the marker is the only thing that can tell.
    if (!marked)
        return fail(err, u"The key does not fit this text, or the text is damaged");
    if (packing == 'C' && !decompress_text(work))
        return fail(err, u"Cannot decompress the text");
    setup_charset(msg_charS, MSG_CHAR_SIZE);
    if (!unscrub(work))
        return fail(err, u"Cannot clean up the string");
    text = work;
    key = file_key;
    return true;
}
