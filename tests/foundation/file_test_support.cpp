/*
 * Helpers for the fixture: opening up a test's folder so it can be removed, building native paths
 * and picking shown boxes by title.
 */
#include "tests/foundation/file_test_support.h"

#include <dirent.h>
#include <sys/stat.h>

#include "foundation/files/native_path.h"

// The folder's own mode is changed first, since it may be locked against listing or removal.
void FileTest::chmod_all(const std::string& folder) {
    ::chmod(folder.c_str(), 0700);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    while (dirent* e = ::readdir(dir)) {
        std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        std::string p = folder + "/" + name;
        struct stat st {};
        // Looks at a link itself, so links are passed over and their targets keep their modes.
        if (::lstat(p.c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
            chmod_all(p);
        else if (S_ISREG(st.st_mode))
            ::chmod(p.c_str(), 0600);
    }
    ::closedir(dir);
}

TString FileTest::wpath(const std::string& name) const {
    TString out;
    append_native(out, path(name));
    return out;
}

std::vector<std::u16string> FileTest::boxes_titled(const std::u16string& title) const {
    std::vector<std::u16string> texts;
    for (const TShownBox& box : const_cast<TScopedUiDouble&>(ui)->boxes)
        if (box.title == title)
            texts.push_back(box.text);
    return texts;
}
