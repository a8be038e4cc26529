#include "setup/uninstall/remove_files.h"

#include <algorithm>
#include <string>

#include "foundation/diag/debug_msg.h"
#include "foundation/diag/messages.h"
#include "foundation/files/file_utils.h"
#include "foundation/files/native_path.h"
#include "platform/os/file_ops.h"
#include "platform/os/folder_search.h"
#include "platform/os/user_dirs.h"
#include "setup/uninstall/program_files.h"

namespace {

// A longer list would not fit on the screen; the rest is counted.
constexpr size_t MAX_NAMED = 15;

} // namespace

char CanDelete(const TString& name) {
    if (name.Eq(u".") || name.Eq(u"..") || removed_whole(name))
        return 'F';
    plat::os::TFileInfo info;
    if (!plat::os::file_info(native_path(name), info, false) || !info.exists)
        return made_for_the_program(name) ? 'Y' : 'N';
    if (info.is_folder || (!info.is_regular && !info.is_link))
        return 'N';
    return made_for_the_program(name) ? 'Y' : 'N';
}

std::vector<TString> kept_entries(const TString& folder) {
    std::vector<TString> kept;
    const std::string native = native_path(folder);
    const std::string here = plat::os::current_folder();
    if (!plat::os::change_folder(native))
        return kept;
    std::vector<std::string> names;
    // An unreadable folder names nothing to keep; RemoveFiles deletes only the program's own
    // files whatever is named here.
    (void)plat::os::folder_names(native, names);
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) {
        TString name;
        append_native(name, n);
        if (CanDelete(name) != 'N')
            continue;
        if (plat::os::TFileInfo info; plat::os::file_info(n, info, false) && info.is_folder)
            name << u'/';
        kept.push_back(name);
    }
    // The uninstall enters each folder itself before it removes anything from it.
    (void)plat::os::change_folder(here);
    return kept;
}

bool keep_and_continue(const std::vector<TString>& kept) {
    if (kept.empty())
        return true;
    TString question;
    if (kept.size() == 1) {
        question << u"File: " << kept[0] << u"\nmay contain data so it will not be deleted";
    } else {
        question << u"Files:";
        for (size_t i = 0; i < kept.size() && i < MAX_NAMED; ++i)
            question << u"\n   " << kept[i];
        if (kept.size() > MAX_NAMED)
            question << u"\n   ... and " << static_cast<int>(kept.size() - MAX_NAMED) << u" more";
        question << u"\nmay contain data so they will not be deleted";
    }
    question << u"\n\n      Continue uninstalling?";
    return msg_box(question.Str_ptr(), u"Data File Found:", mb::YESNO | mb::ICONSTOP) == mb::IDYES;
}

void RemoveFiles(bool& ok) {
    const std::string folder = plat::os::current_folder();
    std::vector<std::string> names;
    // An unreadable folder gives no names; its own removal then fails and is reported.
    (void)plat::os::folder_names(folder, names);
    for (const std::string& native : names) {
        TString name;
        append_native(name, native);
        if (CanDelete(name) != 'Y')
            continue;
        plat::os::TFileInfo info;
        (void)plat::os::file_info(native, info, false); // unknown: not a link, delete_file decides
        // A link goes itself; delete_file would look through it.
        const bool deleted = info.is_link ? plat::os::remove_file(native).ok() : delete_file(name.Str_ptr());
        if (!deleted) {
            TString text(u"Cannot delete file: ");
            append_native(text, folder);
            text << u'/' << name;
            debug_msg(text.Str_ptr(), 1);
            ok = false;
        }
    }
}
