#include "platform/zip/private_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace plat::zip {

int rename_no_replace(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // A file system without the no-replace rename: look first, accepting the short window.
    struct stat st;
    if (lstat(to.c_str(), &st) == 0)
        return EEXIST;
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

void remove_tree(const std::string& path, const TDiscardFile& discard) {
    struct stat st;
    if (lstat(path.c_str(), &st) != 0)
        return;
    if (S_ISDIR(st.st_mode)) {
        if (DIR* dir = opendir(path.c_str())) {
            std::vector<std::string> names;
            while (const dirent* e = readdir(dir))
                if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                    names.emplace_back(e->d_name);
            closedir(dir);
            for (const std::string& name : names)
                remove_tree(path + "/" + name, discard);
        }
        rmdir(path.c_str());
        return;
    }
    if (S_ISREG(st.st_mode) && discard)
        discard(path);
    unlink(path.c_str());
}

TZipResult TPrivateFolder::Make(const std::string& parent) {
    std::string pattern = parent + "/.zelvane-unzip-XXXXXX";
    if (!mkdtemp(pattern.data()))
        return TZipResult::Fail("cannot create a work folder in " + parent + ": " + std::strerror(errno));
    patH = pattern;
    return {};
}

TZipResult TPrivateFolder::MoveOut(const std::vector<std::pair<std::string, std::string>>& moves) {
    for (size_t i = 0; i < moves.size(); ++i) {
        const int err = rename_no_replace(patH + "/" + moves[i].first, moves[i].second);
        if (err == 0)
            continue;
        for (size_t j = i; j-- > 0;)
            rename_no_replace(moves[j].second, patH + "/" + moves[j].first);
        return TZipResult::Fail("cannot move the unpacked " + moves[i].second + " into place: " +
                                (err == EEXIST ? std::string("it already exists") : std::strerror(err)));
    }
    return {};
}

void TPrivateFolder::Remove() {
    if (patH.empty())
        return;
    remove_tree(patH, discarD);
    patH.clear();
}

} // namespace plat::zip
