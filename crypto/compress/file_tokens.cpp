// The byte forms of the compressed file: header, index, ids and literal runs.
#include <vector>

#include "crypto/compress/compressed_file.h"
#include "crypto/compress/file_io.h"
#include "crypto/compress/pattern_build.h"
#include "crypto/compress/pattern_index.h"
#include "crypto/state/engine_state.h"
#include "foundation/files/disk_file.h"
#include "foundation/text/tstring.h"
#include "foundation/ui/program_hooks.h"

// Shared by both directions: the coder builds literal runs here, and expand_body reads the plain
// bytes of a run into it. Its content lasts only until the next run.
unsigned char cb_buffeR[CB_BUFFER_SIZE];
// The bytes of the last token, stored by read_token so that a failed comparison can show them.
unsigned char id_buffeR[3];
TString cmp_msG;
unsigned char buffeR1[CMP_PIECE];
unsigned char buffeR2[CMP_PIECE];

namespace {

constexpr int HEADER_BYTES = 4;
// Can serve as the end mark because SaveIndex refuses a pattern shorter than MIN_W, so 1 never
// appears as a length.
constexpr unsigned char INDEX_END = 1;

} // namespace

bool save_cf_header(TDiskFile& f) {
    // Away from the start there is nothing to do, and that counts as success. SaveIndex and the
    // body coder can therefore both call this, and the header is still written once.
    if (f.Get_pos() != 0)
        return true;
    const unsigned char header[HEADER_BYTES] = {
        static_cast<unsigned char>(compression_typE), static_cast<unsigned char>(choose_methoD),
        static_cast<unsigned char>(better_methoD), static_cast<unsigned char>(infreq_methoD)};
    return f.Put_block(header, HEADER_BYTES);
}

bool read_cf_header(TDiskFile& f) {
    if (f.Get_pos() != 0)
        return true;
    unsigned char header[HEADER_BYTES] = {};
    if (f.Get_block(header, HEADER_BYTES) != HEADER_BYTES)
        return false;
    // Only these two literal methods write a body that can be read; any other letter here
    // is a damaged header or not a compressed file.
    if (header[3] != 'A' && header[3] != 'F')
        return false;
    // The letters are set only after the whole header was read and checked, so a refused file
    // leaves the current methods as they were.
    compression_typE = static_cast<char>(header[0]);
    choose_methoD = static_cast<char>(header[1]);
    better_methoD = static_cast<char>(header[2]);
    infreq_methoD = static_cast<char>(header[3]);
    return true;
}

bool TFPIndex::SaveIndex(TDiskFile& f, bool used_only) {
    if (!save_cf_header(f))
        return false;
    std::vector<unsigned char> bytes;
    bytes.reserve(static_cast<size_t>(Num_ele()) * 6 + 1);
    for (int i = 1; i <= Num_ele(); ++i) {
        const TFPattern& p = (*this)[i];
        if (used_only && p.freq[THIRD_PASS] == 0) {
            bytes.push_back(0);
            continue;
        }
        // The index is gathered in memory and written in one call, so a bad length stops the save
        // before any pattern reaches the file. The header may already be there.
        if (p.len < MIN_W || p.len > MAX_PATTERN_LEN)
            return false;
        bytes.push_back(static_cast<unsigned char>(p.len));
        bytes.insert(bytes.end(), p.pEntry, p.pEntry + p.len);
    }
    bytes.push_back(INDEX_END);
    return f.Put_block(bytes.data(), static_cast<unsigned>(bytes.size()));
}

// After a false return the index may hold just the patterns read so far, so it does not fit the
// body.
bool TFPIndex::ReadIndex(TDiskFile& f) {
    const bool at_start = f.Get_pos() == 0;
    Clear(false);
    if (at_start && !read_cf_header(f))
        return false;
    TByteSource in(f);
    for (;;) {
        unsigned char len = 0;
        if (!in.Next(len))
            return false;
        if (len == INDEX_END)
            break;
        // Checked before the pattern is created. The count stops at P2MAX because compress_id
        // cannot write a higher id.
        if (len > MAX_PATTERN_LEN || Num_ele() >= P2MAX)
            return false;
        if (len == 0)
            continue;
        auto* p = new TFPattern(len);
        if (in.Read(p->pEntry, len) != len) {
            // The index does not have this pattern yet, so it has to be deleted here.
            delete p;
            return false;
        }
        // Patterns get their ids from their order in the file, each going into the new last place.
        Stretch(Num_ele() + 1);
        Init(Num_ele(), p);
    }
    // The buffered reader went further than the index: the body starts right behind it.
    return f.Set_pos(in.Position());
}

bool compress_id(unsigned char* out, int& n, int id) {
    n = 0;
    if (id < 0 || id > P2MAX)
        return false;
    if (id <= P1MAX) {
        out[n++] = static_cast<unsigned char>(id);
        return true;
    }
    // With P1MAX at 236, id 500 gives k = 263 and the bytes 238, 7. The highest id, 1260, gives
    // 1023 and the bytes 240, 255.
    const int k = id - P1MAX - 1;
    out[n++] = static_cast<unsigned char>(P1MAX + 1 + k / 256);
    out[n++] = static_cast<unsigned char>(k % 256);
    return true;
}

// For a run only the token is consumed; its plain bytes are still to be read from the file.
char get_id(TDiskFile& f, int& id, int& run) {
    return read_token([&f](unsigned char& b) { return f.Get_byte(b); }, id, run);
}

int save_as_is(unsigned char* out, const unsigned char* in, int n) {
    int written = 0;
    auto piece = [&](int r) {
        if (infreq_methoD == 'A') {
            out[written++] = static_cast<unsigned char>(FIRST_RUN_BYTE - 1 + r);
        } else {
            // A run of 1,000 is 3 * 256 + 232 and opens with the bytes 244, 232.
            out[written++] = static_cast<unsigned char>(FIRST_RUN_BYTE + r / 256);
            out[written++] = static_cast<unsigned char>(r % 256);
        }
        for (int k = 0; k < r; ++k)
            out[written++] = *in++;
    };
    if (infreq_methoD != 'A' && infreq_methoD != 'F')
        return 0;
    // The longest run one token carries: 15 bytes in 'A'; 3,839 in 'F' (its bytes 255, 255).
    // A run of 3,840 would need a first byte of 256.
    const int longest = infreq_methoD == 'A' ? MAX_SHORT_RUN : MAX_LONG_RUN;
    // In method 'A' 40 bytes become runs of 15, 15 and 10, which makes 43 bytes written. A run of
    // exactly the longest length is left to the last call.
    while (n > longest) {
        piece(longest);
        n -= longest;
    }
    if (n > 0)
        piece(n);
    return written;
}

// Puts the id in front of n copied bytes and moves both positions on. The id is plain high and low
// byte, unlike compress_id: 300 becomes 1, 44. With n at 0 or below, not even the id is written.
void copy_bytes(unsigned char* out, int& opos, const unsigned char* in, int& ipos, int id, int n) {
    if (n <= 0)
        return;
    if (id >= 256)
        out[opos++] = static_cast<unsigned char>(id / 256);
    out[opos++] = static_cast<unsigned char>(id % 256);
    for (int k = 0; k < n; ++k)
        out[opos++] = in[ipos++];
}

void show_progress(TProgressTarget* bar, int done, int total) {
    if (!bar)
        return;
    // A file of one block or less has no "last block" to divide by: it is all done at once.
    int percent = total > 0 ? static_cast<int>(static_cast<long long>(done) * 100 / total) : 100;
    // A block number of -1, as set before the first block, would give a negative percentage.
    if (percent < 0)
        percent = 0;
    if (percent > 100)
        percent = 100;
    bar->SetPosition(percent);
    tslice();
}
