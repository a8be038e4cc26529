// Wrapping a file key under a public key, and unwrapping it with the private key.
#include "crypto/pubkey/wrap/key_wrap.h"

#include <cstdlib>
#include <cstring>

#include "crypto/pubkey/formats/key_files.h"
#include "crypto/pubkey/formats/poly_format.h"
#include "crypto/pubkey/formats/public_key_check.h"
#include "crypto/ring/polynomial.h"
#include "crypto/state/engine_state.h"
#include "foundation/diag/debug_msg.h"
#include "foundation/diag/messages.h"
#include "foundation/files/disk_file.h"
#include "foundation/text/tstring.h"

namespace {

constexpr int MIN_KEY = 9;
constexpr int MAX_KEY = 45;

bool has_path(const char16_t* path) { return path && path[0]; }

// The public key: h1 and h2, both needed, and checked as every public key of this program
// must be: a damaged key makes a block that no private key unwraps.
char read_public(TPolynomial& h1, TPolynomial& h2, const char16_t* pub) {
    const TKeyFault fault = read_checked_public(h1, h2, pub);
    if (fault == TKeyFault::none)
        return 'Y';
    return fault == TKeyFault::unreadable ? '1' : 'K';
}

// The private key from its file, or from the memory block, which does not keep it.
char read_private(TPolynomial& P1, TPolynomial& f, const char16_t* priv) {
    TDiskFile file;
    if (has_path(priv)) {
        if (!file.Open(priv, u"rb", nullptr, true))
            return '1';
        return read_poly_pair(P1, f, file);
    }
    block_poS = 0;
    const char r = read_poly_pair(P1, f, file);
    clear_memory_block();
    return r;
}

char unwrap(TPolynomial& e, char read, TPolynomial& P1, TPolynomial& f, int n0, int q0, TString& key) {
    if (RING_ORDER != n0)
        return 'N';
    if (NTRU_Q != q0)
        return 'Q';
    TPolynomial m(-3);
    decrypt_msg(m, e, P1, f);
    m.Recall(key);
    m.Zero();
    return key.Length() < MIN_KEY || key.Length() > MAX_KEY ? 'P' : read;
}

void forget(TPolynomial& P1, TPolynomial& f) {
    P1.Zero();
    f.Zero();
}

} // namespace

void clear_memory_block() {
    std::memset(memory_blocK, 0, sizeof memory_blocK);
    block_leN = 0;
    block_poS = 0;
}

void encrypt_msg(TPolynomial& e, TPolynomial& m, TPolynomial& h1, TPolynomial& h2) {
    const int n = RING_ORDER;
    const int q = NTRU_Q;
    TPolynomial t(-q);
    t.Multiply(h2, m);
    TPolynomial r(-11);
    r.Random(0, n - 1);
    e.SetMod(q);
    e.Multiply(r, h1);
    e.MultiplyBy(0, 3);
    e.AddTo(t);
    r.Zero();
}

void decrypt_msg(TPolynomial& m, TPolynomial& e, TPolynomial& P1, TPolynomial& f) {
    TPolynomial a(-NTRU_Q);
    a.Multiply(f, e);
    a.SetMod(3);
    m.SetMod(3);
    m.Multiply(P1, a);
    a.Zero();
}

int append_epw(TString& key, TDiskFile& out, const char16_t* pub) {
    if (!has_path(pub)) {
        info_box(u"Public key not given (in append_epw)", nullptr);
        return 0;
    }
    TPolynomial m(-3), e(-NTRU_Q), h1(-NTRU_Q), h2(-NTRU_Q);
    const char status = read_public(h1, h2, pub);
    if (status != 'Y') {
        TString text(u"Cannot read public key: ");
        text << pub << u"\n   (" << static_cast<char16_t>(status) << u")";
        debug_msg(text.Str_ptr(), 1);
        return -1;
    }
    if (!m.Store(key))
        return -3;
    encrypt_msg(e, m, h1, h2);
    m.Zero();
    if (!e.AppendFile(&out)) {
        // A full disk is no inconsistency: the caller says so.
        if (!out.Ran_out_of_room())
            debug_msg(u"Cannot append (in append_epw)", 1);
        return -2;
    }
    return out.Size();
}

int append_epw(TString& key, TString& out, const char16_t* pub) {
    if (!has_path(pub)) {
        info_box(u"Public key not given (in append_epw)", nullptr);
        return 0;
    }
    TPolynomial m(-3), e(-NTRU_Q), h1(-NTRU_Q), h2(-NTRU_Q);
    if (read_public(h1, h2, pub) != 'Y')
        return -1;
    if (!m.Store(key))
        return -3;
    encrypt_msg(e, m, h1, h2);
    m.Zero();
    if (!e.AppendStr(out)) {
        debug_msg(u"Cannot append (in append_epw)", 1);
        return -2;
    }
    return out.Length();
}

namespace {

// Both forms of the key block unwrap alike; they differ in how the polynomial is read and in
// the letters that report a damaged ('h'/'H') or unknown ('u'/'U') block.
template <class ReadBlock>
char read_epw_with(const char16_t* priv, TString& key, ReadBlock read_block, char damaged, char unknown) {
    key = u"";
    TPolynomial P1(-3), e(-NTRU_Q), f(-NTRU_Q);
    const char status = read_private(P1, f, priv);
    if (status != 'Y') {
        forget(P1, f);
        return status;
    }
    const int n0 = RING_ORDER, q0 = NTRU_Q;
    const char read = read_block(e);
    char r = read == 'E' ? damaged : read == 'U' ? unknown : 0;
    if (!r)
        r = unwrap(e, read == 'S' ? 'L' : read, P1, f, n0, q0, key);
    forget(P1, f);
    return r;
}

} // namespace

char read_epw(TDiskFile& in, const char16_t* priv, TString& key) {
    return read_epw_with(
        priv, key, [&](TPolynomial& e) { return e.Read(in); }, 'h', 'u');
}

char read_epw(TString& text, const char16_t* priv, TString& key) {
    return read_epw_with(
        priv, key, [&](TPolynomial& e) { return e.ReadStr(text); }, 'H', 'U');
}
