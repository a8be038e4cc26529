#include "crypto/container/room_check.h"

#include <algorithm>

#include "foundation/files/file_utils.h"
#include "foundation/files/native_path.h"
#include "platform/os/folder_handle.h"
#include "platform/os/folder_space.h"

namespace {

// As much as an unpacking leaves free: a disk filled to the last byte fails the user's other
// programs, and a file system's own records.
constexpr unsigned long long RESERVE_CAP = 1ULL << 30;
constexpr unsigned long long RESERVE_PARTS = 20;
constexpr unsigned long long KB = 1024;
constexpr unsigned long long MB = KB * KB;

unsigned long long divided(unsigned long long bytes, unsigned long long unit, bool up) {
    return bytes / unit + (up && bytes % unit != 0 ? 1 : 0);
}

// A size in words fine enough that the three figures of the box agree with one another: what
// is needed and what must stay free rounded up, what is free rounded down, each in a unit that
// keeps a small disk's figures apart ("680 KB", "1.3 MB"; whole MB from 10 MB on).
void append_size(TString& text, unsigned long long bytes, bool up) {
    if (bytes < KB) {
        text << static_cast<long long>(bytes) << (bytes == 1 ? u" byte" : u" bytes");
    } else if (bytes < MB) {
        text << static_cast<long long>(divided(bytes, KB, up)) << u" KB";
    } else if (bytes < 10 * MB) {
        const unsigned long long tenths = divided(bytes * 10, MB, up);
        text << static_cast<long long>(tenths / 10);
        if (tenths % 10 != 0)
            text << u'.' << static_cast<long long>(tenths % 10);
        text << u" MB";
    } else {
        text << static_cast<long long>(divided(bytes, MB, up)) << u" MB";
    }
}

} // namespace

void room_text(TString& err, const TString& target, unsigned long long needed, unsigned long long free_bytes,
               unsigned long long reserve) {
    TString folder;
    get_dir(folder, without_slash(target).Str_ptr());
    err << u"There is not enough room on the disk for:\n   " << target << u"\nin the folder:\n   "
        << without_slash(folder) << u"\nIt needs ";
    append_size(err, needed, true);
    err << u", but only ";
    append_size(err, free_bytes, false);
    err << u" are free there, of which ";
    append_size(err, reserve, true);
    err << u" must stay free."
        << u"\nNothing of yours was changed. Make room on that disk, or choose another folder, and try again.";
}

bool room_for_file(const TString& target, long long needed, TString& err) {
    TString folder;
    get_dir(folder, without_slash(target).Str_ptr());
    plat::os::TFolderHandle held;
    plat::os::TFolderSpace space;
    // A folder that cannot be opened, or a file system that cannot say, is told by the
    // write itself.
    if (!held.open(native_path(folder)) || !plat::os::folder_space(held.fd(), space))
        return true;
    const auto wanted = static_cast<unsigned long long>(std::max(needed, 0LL));
    const unsigned long long reserve = std::min(RESERVE_CAP, space.size / RESERVE_PARTS);
    if (wanted <= space.free && space.free - wanted >= reserve)
        return true;
    room_text(err, target, wanted, space.free, reserve);
    return false;
}
