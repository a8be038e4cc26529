#include "crypto/container/room_check.h"

#include <algorithm>

#include "crypto/workfile/work_file.h"
#include "foundation/files/file_utils.h"
#include "foundation/files/native_path.h"
#include "platform/os/folder_handle.h"
#include "platform/os/folder_space.h"

namespace {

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
    TString figures(u"\nIt needs ");
    append_size(figures, needed, true);
    figures << u", but only ";
    append_size(figures, free_bytes, false);
    figures << u" are free there, of which ";
    append_size(figures, reserve, true);
    figures << u" must stay free.";
    out_of_room_text(err, target, figures);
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
    const unsigned long long reserve = plat::os::unpack_reserve(space.size);
    if (wanted <= space.free && space.free - wanted >= reserve)
        return true;
    room_text(err, target, wanted, space.free, reserve);
    return false;
}
