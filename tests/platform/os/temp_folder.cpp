/*
 * Gives a test a private folder on disk, with helpers to write, read and list what is in it. The
 * constructor keeps the new folder's path in path_, and the destructor walks the tree to loosen
 * permissions before it hands the whole of it to remove_tree. The helpers report no errors: a file
 * or folder that cannot be opened reads as empty text.
 */
#include "tests/platform/os/temp_folder.h"

#include <algorithm>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <vector>

#include "platform/os/file_ops.h"
#include "platform/os/user_dirs.h"

TTempFolder::TTempFolder() { (void)plat::os::make_private_folder(plat::os::temp_folder(), "zelvane-test-", path_); }

TTempFolder::~TTempFolder() {
    if (path_.empty())
        return;
    // Tests leave read-only files behind on purpose; make them removable first.
    std::vector<std::string> stack{path_};
    // Each folder gets mode 0700 before it is opened, since one left without read rights could not
    // be listed.
    while (!stack.empty()) {
        std::string folder = stack.back();
        stack.pop_back();
        ::chmod(folder.c_str(), 0700);
        if (DIR* dir = ::opendir(folder.c_str())) {
            while (dirent* e = ::readdir(dir)) {
                std::string name = e->d_name;
                if (name == "." || name == "..")
                    continue;
                struct stat st {};
                std::string path = folder + "/" + name;
                // lstat does not follow links, so a link to a folder is not entered and its target
                // keeps its mode.
                if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                    stack.push_back(path);
                else if (S_ISREG(st.st_mode))
                    ::chmod(path.c_str(), 0600);
            }
            ::closedir(dir);
        }
    }
    (void)plat::os::remove_tree(path_);
}

std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void write_all(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string listing(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(dir)) {
            std::string name = e->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(dir);
    }
    std::sort(names.begin(), names.end());
    std::string out;
    for (const auto& n : names)
        out += (out.empty() ? "" : " ") + n;
    return out;
}
