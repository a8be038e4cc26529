#include "platform/zip/merge_judge.h"

#include <unistd.h>

#include "platform/os/folder_listing.h"
#include "platform/os/last_error.h"

namespace plat::zip {

TZipResult judge_namesake(int parent_fd, const std::string& name, const std::string& shown, const struct stat& old,
                          TRefusal& refusal) {
    refusal = TRefusal::None;
    // A read-only file of the user's goes as any other (a rename in a folder the user may write
    // to); one of another user's is never taken from them.
    if (old.st_uid != ::geteuid()) {
        refusal = TRefusal::NotYours;
        return {};
    }
    if (!S_ISDIR(old.st_mode))
        return {};
    bool empty = false;
    if (plat::os::TOsResult r = plat::os::folder_empty_at(parent_fd, name, shown, empty); !r) {
        if (r.code != plat::os::ERROR_ACCESS_DENIED)
            return TZipResult::Fail(r.message);
        refusal = TRefusal::Unreadable;
        return {};
    }
    if (!empty)
        refusal = TRefusal::NotEmpty;
    return {};
}

} // namespace plat::zip
