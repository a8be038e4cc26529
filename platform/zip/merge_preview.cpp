#include "platform/zip/merge_preview.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/os/folder_handle.h"
#include "platform/zip/folder_cursor.h"
#include "platform/zip/merge_judge.h"
#include "platform/zip/unheld_names.h"

namespace plat::zip {

namespace {

// The archive holds a time to its own step (a second, or two without the extended field), cut
// down to it: a copy whose time falls in a later step than the stored one was changed after
// the archive's was taken, and one in the same step cannot be told from the archive's own.
bool changed_after(const struct stat& old, const TZipEntry& entry) {
    const time_t step = std::max<time_t>(entry.mtime_step, 1);
    return old.st_mtime - entry.mtime >= step;
}

// What the user is told of a namesake the merge would replace, judged as the merge judges it.
TZipResult judged(int parent, const TUnpackNode& node, const std::string& path, const std::string& shown,
                  const struct stat& old, const std::vector<TZipEntry>& entries, TNamesake& n) {
    n = TNamesake{path, false, false, TRefusal::None};
    if (TZipResult r = judge_namesake(parent, node.name, shown, old, n.refused); !r)
        return r;
    n.read_only = S_ISREG(old.st_mode) && !(old.st_mode & S_IWUSR);
    n.link = S_ISLNK(old.st_mode);
    n.newer = S_ISREG(old.st_mode) && node.entry >= 0 && changed_after(old, entries[static_cast<size_t>(node.entry)]);
    return {};
}

} // namespace

TZipResult preview_merge(const TUnpackPlan& plan, const std::vector<TZipEntry>& entries, const os::TFolderHandle& dest,
                         std::vector<TNamesake>& found) {
    found.clear();
    const std::vector<TUnpackNode>& nodes = plan.Nodes();
    // Folders of the plan that dest has too: their entries are merged one by one.
    std::vector<bool> merged(nodes.size(), false);
    std::vector<bool> judged_writable(nodes.size(), false);
    merged[0] = true;
    TFolderCursor cursor(dest.fd(), plan);
    for (const uint32_t id : plan.PreOrder()) {
        const TUnpackNode& node = nodes[id];
        if (!merged[node.parent])
            continue; // below a folder that the merge adds whole
        const int parent = cursor.Open(node.parent);
        const std::string path = plan.PathOf(id);
        struct stat old {};
        const bool there = parent >= 0 && ::fstatat(parent, node.name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
        const int err = there ? 0 : errno;
        // A name the disk cannot hold is nowhere there: the unpacking leaves it out and says so.
        if (!there && (parent < 0 || (err != ENOENT && !name_refused(parent, err))))
            return TZipResult::Fail("cannot look at " + dest.shown(path) + ": " + std::strerror(err));
        if (there && node.folder && S_ISDIR(old.st_mode)) {
            merged[id] = true;
            continue;
        }
        // The folder takes a new entry or a replaced one: either is a rename into it.
        if (!judged_writable[node.parent]) {
            judged_writable[node.parent] = true;
            if (::faccessat(parent, ".", W_OK | X_OK, AT_EACCESS) != 0)
                found.push_back(
                    {node.parent == 0 ? std::string() : plan.PathOf(node.parent), false, false, TRefusal::NotWritable});
        }
        if (there) {
            TNamesake n;
            if (TZipResult r = judged(parent, node, path, dest.shown(path), old, entries, n); !r)
                return r;
            found.push_back(std::move(n));
        }
    }
    return {};
}

} // namespace plat::zip
