#include "setup/uninstall/remove_files.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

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

// The names in a folder, sorted. A folder that cannot be read is no empty folder: false, with
// the folder and the system's reason added to `failure`.
bool names_in(const std::string& folder, std::vector<std::string>& names, TString& failure) {
    if (const plat::os::TOsResult r = plat::os::folder_names(folder, names); !r) {
        if (failure.IsAny())
            failure << u"\n";
        failure << u"Cannot read the folder:\n   ";
        append_native(failure, folder);
        failure << u"\n   (";
        append_native(failure, plat::os::last_error_text(r.code));
        failure << u")";
        return false;
    }
    std::sort(names.begin(), names.end());
    return true;
}

// The entries of the inner folder that the install did not put there, in name order, a
// folder with a trailing '/'; `path` is the inner folder itself.
bool kept_inside(const std::string& path, const TString& inner_name, std::vector<std::string>& kept, TString& failure) {
    std::vector<std::string> names;
    kept.clear();
    if (!names_in(path, names, failure))
        return false;
    for (const std::string& n : names) {
        TString name;
        append_native(name, n);
        const std::string entry = path + "/" + n;
        if (is_file_or_link(entry) && made_in_inner_folder(inner_name, name))
            continue;
        kept.push_back(is_real_folder(entry) ? n + "/" : n);
    }
    return true;
}

// A listing that failed while the uninstall removes: the user hears which folder and why,
// and the uninstall counts it as not done.
void tell_unread(const TString& failure, bool& ok) {
    TString text(failure);
    text << u"\nIts files were not removed.";
    info_box(text.Str_ptr(), nullptr);
    ok = false;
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

bool kept_entries(const TString& folder, std::vector<TString>& kept, TString& failure) {
    kept.clear();
    const std::string native = native_path(folder);
    std::vector<std::string> names;
    if (!plat::os::path_exists(native))
        return true; // nothing there, nothing of the user's
    if (!names_in(native, names, failure))
        return false;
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
        std::vector<std::string> inside;
        if (!kept_inside(path, inner_name, inside, failure))
            return false;
        for (const std::string& n : inside) {
            TString name(inner_name);
            name << u'/';
            append_native(name, n);
            kept.push_back(name);
        }
    }
    return true;
}

namespace {

// The kept entries by the folder they lie in, in the order they come (the program folder,
// its help and OldVersion folders, then the same of the data folder).
struct TKeptGroup {
    TString folder;
    std::vector<TString> names;
};

// What the kept entries hold in files: a folder of the user's counts by the files in it (a
// folder with none as one entry), never by following a link.
size_t files_kept(const std::vector<TString>& kept) {
    size_t count = 0;
    for (const TString& name : kept) {
        const int n = name.Length();
        if (n == 0 || name.Str_ptr()[n - 1] != u'/') {
            ++count;
            continue;
        }
        size_t inside = 0;
        std::error_code error;
        for (std::filesystem::recursive_directory_iterator it(native_path(name), error), end; !error && it != end;
             it.increment(error))
            if (!it->is_directory(error) || it->is_symlink(error))
                ++inside;
        count += std::max<size_t>(inside, 1);
    }
    return count;
}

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
        // Each folder takes a line for its name and one for what is left out of its list.
        const size_t lines = names_on_screen();
        const size_t room = std::max(MAX_NAMED, lines > 2 * groups.size() ? lines - 2 * groups.size() : 0);
        const std::vector<size_t> shown = named_shares(sizes, room);
        bool cut = false;
        for (size_t g = 0; g < groups.size(); ++g) {
            if (groups[g].folder.IsAny())
                question << u"\n   " << groups[g].folder;
            for (size_t i = 0; i < shown[g]; ++i)
                question << u"\n      " << TString(groups[g].names[i].Str_ptr() + groups[g].folder.Length());
            if (shown[g] < sizes[g]) {
                question << u"\n      ... and " << static_cast<int>(sizes[g] - shown[g]) << u" more";
                cut = true;
            }
        }
        question << u"\nmay contain data so they will not be deleted";
        if (cut)
            question << u" (" << static_cast<int>(files_kept(kept)) << u" in all)";
    }
    question << u"\n\n      Continue uninstalling?";
    // No, the default, leaves the whole installation in place.
    return msg_box(question.Str_ptr(), u"Data File Found:", mb::YESNO | mb::ICONSTOP | mb::DEFBUTTON2) == mb::IDYES;
}

bool deleted_key_files(const TString& folder, std::vector<TString>& keys, TString& failure) {
    keys.clear();
    const std::string native = native_path(folder);
    for (const char16_t* inner : {u"", u"OldVersion/"}) {
        // Looked at without a trailing '/', which would follow a link of that name.
        const std::string below = inner[0] ? native + "/OldVersion" : native;
        if (inner[0] && !is_real_folder(below))
            continue;
        std::vector<std::string> names;
        if (!names_in(below, names, failure))
            return false;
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
    return true;
}

void RemoveFiles(bool& ok) {
    const std::string folder = plat::os::current_folder();
    std::vector<std::string> names;
    if (TString failure; !names_in(folder, names, failure)) {
        tell_unread(failure, ok);
        return;
    }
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
        if (TString failure; !names_in(path, names, failure)) {
            tell_unread(failure, ok);
            continue;
        }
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
        std::vector<std::string> kept;
        TString failure;
        if (!kept_inside(path, inner_name, kept, failure))
            tell_unread(failure, ok);
        else if (kept.empty() && !plat::os::remove_empty_folder(path))
            ok = false;
    }
}
