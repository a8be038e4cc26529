/*
 * Walks a folder tree depth first and removes what a visitor lets go. contents() lists a folder
 * and passes each entry to one(), which asks the visitor about non-folders and sends folders to
 * folder(), which calls contents() again and then removes the emptied folder. Failures go through
 * fail(), which tells the visitor, remembers the first one and notes whether to stop. A false
 * result travels up and keeps the folders above from being removed.
 */
#include "platform/os/folder_walk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

#include "platform/os/folder_listing.h"

namespace plat::os {

namespace {

TEntryKind kind_of(mode_t mode) {
    if (S_ISDIR(mode))
        return TEntryKind::Folder;
    if (S_ISREG(mode))
        return TEntryKind::File;
    return S_ISLNK(mode) ? TEntryKind::Link : TEntryKind::Other;
}

// An inode number is unique just within its device, so both must agree.
bool same_entry(const struct stat& st, const TEntryId& id) {
    return static_cast<uint64_t>(st.st_dev) == id.device && static_cast<uint64_t>(st.st_ino) == id.inode;
}

// Avoids a doubled slash when the walk starts at "/".
std::string joined(const std::string& shown, const std::string& name) {
    return !shown.empty() && shown.back() == '/' ? shown + name : shown + "/" + name;
}

class TWalk {
public:
    explicit TWalk(TWalkVisitor& visitor) : visitoR(visitor) {}

    // True when everything in the folder went or was kept without a failure.
    bool contents(int folder_fd, const std::string& shown) {
        // The names are all read before the first removal, so deleting entries cannot disturb the
        // listing.
        std::vector<std::string> names;
        if (TOsResult r = list_names_at(folder_fd, shown, names); !r)
            return fail(folder_of(folder_fd, shown), TWalkFailure::Open, std::move(r));
        bool whole = true;
        for (const std::string& name : names) {
            if (stoppeD)
                return false;
            TFolderEntry entry;
            TOsResult r = entry_at(folder_fd, name, joined(shown, name), entry);
            if (!r && r.code == ERROR_FILE_NOT_FOUND)
                continue; // gone meanwhile
            // The call stands left of && so that it runs even when an earlier entry has failed;
            // the other way round, the first failure would skip the rest of the folder.
            if (!r)
                whole = fail(entry, TWalkFailure::Open, std::move(r)) && whole;
            else
                whole = one(entry) && whole;
        }
        return whole && !stoppeD;
    }

    bool one(const TFolderEntry& entry) {
        if (entry.kind == TEntryKind::Folder)
            return folder(entry);
        TOsResult why = TOsResult::success();
        switch (visitoR.entry(entry, why)) {
        case TWalkAnswer::Remove: return remove(entry);
        case TWalkAnswer::Removed:
        // A kept entry counts as settled, so folder() still tries to remove the folder around it;
        // that fails because it is not empty and is reported as RemoveFolder.
        case TWalkAnswer::Keep: return true;
        case TWalkAnswer::Failed: break;
        }
        return fail(entry, TWalkFailure::Visitor, std::move(why));
    }

    // Moves the stored failure out, so it is to be called once, after the walk.
    TOsResult result() { return std::move(firsT); }

private:
    // Stands for a folder that could not be listed: folder_fd is that folder itself, not its
    // parent, and name stays empty.
    static TFolderEntry folder_of(int folder_fd, const std::string& shown) {
        TFolderEntry entry;
        entry.folder_fd = folder_fd;
        entry.shown = shown;
        entry.kind = TEntryKind::Folder;
        return entry;
    }

    bool fail(const TFolderEntry& entry, TWalkFailure what, TOsResult why) {
        if (!visitoR.failed(entry, what, why))
            stoppeD = true;
        // Still success means this is the first failure. Later ones reach the visitor alone, and
        // the thread's last error may by then differ from the stored result.
        if (firsT)
            firsT = std::move(why);
        return false;
    }

    // Without AT_REMOVEDIR, unlinkat refuses a folder that has meanwhile taken the name, and a
    // link is removed without touching its target.
    bool remove(const TFolderEntry& entry) {
        // A name the visitor's own work already took away is as good as removed.
        if (::unlinkat(entry.folder_fd, entry.name.c_str(), 0) == 0 || errno == ENOENT)
            return true;
        return fail(entry, TWalkFailure::RemoveFile, TOsResult::from_errno(errno, "cannot remove " + entry.shown));
    }

    // The descriptor stays in use while everything below is walked, so each level of depth holds
    // one more open.
    bool folder(const TFolderEntry& entry) {
        TFolderHandle sub;
        if (TOsResult r = sub.open_in(entry.folder_fd, entry.name, entry.shown); !r)
            return fail(entry, TWalkFailure::Open, std::move(r));
        struct stat opened {};
        // Compares the folder actually opened with the one recorded by entry_at, before anything
        // inside is listed or removed.
        if (::fstat(sub.fd(), &opened) != 0 || !same_entry(opened, entry.id))
            return fail(entry, TWalkFailure::Open,
                        TOsResult::failure(ERROR_ACCESS_DENIED, "cannot open " + entry.shown +
                                                                    ": it is no longer the folder that was there"));
        // The cause was already reported further down, so the folder stays without a second
        // report.
        if (!contents(sub.fd(), entry.shown))
            return false;
        if (::unlinkat(entry.folder_fd, entry.name.c_str(), AT_REMOVEDIR) != 0)
            return fail(entry, TWalkFailure::RemoveFolder,
                        TOsResult::from_errno(errno, "cannot remove " + entry.shown));
        return true;
    }

    TWalkVisitor& visitoR;
    TOsResult firsT = TOsResult::success();
    bool stoppeD = false;
};

} // namespace

// folder_fd is stored, not duplicated: it must stay open as long as the entry is used.
TOsResult entry_at(int folder_fd, const std::string& name, const std::string& shown, TFolderEntry& entry) {
    entry = {};
    entry.folder_fd = folder_fd;
    entry.name = name;
    entry.shown = shown;
    struct stat st {};
    if (::fstatat(folder_fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return TOsResult::from_errno(errno, "cannot read " + shown);
    entry.kind = kind_of(st.st_mode);
    entry.id = {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
    entry.read_only = !(st.st_mode & S_IWUSR);
    entry.own = st.st_uid == ::geteuid();
    entry.names = st.st_nlink;
    entry.size = st.st_size;
    return TOsResult::success();
}

TOsResult open_same_file(const TFolderEntry& entry, TFile& file, uint64_t& names) {
    names = 0;
    if (TOsResult r = file.open_at(entry.folder_fd, entry.name, entry.shown, O_RDWR | O_NOFOLLOW, 0); !r)
        return r;
    struct stat opened {};
    // The name may have been given to another file between the listing and the opening. The file
    // is closed before the failure is made, so the last error is the one returned here.
    if (::fstat(file.fd(), &opened) != 0 || !same_entry(opened, entry.id) || !S_ISREG(opened.st_mode)) {
        (void)file.close();
        return TOsResult::failure(ERROR_ACCESS_DENIED,
                                  "cannot open " + entry.shown + ": it is no longer the file that was there");
    }
    names = opened.st_nlink;
    return TOsResult::success();
}

TOsResult walk_at(int folder_fd, const std::string& shown, TWalkVisitor& visitor) {
    TWalk walk(visitor);
    (void)walk.contents(folder_fd, shown);
    return walk.result();
}

// The entry should come from entry_at: a folder whose id was not filled in fails the identity
// check.
TOsResult walk_entry(const TFolderEntry& entry, TWalkVisitor& visitor) {
    TWalk walk(visitor);
    (void)walk.one(entry);
    return walk.result();
}

} // namespace plat::os
