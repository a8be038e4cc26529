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
constexpr unsigned long long MB = 1024ULL * 1024;

// Rounded up: "0 MB" is not what a file of a few bytes needs.
unsigned long long mb_up(unsigned long long bytes) { return (bytes + MB - 1) / MB; }

} // namespace

void room_text(TString& err, const TString& target, unsigned long long needed, unsigned long long free_bytes,
               unsigned long long reserve) {
    TString folder;
    get_dir(folder, without_slash(target).Str_ptr());
    err << u"There is not enough room on the disk for:\n   " << target << u"\nin the folder:\n   "
        << without_slash(folder) << u"\nIt needs " << static_cast<long long>(mb_up(needed)) << u" MB, but only "
        << static_cast<long long>(free_bytes / MB) << u" MB are free there, of which "
        << static_cast<long long>(mb_up(reserve)) << u" MB must stay free."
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
