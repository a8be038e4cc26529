#include "crypto/zipstep/erase_packed.h"

#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "crypto/erase/secure_erase.h"
#include "foundation/files/native_path.h"
#include "foundation/text/tstring.h"
#include "platform/os/file_ops.h"
#include "platform/zip/pack_scan.h"

namespace {

void add_line(TString& out, const std::string& path, const char* why) {
    out << u"   ";
    append_native(out, path);
    out << u" (" << why << u")\n";
}

// Still the file that went into the archive: the same file, size and time.
bool still_packed(const std::string& path, const plat::zip::TPackedItem& item) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == item.device &&
           st.st_ino == item.inode && st.st_size == item.size && st.st_mtim.tv_sec == item.mtime &&
           st.st_mtim.tv_nsec == item.mtime_ns;
}

size_t depth(const std::string& path) { return static_cast<size_t>(std::count(path.begin(), path.end(), '/')); }

} // namespace

TString erase_packed(const TString& folder, const plat::zip::TPackReport& report) {
    std::string top = native_path(folder);
    while (top.size() > 1 && top.back() == '/')
        top.pop_back();
    TString stays;
    for (const plat::zip::TLeftOut& left : report.left_out)
        add_line(stays, left.path, plat::zip::left_out_words(left.kind));
    std::vector<const plat::zip::TPackedItem*> folders;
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
        TString name;
        append_native(name, path);
        if (!erase_file(name))
            add_line(stays, item.path, "could not be erased");
    }
    // Deepest first; a folder that still holds something stays, with what it holds.
    std::stable_sort(folders.begin(), folders.end(),
                     [](const auto* a, const auto* b) { return depth(a->path) > depth(b->path); });
    for (const plat::zip::TPackedItem* item : folders)
        (void)plat::os::remove_empty_folder(top + "/" + item->path);
    if (!plat::os::remove_empty_folder(top) && stays.IsEmpty()) {
        stays << u"   ";
        append_native(stays, top);
        stays << u" (could not be removed)\n";
    }
    return stays;
}

TString left_out_of_packing(const TString& folder) {
    std::string top = native_path(folder);
    while (top.size() > 1 && top.back() == '/')
        top.pop_back();
    TString lines;
    for (const plat::zip::TLeftOut& left : plat::zip::entries_left_out(top))
        add_line(lines, left.path, plat::zip::left_out_words(left.kind));
    return lines;
}
