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
#include "setup/uninstall/name_lists.h"
#include "setup/uninstall/program_files.h"

namespace {

const char16_t* const INNER_NAMES[] = {u"Help", u"OldVersion"};

bool is_file_or_link(const std::string& path) {
    plat::os::TFileInfo info;
    return plat::os::file_info(path, info, false) && info.exists && (info.is_regular || info.is_link);
}

bool is_real_folder(const std::string& path) {
    plat::os::TFileInfo info;
    return plat::os::file_info(path, info, false) && info.exists && info.is_folder && !info.is_link;
}

// The entries of the inner folder that the install did not put there, in name order, a
// folder with a trailing '/'; `path` is the inner folder itself.
std::vector<std::string> kept_inside(const std::string& path, const TString& inner_name) {
    std::vector<std::string> names, kept;
    (void)plat::os::folder_names(path, names); // unreadable: nothing named, nothing removed
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) {
        TString name;
        append_native(name, n);
        const std::string entry = path + "/" + n;
        if (is_file_or_link(entry) && made_in_inner_folder(inner_name, name))
            continue;
        kept.push_back(is_real_folder(entry) ? n + "/" : n);
    }
    return kept;
}

// CanDelete for an entry of `folder`, which need not be the current one.
char can_delete_in(const std::string& folder, const TString& name) {
    if (name.Eq(u".") || name.Eq(u".."))
        return 'F';
    const std::string entry = folder + "/" + native_path(name);
    // OldVersion and the help folder are looked into by their own step; anything else of
    // that name is the user's.
    if (is_inner_folder(name))
        return is_real_folder(entry) ? 'F' : 'N';
    plat::os::TFileInfo info;
    if (!plat::os::file_info(entry, info, false) || !info.exists)
        return made_for_the_program(name) ? 'Y' : 'N';
    if (info.is_folder || (!info.is_regular && !info.is_link))
        return 'N';
    return made_for_the_program(name) ? 'Y' : 'N';
}

} // namespace

char CanDelete(const TString& name) { return can_delete_in(".", name); }

std::vector<TString> kept_entries(const TString& folder) {
    std::vector<TString> kept;
    const std::string native = native_path(folder);
    std::vector<std::string> names;
    // An unreadable folder names nothing to keep; RemoveFiles deletes only the program's own
    // files whatever is named here.
    (void)plat::os::folder_names(native, names);
    std::sort(names.begin(), names.end());
    for (const std::string& n : names) {
        TString name;
        append_native(name, n);
        if (can_delete_in(native, name) != 'N')
            continue;
        if (plat::os::TFileInfo info; plat::os::file_info(native + "/" + n, info, false) && info.is_folder)
            name << u'/';
        kept.push_back(name);
    }
    for (const char16_t* inner : INNER_NAMES) {
        const TString inner_name(inner);
        const std::string path = native + "/" + native_path(inner_name);
        if (!is_real_folder(path))
            continue;
        for (const std::string& n : kept_inside(path, inner_name)) {
            TString name(inner_name);
            name << u'/';
            append_native(name, n);
            kept.push_back(name);
        }
    }
    return kept;
}

namespace {

// The kept entries by the folder they lie in, in the order they come (the program folder,
// its help and OldVersion folders, then the same of the data folder).
struct TKeptGroup {
    TString folder;
    std::vector<TString> names;
};

std::vector<TKeptGroup> by_folder(const std::vector<TString>& kept) {
    std::vector<TKeptGroup> groups;
    for (const TString& name : kept) {
        const TString folder = folder_part(name);
        auto it =
            std::find_if(groups.begin(), groups.end(), [&](const TKeptGroup& g) { return g.folder.Eq(folder, 0); });
        if (it == groups.end())
            it = groups.insert(groups.end(), TKeptGroup{folder, {}});
        it->names.push_back(name);
    }
    return groups;
}

} // namespace

bool keep_and_continue(const std::vector<TString>& kept) {
    if (kept.empty())
        return true;
    TString question;
    if (kept.size() == 1) {
        question << u"File: " << kept[0] << u"\nmay contain data so it will not be deleted";
    } else {
        question << u"Files:";
        const std::vector<TKeptGroup> groups = by_folder(kept);
        std::vector<size_t> sizes;
        sizes.reserve(groups.size());
        for (const TKeptGroup& g : groups)
            sizes.push_back(g.names.size());
        const std::vector<size_t> shown = named_shares(sizes);
        for (size_t g = 0; g < groups.size(); ++g) {
            for (size_t i = 0; i < shown[g]; ++i)
                question << u"\n   " << groups[g].names[i];
            if (shown[g] < sizes[g]) {
                question << u"\n   ... and " << static_cast<int>(sizes[g] - shown[g]) << u" more";
                if (groups[g].folder.IsAny())
                    question << u" in " << groups[g].folder;
            }
        }
        question << u"\nmay contain data so they will not be deleted";
    }
    question << u"\n\n      Continue uninstalling?";
    // No, the default, leaves the whole installation in place.
    return msg_box(question.Str_ptr(), u"Data File Found:", mb::YESNO | mb::ICONSTOP | mb::DEFBUTTON2) == mb::IDYES;
}

std::vector<TString> deleted_key_files(const TString& folder) {
    std::vector<TString> keys;
    const std::string native = native_path(folder);
    for (const char16_t* inner : {u"", u"OldVersion/"}) {
        // Looked at without a trailing '/', which would follow a link of that name.
        const std::string below = inner[0] ? native + "/OldVersion" : native;
        if (inner[0] && !is_real_folder(below))
            continue;
        std::vector<std::string> names;
        (void)plat::os::folder_names(below, names); // unreadable: none named, and none removed from it
        std::sort(names.begin(), names.end());
        for (const std::string& n : names) {
            TString name;
            append_native(name, n);
            plat::os::TFileInfo info;
            // A link named so is no key; only the link would go.
            if (!is_key_file_name(name) || !plat::os::file_info(below + "/" + n, info, false) || !info.is_regular)
                continue;
            const bool deleted =
                inner[0] ? made_in_inner_folder(TString(u"OldVersion"), name) : can_delete_in(native, name) == 'Y';
            if (!deleted)
                continue;
            TString entry(inner);
            entry << name;
            keys.push_back(entry);
        }
    }
    return keys;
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

void RemoveInnerFolders(bool& ok) {
    const std::string folder = plat::os::current_folder();
    for (const char16_t* inner : INNER_NAMES) {
        const TString inner_name(inner);
        const std::string path = native_path(inner_name);
        if (!is_real_folder(path))
            continue;
        std::vector<std::string> names;
        (void)plat::os::folder_names(path, names); // unreadable: it stays, and its removal says so
        for (const std::string& n : names) {
            TString name;
            append_native(name, n);
            const std::string entry = path + "/" + n;
            if (!is_file_or_link(entry) || !made_in_inner_folder(inner_name, name))
                continue;
            // A link goes itself, never what it points at.
            if (!plat::os::remove_file(entry)) {
                TString text(u"Cannot delete file: ");
                append_native(text, folder + "/" + entry);
                debug_msg(text.Str_ptr(), 1);
                ok = false;
            }
        }
        // A folder that holds the user's files stays with them; they were named beforehand.
        if (kept_inside(path, inner_name).empty() && !plat::os::remove_empty_folder(path))
            ok = false;
    }
}
