// Key files: two stored polynomials in a file or in the memory block.
#include "crypto/pubkey/formats/key_files.h"

#include "crypto/pubkey/formats/poly_format.h"
#include "crypto/state/engine_state.h"
#include "crypto/workfile/work_file.h"
#include "foundation/files/disk_file.h"
#include "foundation/text/tstring.h"

namespace {

bool has_path(const char16_t* path) { return path && path[0]; }

} // namespace

int save_poly(TPolynomial& p1, TPolynomial& p2, char16_t, char16_t, const char16_t* path) {
    if (!has_path(path)) {
        block_leN = 0;
        return p1.AppendFile(nullptr) && p2.AppendFile(nullptr) ? block_leN : 0;
    }
    // The key is written beside the file and replaces it only when complete, so a failed
    // save never costs the key that was there; a private key left half written is erased.
    TWorkFile work(true);
    const TString target(path);
    if (!work.Create(target, "key"))
        return 0;
    if (!p1.AppendFile(&work.File()) || !p2.AppendFile(&work.File()))
        return 0;
    const int size = work.File().Size();
    return work.Finish() && work.Publish(target) == TPlaced::Placed ? size : 0;
}

char read_poly_pair(TPolynomial& p1, TPolynomial& p2, TDiskFile& source) {
    const char r1 = p1.Read(source);
    if (r1 == 'E')
        return '1';
    if (r1 == 'L' || r1 == 'S')
        return 'Y';
    // Both halves of a key belong to one ring, and the ring order is the engine's, not the
    // polynomial's: a second header naming another order would leave the first half longer
    // than the ring every later step works in, so such a file fails as a damaged second half.
    const int ring = RING_ORDER;
    const char r2 = p2.Read(source);
    if (r2 == 'L')
        return RING_ORDER == ring ? 'Y' : methoD;
    if (r2 == 'E')
        return methoD;
    return '3';
}

char read_poly(TPolynomial& p1, TPolynomial& p2, char16_t, char16_t, const char16_t* path) {
    TDiskFile f;
    if (has_path(path)) {
        if (!f.Open(path, u"rb", nullptr, true))
            return '1';
    } else {
        block_poS = 0;
    }
    return read_poly_pair(p1, p2, f);
}

bool save_array(const char16_t* path, TListN<int>& list) {
    TDiskFile f;
    if (!f.Open(path, u"wt", nullptr, true))
        return false;
    bool ok = true;
    for (int k = 1; k <= list.Num_ele(); ++k) {
        TString line;
        line << k << u": " << list[k] << u"\n";
        ok = f.Put_line(line.Str_ptr()) && ok;
    }
    return f.Close() && ok;
}
