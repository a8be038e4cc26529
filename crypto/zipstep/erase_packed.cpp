/*
 * Removes the original of a packed folder, working from the pack report rather than from what the
 * folder holds now, and returns text naming what stays. Files go first, then the folders and last
 * the top, since a folder can go only once it is empty. The lines share the layout add_line gives
 * them, and split_contents_kept sorts them by that ending, so the two must change together.
 */
#include "crypto/zipstep/erase_packed.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "crypto/erase/secure_erase.h"
#include "foundation/files/native_path.h"
#include "foundation/text/tstring.h"
#include "platform/os/file_ops.h"
#include "platform/os/path_parts.h"
#include "platform/zip/pack_scan.h"

namespace {

void add_line(TString& out, const std::string& path, const char16_t* why) {
    out << u"   ";
    append_shown(out, path);
    out << u" (" << why << u")\n";
}

void add_line(TString& out, const std::string& path, const char* why) {
    TString words;
    words << why;
    add_line(out, path, words.Str_ptr());
}

// Still the file that went into the archive: the same file, size and time.
bool still_packed(const std::string& path, const plat::zip::TPackedItem& item) {
    plat::os::TFileInfo now;
    // The seconds are widened before the multiplication so that the product is made in 64 bits: 2
    // s and 5 ns compare as 2000000005.
    return plat::os::file_info(path, now, false) && now.is_regular && now.device == item.device &&
           now.inode == item.inode && now.size == item.size &&
           now.mtime_ns == static_cast<int64_t>(item.mtime) * 1000000000 + item.mtime_ns;
}

// Counts slashes, so "a/b/c" gives 2 and "a" gives 0; only the order matters to the sort.
size_t depth(const std::string& path) { return static_cast<size_t>(std::count(path.begin(), path.end(), '/')); }

} // namespace

TString erase_packed(const TString& folder, const plat::zip::TPackReport& report) {
    const std::string top = plat::os::without_slash(native_path(folder));
    TString stays;
    for (const plat::zip::TLeftOut& left : report.left_out)
        add_line(stays, left.path, plat::zip::left_out_words(left.kind));
    std::vector<const plat::zip::TPackedItem*> folders;
    // Files of which a name went but whose contents were left for another name; a later name
    // of the same file in the folder is its last one, and its erase overwrites them after all.
    std::vector<std::pair<std::pair<uint64_t, uint64_t>, std::string>> kept;
    for (const plat::zip::TPackedItem& item : report.packed) {
        if (item.folder) {
            folders.push_back(&item);
            continue;
        }
        const std::string path = top + "/" + item.path;
        if (!still_packed(path, item)) {
            add_line(stays, item.path, "changed after it was encrypted");
            continue;
        }
        const auto id = std::make_pair(item.device, item.inode);
        switch (erase_path(path)) {
        // With two packed names a and b of one file, a is kept first, then b is erased and takes
        // a's entry out, so neither gets a line. Hence these lines are written only after the
        // loop.
        case TEraseResult::Erased: std::erase_if(kept, [&id](const auto& k) { return k.first == id; }); break;
        case TEraseResult::ContentsKept: kept.emplace_back(id, item.path); break;
        case TEraseResult::Failed: add_line(stays, item.path, "could not be erased"); break;
        }
    }
    for (const auto& [id, path] : kept)
        add_line(stays, path, CONTENTS_KEPT_WORDS);
    // Deepest first; a folder that still holds something stays, with what it holds.
    std::stable_sort(folders.begin(), folders.end(),
                     [](const auto* a, const auto* b) { return depth(a->path) > depth(b->path); });
    for (const plat::zip::TPackedItem* item : folders)
        (void)plat::os::remove_empty_folder(top + "/" + item->path);
    // The top gets a line only when no other line explains why it stays, as when a file added
    // after the packing, unknown to the report, holds it.
    if (!plat::os::remove_empty_folder(top) && stays.IsEmpty()) {
        stays << u"   ";
        append_shown(stays, top);
        stays << u" (could not be removed)\n";
    }
    return stays;
}

void split_contents_kept(const TString& lines, TString& kept, TString& rest) {
    TString tail(u" (");
    tail << CONTENTS_KEPT_WORDS << u")";
    // Both views borrow their strings' buffers, so neither output may be the same object as lines.
    const std::u16string_view all(lines.Str_ptr(), static_cast<size_t>(lines.Length()));
    const std::u16string_view mark(tail.Str_ptr(), static_cast<size_t>(tail.Length()));
    for (size_t at = 0; at < all.size();) {
        // A last line without a newline ends at the text's size: "x\ny" gives 0 to 1, then 2 to 3,
        // and the next start, 4, ends the loop.
        const size_t end = std::min(all.find(u'\n', at), all.size());
        const std::u16string_view line = all.substr(at, end - at);
        TString& into = line.ends_with(mark) ? kept : rest;
        into.Append(line.data(), static_cast<int>(line.size()));
        into << u'\n';
        at = end + 1;
    }
}

TString left_out_of_packing(const TString& folder) {
    const std::string top = plat::os::without_slash(native_path(folder));
    TString lines;
    // Uses the same words for a kind as erase_packed does.
    for (const plat::zip::TLeftOut& left : plat::zip::entries_left_out(top))
        add_line(lines, left.path, plat::zip::left_out_words(left.kind));
    return lines;
}
