// The index build, body coder and body decoder of compressed files.
#include "crypto/compress/compressed_file.h"
#include "crypto/compress/file_io.h"
#include "crypto/compress/pattern_build.h"
#include "crypto/compress/pattern_index.h"
#include "crypto/state/engine_state.h"
#include "foundation/diag/messages.h"
#include "foundation/files/disk_file.h"
#include "foundation/text/tstring.h"

namespace {

// The blocks of a file from its current position, with the progress bar that follows them.
struct TFileBlocks {
    TDiskFile* file;
    int size;
    // Bytes delivered in the current pass. It has to go back to 0 whenever the file is rewound for
    // another pass.
    int read;
    TProgressTarget* bar;
    int last; // number of the last block
};

// Fills file_blocK; its length, 0 at the end, -1 when the file ends before its size.
int next_file_block(void* context) {
    auto* blocks = static_cast<TFileBlocks*>(context);
    const unsigned n = blocks->file->Get_block(file_blocK, PATTERN_BLOCK);
    // An empty read is a normal end only when all the bytes of the size were delivered. A file
    // that stops early gives -1, which create_index and compress_file turn into a failure.
    if (n == 0)
        return blocks->read < blocks->size ? -1 : 0;
    blocks->read += static_cast<int>(n);
    return static_cast<int>(n);
}

void block_progress(void* context) {
    auto* blocks = static_cast<TFileBlocks*>(context);
    show_progress(blocks->bar, block_nuM, blocks->last);
}

// Rounds up to whole blocks and counts from 0: with blocks of 32,768 bytes, a file of 32,768 gives
// 0, one of 32,769 gives 1 and an empty one gives -1.
int last_block(int size) { return (size + PATTERN_BLOCK - 1) / PATTERN_BLOCK - 1; }

// The comparison without the developer log: the next n bytes of the file are data.
bool same_bytes(TDiskFile& file, const unsigned char* data, int n) {
    // buffeR2 holds CMP_PIECE bytes, so n must not be larger. A short read means the file ended
    // before the expansion and counts as a difference.
    if (static_cast<int>(file.Get_block(buffeR2, static_cast<unsigned>(n))) != n)
        return false;
    for (int k = 0; k < n; ++k) {
        if (buffeR2[k] != data[k])
            return false;
    }
    return true;
}

// One block of n bytes in file_blocK as byte ids and literal runs.
bool code_block(int n, TByteSink& sink) {
    // Takes positions in file_blocK, the end not included. A whole block as one run still fits
    // cb_buffeR: in runs of 15 it needs 2,185 run bytes, and the buffer has 2,200 beyond the
    // block.
    auto write_run = [&sink](int from, int to) {
        const int k = save_as_is(cb_buffeR, file_blocK + from, to - from);
        return sink.Put(cb_buffeR, k);
    };
    auto write_id = [&sink](const TFPattern& p) {
        unsigned char id[2];
        int k = 0;
        return compress_id(id, k, p.id) && sink.Put(id, k);
    };
    return parse_block(n, write_run, write_id);
}

void report_cut(int pos) {
    TString text(u"Compressed file ends inside a token: pos=");
    text << pos;
    test_box(text.Str_ptr());
}

} // namespace

bool readable_body_methods() { return choose_methoD == 'A' && (infreq_methoD == 'A' || infreq_methoD == 'F'); }

bool all_positions(int file_size) { return file_size / PATTERN_BLOCK - 1 < 61; }

bool create_index(TDiskFile& file, TProgressTarget* bar) {
    const int size = file.Size();
    start_index(false, FILE_MAX_W, all_positions(size));
    if (!file.Rewind())
        return false;
    TFileBlocks blocks{&file, size, 0, bar, last_block(size)};
    int n = 0;
    while ((n = next_file_block(&blocks)) > 0) {
        if (!count_block(n))
            return false;
        block_progress(&blocks);
    }
    if (n < 0 || !file.Rewind())
        return false;
    // finish_index reads the file a second time through the same callback. Without this reset, a
    // file ending early in that pass would look like a normal end.
    blocks.read = 0;
    return finish_index(next_file_block, &blocks, block_progress);
}

char compress_file(TDiskFile& in, TDiskFile& out, int& saved, TProgressTarget* bar) {
    // The gap-map choice writes no body, and other literal letters write no runs: the file
    // would not expand to its source.
    if (!readable_body_methods())
        return 'E';
    // The header is written only at position 0, so an out that already holds header and index
    // simply gets the body behind them.
    if (!in.Rewind() || !save_cf_header(out))
        return 'E';
    ++pattern_indeX.pass;
    block_nuM = -1;
    const int size = in.Size();
    TByteSink sink(&out);
    TFileBlocks blocks{&in, size, 0, bar, last_block(size)};
    int n = 0;
    while ((n = next_file_block(&blocks)) > 0) {
        ++block_nuM;
        new_block(n);
        if (!code_block(n, sink))
            return 'E';
        block_progress(&blocks);
    }
    // The last bytes still sit in the sink. They must reach the file before its size is taken, or
    // the saving would come out too large.
    if (n < 0 || !sink.Flush())
        return 'E';
    pattern_indeX.Calc(0);
    saved = size - out.Size();
    return saved >= 1 ? 'Y' : '>';
}

// Turns each token into a pointer and a length, compares those bytes if asked, then puts them in
// the sink. On a result other than DONE, out may already hold part of the expansion, because the
// sink writes whenever 65,536 bytes have gathered.
TExpanded expand_body(TDiskFile& in, TDiskFile* out, TDiskFile* compare, bool report) {
    ++pattern_indeX.pass;
    TByteSource source(in);
    TByteSink sink(out);
    for (;;) {
        int id = 0;
        int run = 0;
        // Taken before the token is read, so that a report points to its first byte.
        const int at = source.Position();
        const char result = read_token([&source](unsigned char& b) { return source.Next(b); }, id, run);
        if (result == 'X')
            break;
        if (result != 'Y') {
            report_cut(at);
            return TExpanded::DAMAGED;
        }
        const unsigned char* piece = cb_buffeR;
        // In method 'F' the bytes 241, 0 decode to run 0 and id 0, so an empty run ends in the
        // invalid id branch.
        int n = run;
        if (run > 0) {
            if (source.Read(cb_buffeR, run) != run) {
                report_cut(at);
                return TExpanded::DAMAGED;
            }
        } else if (id < 1 || id > pattern_indeX.Num_ele()) {
            // Names the id and positions only: the patterns are pieces of the user's data.
            TString text(u"Invalid id in compressed file: ");
            text << id << u"\nsize=" << pattern_indeX.Num_ele() << u" pos=" << at << u" infreq_len=" << run;
            test_box(text.Str_ptr());
            return TExpanded::DAMAGED;
        } else {
            const TFPattern& p = pattern_indeX[id];
            piece = p.pEntry;
            n = p.len;
        }
        if (compare && !(report ? file_same(*compare, piece, run > 0 ? 0 : id, n) : same_bytes(*compare, piece, n)))
            return TExpanded::DIFFERENT;
        if (!sink.Put(piece, n))
            return TExpanded::WRITE_FAILED;
    }
    if (!sink.Flush())
        return TExpanded::WRITE_FAILED;
    // Each comparison moved this file on by the length of its piece. A position short of the size
    // means that the expansion matched only its beginning.
    if (compare && compare->Get_pos() < compare->Size()) {
        if (report) {
            cmp_msG << u"\n\n"
                    << compare->Name() << u" is longer: it has " << compare->Size() << u" bytes, the expansion ends at "
                    << compare->Get_pos();
            test_box(cmp_msG.Str_ptr());
        }
        return TExpanded::DIFFERENT;
    }
    return TExpanded::DONE;
}

bool decompress_file(TDiskFile& in, TDiskFile& out, const char16_t* compare) {
    if (out.Get_pos() != 0)
        return false;
    TDiskFile original;
    const bool comparing = compare && *compare;
    if (comparing && !open_for_compare(original, compare))
        return false;
    // file_same adds to this log, so lines of an earlier run would otherwise appear in the reports
    // of this one.
    cmp_msG = u"";
    return expand_body(in, &out, comparing ? &original : nullptr, true) == TExpanded::DONE;
}
