/*
 * Decides whether a folder may be installed into, in two stages. install_folder_refusal rules out
 * places where an installation cannot belong, working on the resolved path and giving the first
 * reason that fits. For other folders users_entries lists what is there, and
 * install_among_users_files asks whether to install beside it. The list matters only when
 * users_entries returned true; otherwise `failure` is what the user should be told.
 */
#include "setup/wizard/own_folder.h"

#include <filesystem>
#include <initializer_list>
#include <string>

#include "foundation/diag/messages.h"
#include "foundation/files/file_utils.h"
#include "foundation/files/native_path.h"
#include "foundation/files/temp_space.h"
#include "platform/os/file_ops.h"
#include "platform/os/user_dirs.h"
#include "records/settings/perm_vars.h"
#include "setup/common/setup_globals.h"
#include "setup/uninstall/name_lists.h"
#include "setup/uninstall/remove_files.h"
#include "setup/uninstall/unfit_folders.h"

namespace {

// The trees the system's packages and the kernel keep; nothing of the user's is made there.
const char* const SYSTEM_TREES[] = {"/bin",    "/boot", "/dev", "/etc",  "/lib", "/lib32", "/lib64",
                                    "/libx32", "/proc", "/run", "/sbin", "/sys", "/usr"};

// The folder as the file system finds it: links above it resolved, so that a link of the
// user's to /usr counts as /usr.
std::string resolved(const std::string& folder) {
    // weakly_canonical also takes a folder not made yet: the part that exists is resolved and the
    // rest is tidied as text. With a link /home/u/l to /usr, "/home/u/l/app" becomes "/usr/app".
    // On an error the path is only tidied, links unresolved.
    std::error_code error;
    const std::filesystem::path real = std::filesystem::weakly_canonical(folder, error);
    std::string text = (error ? std::filesystem::path(folder).lexically_normal() : real).string();
    // A trailing '/' would defeat the text comparisons below; "/" itself is kept.
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    return text;
}

// The added '/' makes the match stop at a whole name: "/usr/share" is below "/usr", but "/usrdata"
// is not.
bool below_or_at(const std::string& folder, const std::string& tree) {
    return folder == tree || folder.rfind(tree + "/", 0) == 0;
}

bool system_folder(const std::string& folder) {
    // Every folder straight below "/" is the system's (/opt, /srv, /var, /home, /mnt, ...).
    if (folder.rfind('/') == 0)
        return true;
    for (const char* tree : SYSTEM_TREES)
        if (below_or_at(folder, tree))
            return true;
    return false;
}

// The folders of the desktop's own files, which hold the entries and settings of every program.
bool desktop_folder(const std::string& folder) {
    // same_file is joined by a comparison of resolved names, which needs no existing folder. Only
    // these folders themselves match, so a program folder below data_home() passes this test.
    for (const std::string& own : {plat::os::data_home(), plat::os::data_home() + "/applications",
                                   plat::os::config_home(), plat::os::state_home(), plat::os::desktop_folder()})
        if (!own.empty() && (plat::os::same_file(folder, own) || folder == resolved(own)))
            return true;
    return false;
}

// The order decides which reason is shown. With the home folder /home/u, "/home" is told as
// holding it, although system_folder would refuse it too.
const char16_t* refusal_reason(const std::string& given) {
    const std::string folder = resolved(given);
    if (plat::os::same_file(folder, plat::os::home_folder()) || folder == resolved(plat::os::home_folder()))
        return u"This is your home folder: the program's\nfiles would lie among your own, and no\nuninstall could "
               u"tell them apart.";
    // The arguments are swapped on purpose: this asks whether the home folder lies below the
    // chosen one.
    if (is_home_or_above(folder) || below_or_at(resolved(plat::os::home_folder()), folder))
        return u"This folder holds your home folder: the\nprogram's files would lie among your own,\nand no "
               u"uninstall could tell them apart.";
    if (in_temp_space(folder))
        return u"This folder is temporary space, which the\nsystem empties: the installation would\nnot last.";
    if (system_folder(folder))
        return u"This is a folder of the system: its files\nbelong to the system and its packages,\nnot to a "
               u"program of yours.";
    if (unfit_program_folder(folder))
        return u"This is the top folder of a disk: the\nprogram's files would lie among everything\nelse on it.";
    if (desktop_folder(folder))
        return u"Your desktop keeps its own files in this\nfolder: the program's files would lie\namong them.";
    return nullptr;
}

// An installation: the program or its settings file is there.
bool holds_installation(const TString& folder) {
    TString program(folder);
    program << u'/' << secure_exE[0];
    char16_t name[18] = {};
    setup_perm(name, secure_exE[0]);
    TString settings(folder);
    settings << u'/' << name;
    // Either file is enough, so an installation that has lost its program but kept its settings
    // still counts.
    return file_exists(program.Str_ptr()) || file_exists(settings.Str_ptr());
}

} // namespace

TString install_folder_refusal(const TString& folder) {
    const char16_t* reason = refusal_reason(native_path(folder));
    if (!reason)
        return {};
    // The box names the folder as given, not the resolved path the tests used, so the user
    // recognises it.
    TString text(u"Cannot install into:\n   ");
    text << folder << u"\n" << reason << u"\n\nChoose a folder of its own, which the install makes.";
    return text;
}

bool users_entries(const TString& folder, std::vector<TString>& names, TString& failure) {
    names.clear();
    failure = u"";
    // A missing folder or an existing installation leaves `names` empty, so an update is not
    // questioned about files already there.
    if (!is_a_folder(folder.Str_ptr()) || holds_installation(folder))
        return true;
    return kept_entries(folder, names, failure);
}

bool install_among_users_files(const TString& folder, const std::vector<TString>& names) {
    // named_shares is given one list and sets how many names the box shows. If it allows 8 of 12,
    // the text ends with "... and 4 more".
    const std::vector<size_t> shown = named_shares({names.size()});
    TString text(u"The folder\n   ");
    text << folder << u"\nalready holds " << static_cast<int>(names.size())
         << (names.size() == 1 ? u" file or folder" : u" files or folders") << u" of yours:";
    for (size_t i = 0; i < shown[0]; ++i)
        text << u"\n      " << names[i];
    if (shown[0] < names.size())
        text << u"\n      ... and " << static_cast<int>(names.size() - shown[0]) << u" more";
    text << u"\n\nThe program's files would lie among them.\nThey stay as they are, and an uninstall\nleaves them "
            u"there, with the folder.\n\nInstall into this folder anyway?\nClick 'No' to choose another folder.";
    // 'No' is the default button, so pressing Enter does not agree by accident.
    return msg_box(text.Str_ptr(), u"Folder Not Empty:", mb::YESNO | mb::ICONWARNING | mb::DEFBUTTON2) == mb::IDYES;
}
