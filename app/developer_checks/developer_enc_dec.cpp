// The public-key round trip of the developer checks, under the sample key pair of the
// working folder. A text file goes through as a text block, anything else as a file.
//
// Nothing the check is handed is lost: a file's source is moved aside only after its
// container is complete, never over a file of that name, and comes back to its place when
// the decryption wrote nothing there.

#include <memory>

#include "app/developer_checks/developer_tests.h"
#include "crypto/bank/generator_bank.h"
#include "crypto/container/container.h"
#include "crypto/pubkey/formats/key_files.h"
#include "crypto/pubkey/wrap/key_wrap.h"
#include "crypto/random/random_source.h"
#include "crypto/ring/polynomial.h"
#include "crypto/state/engine_state.h"
#include "crypto/textblock/text_block.h"
#include "foundation/diag/messages.h"
#include "foundation/files/disk_file.h"
#include "foundation/files/file_utils.h"
#include "foundation/text/tstring.h"
#include "platform/os/clock.h"
#include "records/program/sample_pair.h"

namespace {

// The sample private key sealed under the master password, as the first run leaves it.
constexpr char16_t SAMPLE_SEALED[] = u"Ntru_vkey.zve";

// The key a decryption is given: the sealed sample key's path, or an empty key with the
// plain sample key put into the memory block (which the decryption clears once read).
bool sample_private_key(TString& key) {
    key = SAMPLE_SEALED;
    if (file_exists(key.Str_ptr()))
        return true;
    key = u"";
    TPolynomial P1(-3), f(-NTRU_Q);
    const bool loaded = read_poly(P1, f, 0, 0, SAMPLE_VKEY) == 'Y' && save_poly(P1, f, 0, 0, nullptr) > 0;
    P1.Zero();
    f.Zero();
    return loaded;
}

// "<name>-orig.<ext>" beside the file ("<name>-orig" without an extension).
TString orig_name(const TString& path) {
    const char16_t* s = path.Str_ptr();
    const int start = name_start(s);
    int dot = path.Length();
    for (int i = path.Length() - 1; i > start; --i)
        if (s[i] == u'.') {
            dot = i;
            break;
        }
    TString out(path);
    out.Insert(u"-orig", dot);
    return out;
}

bool same_bytes(const TString& a, const TString& b) {
    TDiskFile fa, fb;
    if (!fa.Open(a.Str_ptr(), u"rb") || !fb.Open(b.Str_ptr(), u"rb") || fa.Size() != fb.Size())
        return false;
    const auto ba = std::make_unique<unsigned char[]>(FILE_BLOCK_SIZE);
    const auto bb = std::make_unique<unsigned char[]>(FILE_BLOCK_SIZE);
    for (;;) {
        const unsigned na = fa.Get_block(ba.get(), FILE_BLOCK_SIZE);
        if (na != fb.Get_block(bb.get(), FILE_BLOCK_SIZE))
            return false;
        if (na == 0)
            return true;
        for (unsigned i = 0; i < na; ++i)
            if (ba[i] != bb[i])
                return false;
    }
}

class TStopwatch {
public:
    long long ms() const { return static_cast<long long>(plat::os::tick_count() - start_); }

private:
    uint32_t start_ = plat::os::tick_count();
};

void add_step(TString& report, const char16_t* step, const TStopwatch& clock, bool ok, const TString& err) {
    report << step << clock.ms() << (ok ? u" OK" : u" Failed");
    if (!ok)
        report << u"\n" << err;
}

// A text block or a container decrypted with the sample private key, which never stays in
// the memory block.
bool decrypt_with_sample(TString& item, bool text, TString& err) {
    TString key;
    bool ok = false;
    if (!sample_private_key(key)) {
        err = u"Cannot read the sample private key";
    } else if (text) {
        ok = decrypt_str(item, key, err);
    } else {
        TString none;
        ok = decrypt_file(none, item, key, false, err, nullptr);
    }
    clear_memory_block();
    return ok;
}

// A mail program's blanks and line breaks, which the reader must drop.
void sprinkle(TString& block) {
    for (int i = 0; i < 10; ++i) {
        const int at = static_cast<int>(random(0, block.Length()));
        block.Insert(random(0, 1) ? u' ' : u'\n', at);
    }
}

bool text_round_trip(const TString& path, TString& report) {
    TString source;
    if (!read_text(source, path.Str_ptr()))
        return false;
    TString text(source), key(SAMPLE_BKEY), err;
    const TStopwatch encrypting;
    const bool encrypted = encrypt_str(text, key, 'A', true, true, err);
    add_step(report, u"Encryption time=", encrypting, encrypted, err);
    if (!encrypted)
        return true;
    sprinkle(text);
    const TStopwatch decrypting;
    const bool decrypted = decrypt_with_sample(text, true, err);
    add_step(report, u"\nDecryption time=", decrypting, decrypted, err);
    if (decrypted)
        report << u"\n" << (text == source ? u"Same" : u"Diff");
    return true;
}

bool file_round_trip(const TString& path, TString& report) {
    const TString orig = orig_name(path);
    if (!file_exists(path.Str_ptr()) || file_exists(orig.Str_ptr()))
        return false;
    TString none, container(path), key(SAMPLE_BKEY), err;
    const TStopwatch encrypting;
    const bool encrypted = encrypt_file(none, container, key, 'A', true, err, false, nullptr);
    add_step(report, u"Encryption time=", encrypting, encrypted, err);
    if (!encrypted)
        return true;
    if (!rename_file(path.Str_ptr(), orig.Str_ptr())) {
        report << u"\nCannot move the source aside to " << orig;
        return true;
    }
    const TStopwatch decrypting;
    const bool decrypted = decrypt_with_sample(container, false, err);
    add_step(report, u"\nDecryption time=", decrypting, decrypted, err);
    if (decrypted)
        report << u"\n" << (same_bytes(path, orig) ? u"Same" : u"Diff");
    else if (!file_exists(path.Str_ptr()))
        // The report already says the decryption failed; the source is still there under
        // the aside name when even this fails.
        (void)rename_file(orig.Str_ptr(), path.Str_ptr());
    return true;
}

} // namespace

bool test_enc_dec(TString& path, TString* report) {
    new_rng(false);
    TString out, ext;
    get_suffix(ext, TString(name_startP(path.Str_ptr())));
    if (!(ext.Eq(u"txt") ? text_round_trip(path, out) : file_round_trip(path, out)))
        return false;
    test_box(out.Str_ptr());
    if (report)
        *report = out;
    return true;
}
