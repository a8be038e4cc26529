#include "setup/shortcuts/shortcuts.h"

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/files/file_utils.h"
#include "foundation/files/native_path.h"
#include "foundation/ui/program_hooks.h"
#include "platform/os/file_ops.h"
#include "platform/os/folder_search.h"
#include "platform/os/user_dirs.h"
#include "platform/os/xdg_assoc.h"
#include "setup/common/setup_globals.h"
#include "setup/copy/folder_rules.h"
#include "setup/shortcuts/desktop_shortcut.h"
#include "setup/shortcuts/zve_icon.h"

const char* const ZVE_HANDLER_ID = "Quenor.DataZelvane.v1.desktop";

namespace {

// Menu entries and the group folder are the user's own, like the rest of the data folder.
constexpr unsigned GROUP_MODE = 0700;
constexpr unsigned MENU_ENTRY_MODE = 0644;
constexpr unsigned DESKTOP_ENTRY_MODE = 0755;

TString last_component(const TString& folder) {
    const std::string native = native_path(folder);
    const size_t slash = native.rfind('/');
    TString last;
    append_native(last, slash == std::string::npos ? native : native.substr(slash + 1));
    return last;
}

TString in_folder(const TString& folder, const TString& name) {
    TString path(folder);
    path << u'/' << name;
    return path;
}

// The shortcut's target: the uninstaller's shortcut starts the uninstaller the copy made.
TString shortcut_target_for(int i, const TShortcutFields& f) {
    const TString target_name(item_exE[i]);
    if (target_name.Contains(u"UNINSTALL", 1) && f.uninstaller_path.IsAny())
        return f.uninstaller_path;
    return in_folder(f.install_folder, target_name);
}

void add_to_status(TString& text, const TString& more, const std::function<void(const TString&)>& status) {
    text << more;
    if (status)
        status(text);
    tslice();
}

// Whether the program that an entry starts lies in the folder.
bool program_in(const TString& program, const TString& install_folder) {
    TString folder;
    get_dir(folder, program.Str_ptr());
    fix_directory(folder);
    return plat::os::same_file(native_path(folder), native_path(install_folder));
}

// Whether the entry at `path` is one the install made for the installation in the folder:
// an entry that starts another installation's program is that one's.
bool starts_from(const TString& path, const TString& install_folder) {
    TString target;
    return shortcut_target(path, target) && program_in(target, install_folder);
}

bool save_failed(const char16_t* what, const TString& path, const plat::os::TOsResult& r) {
    TString text(what);
    text << path << u"\n   ";
    return show_error(text.Str_ptr(), static_cast<int>(r.code));
}

// How deep below the menu's folder entries are looked for: groups, and groups in groups.
constexpr int MENU_DEPTH = 3;

std::string menu_folder() { return plat::os::data_home() + "/applications"; }

bool is_entry_file(const std::string& name) {
    const std::string ending = ".desktop";
    return name.size() > ending.size() && name.compare(name.size() - ending.size(), ending.size(), ending) == 0;
}

// Every entry file in the folder and below it, in the listing's fixed order. A folder that
// cannot be read holds none that anyone could start either; links are not followed.
void collect_entries(const std::string& folder, int depth, std::vector<std::string>& entries) {
    std::vector<plat::os::TSearchRec> found;
    if (!plat::os::list_folder(folder + "/*", found))
        return;
    for (const plat::os::TSearchRec& rec : found) {
        const std::string path = folder + "/" + rec.Name;
        if (rec.Attr & plat::os::FILE_ATTRIBUTE_DIRECTORY) {
            if (depth < MENU_DEPTH)
                collect_entries(path, depth + 1, entries);
        } else if (is_entry_file(rec.Name) && rec.Name != ZVE_HANDLER_ID) {
            entries.push_back(path);
        }
    }
}

// One of the names the install gives its entries ("Data-Zelvane.desktop", ...).
bool own_entry_name(const std::string& path) {
    TString name;
    append_native(name, path.substr(path.rfind('/') + 1));
    for (int i = 0; !TString(item_nameS[i]).Eq(u"*", 0); ++i)
        if (name.Eq(shortcut_file_name(item_nameS[i]), 0))
            return true;
    return false;
}

// The entries under the install's own names in the menu (wherever the user moved them) and
// on the desktop that start the installation in the folder.
std::vector<TString> own_entries_in(const std::vector<std::string>& entries, const TString& install_folder) {
    std::vector<TString> own;
    for (const std::string& e : entries) {
        TString path;
        append_native(path, e);
        if (own_entry_name(e) && starts_from(path, install_folder))
            own.push_back(path);
    }
    return own;
}

// An installed copy of the program: a program file of the program's name that exists.
bool installed_copy(const TString& program) {
    if (!TString(name_startP(program.Str_ptr())).Eq(secure_exE[0], 0))
        return false;
    plat::os::TFileInfo info;
    return plat::os::file_info(native_path(program), info) && info.is_regular && info.owner_exec;
}

void set_from_target(const TString& target, TString& install_folder) {
    if (TString(name_startP(target.Str_ptr())).Eq(secure_exE[0], 0)) {
        get_dir(install_folder, target.Str_ptr());
        fix_directory(install_folder);
    } else {
        install_folder = target;
    }
}

// The menu group of the installation in the folder: the group that holds its entries, else
// the first free one named after the folder ("Zelvane", "Zelvane-2", ...), so that two
// installations never share a group, even when their folders have the same name.
TString group_for(const TString& install_folder) {
    const std::string menu = menu_folder();
    for (const TString& entry : menu_entries_of(install_folder)) {
        TString folder;
        get_dir(folder, entry.Str_ptr());
        fix_directory(folder);
        if (native_path(folder) != menu)
            return folder;
    }
    const TString leaf = last_component(install_folder);
    for (int n = 1;; ++n) {
        TString group;
        append_native(group, menu);
        group << u'/' << leaf;
        if (n > 1)
            group << u'-' << n;
        std::vector<std::string> names;
        const std::string native = native_path(group);
        if (!plat::os::path_exists(native) ||
            (plat::os::is_folder(native) && plat::os::folder_names(native, names) && names.empty()))
            return group;
    }
}

} // namespace

std::vector<TString> menu_entries_of(const TString& install_folder) {
    std::vector<std::string> entries;
    collect_entries(menu_folder(), 1, entries);
    return own_entries_in(entries, install_folder);
}

std::vector<TString> desktop_entries_of(const TString& install_folder) {
    std::vector<std::string> entries;
    const std::string desk = plat::os::desktop_folder();
    TString desktop;
    append_native(desktop, desk);
    if (desktop_exists(desktop))
        collect_entries(desk, MENU_DEPTH, entries);
    return own_entries_in(entries, install_folder);
}

bool desktop_exists(const TString& desktop) {
    const std::string folder = native_path(desktop);
    return !folder.empty() && is_a_folder(desktop.Str_ptr()) && !plat::os::same_file(folder, plat::os::home_folder());
}

bool GetShortcutLocation(TString& desktop, TString& group, const TString& install_folder) {
    desktop = group = u"";
    const std::string desk = plat::os::desktop_folder();
    if (desk.empty())
        return show_error(u"Desktop key error\n", plat::os::ERROR_PATH_NOT_FOUND);
    const std::string data_env = plat::os::env_text("XDG_DATA_HOME");
    if (!plat::os::home_known() && (data_env.empty() || data_env[0] != '/'))
        return show_error(u"Programs key error\n", plat::os::ERROR_PATH_NOT_FOUND);
    append_native(desktop, desk);
    append_native(group, plat::os::data_home() + "/applications");
    if (install_folder.IsAny())
        group = group_for(install_folder);
    else
        group << u'/' << default_diR;
    return true;
}

bool FindItems(TString& install_folder) {
    tslice();
    TString desktop, group;
    if (!GetShortcutLocation(desktop, group, TString()))
        return false;
    TString parent;
    get_dir(parent, desktop.Str_ptr());
    const TString file = shortcut_file_name(item_nameS[0]);
    const TString places[] = {in_folder(desktop, file), in_folder(group, file), TString(parent) << file};
    for (const TString& place : places) {
        TString target;
        if (!shortcut_target(place, target))
            continue;
        set_from_target(target, install_folder);
        return true;
    }
    // Without a desktop entry: any entry of the menu that starts an installed copy, the
    // handler of encrypted files (the installation that opens them) first, then the install's
    // own entries wherever they lie, then every other.
    std::vector<std::string> entries{menu_folder() + "/" + ZVE_HANDLER_ID};
    collect_entries(menu_folder(), 1, entries);
    std::stable_partition(entries.begin() + 1, entries.end(), own_entry_name);
    for (const std::string& e : entries) {
        TString path, target;
        append_native(path, e);
        if (!shortcut_target(path, target) || !installed_copy(target))
            continue;
        set_from_target(target, install_folder);
        return true;
    }
    return false;
}

bool CreateItems(TShortcutFields& f, const std::function<void(const TString&)>& status) {
    TString text;
    add_to_status(text, TString(u"Creating the menu and desktop entries"), status);
    TString desktop, group;
    if (!GetShortcutLocation(desktop, group, f.install_folder))
        return false;
    add_to_status(text, TString(u"."), status);
    if (const plat::os::TOsResult r = plat::os::make_folders(native_path(group), GROUP_MODE); !r)
        return show_error(u"Cannot create folder: ", static_cast<int>(r.code));
    add_to_status(text, TString(u"."), status);
    // Without a desktop folder the menu's entries are the way to start the program; a
    // folder of the user's is not made for them.
    f.on_desktop = desktop_exists(desktop);
    // Two installations in one menu are told apart by their folders, this one's and the others'.
    const std::vector<TString> others = other_installations(f.install_folder);
    for (const TString& other : others)
        (void)rename_entries(other, true); // a name left as it was only looks like the other
    bool saved = true;
    for (int i = 0; !TString(item_nameS[i]).Eq(u"*", 0); ++i) {
        const TString name = entry_name(i, f.install_folder, !others.empty());
        const TString target = shortcut_target_for(i, f);
        const TString& work = shortcut_work_folder(target, f.install_folder, f.server_data_folder, f.data_folder);
        if (i == 0) {
            f.start_program = target;
            f.start_folder = work;
        }
        const std::string entry = shortcut_text(name, target, work, f.install_folder);
        const TString file = shortcut_file_name(item_nameS[i]);
        // Every target is a program, so each shortcut goes onto the desktop as well.
        const TString in_group = in_folder(group, file);
        if (const plat::os::TOsResult r = save_shortcut(in_group, entry, MENU_ENTRY_MODE); !r)
            saved = save_failed(u"Cannot save the menu entry:\n   ", in_group, r);
        if (f.on_desktop) {
            const TString on_desktop = in_folder(desktop, file);
            if (const plat::os::TOsResult r = save_shortcut(on_desktop, entry, DESKTOP_ENTRY_MODE); !r)
                saved = save_failed(u"Cannot save the desktop entry:\n   ", on_desktop, r);
        }
        TString number;
        number << (i + 1);
        add_to_status(text, number, status);
    }
    // A fresh desktop opens encrypted files with nothing else: the installed program
    // becomes their handler. A failure is reported with the rest but leaves the
    // shortcuts' result alone.
    (void)take_zve_association(f.install_folder);
    return saved;
}

bool take_zve_association(const TString& install_folder) {
    const TString program = in_folder(install_folder, TString(secure_exE[0]));
    const TString icon = in_folder(install_folder, TString(SHORTCUT_ICON));
    bool ok = true;
    if (const plat::os::TOsResult r = plat::os::register_file_handler(
            "zve", ZVE_HANDLER_ID, native_path(program), native_path(TString(window_titlE)), native_path(icon));
        !r)
        ok = show_error(u"File association: ", static_cast<int>(r.code)); // false, after the box
    if (const plat::os::TOsResult r = install_zve_icon(install_folder); !r)
        ok = show_error(u"File type icon: ", static_cast<int>(r.code)); // false, after the box
    return ok;
}

std::vector<TString> other_installations(const TString& install_folder) {
    std::vector<std::string> entries;
    collect_entries(menu_folder(), 1, entries);
    const TString first = shortcut_file_name(item_nameS[0]);
    std::vector<TString> folders;
    for (const std::string& e : entries) {
        TString path, target, folder;
        append_native(path, e);
        if (!TString(name_startP(path.Str_ptr())).Eq(first, 0) || !shortcut_target(path, target) ||
            !installed_copy(target) || program_in(target, install_folder))
            continue;
        get_dir(folder, target.Str_ptr());
        fix_directory(folder);
        if (std::none_of(folders.begin(), folders.end(),
                         [&](const TString& f) { return plat::os::same_file(native_path(f), native_path(folder)); }))
            folders.push_back(folder);
    }
    return folders;
}

TString entry_name(int item, const TString& install_folder, bool another) {
    TString name(item_nameS[item]);
    if (!another)
        return name;
    // Below the home folder as the user writes it.
    const std::string home = plat::os::home_folder();
    const std::string folder = native_path(install_folder);
    name << u" (";
    if (!home.empty() && folder.size() > home.size() && folder.compare(0, home.size(), home) == 0 &&
        folder[home.size()] == '/') {
        name << u'~';
        append_native(name, folder.substr(home.size()));
    } else {
        append_native(name, folder);
    }
    name << u')';
    return name;
}

bool rename_entries(const TString& install_folder, bool another) {
    std::vector<TString> entries = menu_entries_of(install_folder);
    for (const TString& e : desktop_entries_of(install_folder))
        entries.push_back(e);
    bool saved = true;
    for (const TString& entry : entries)
        for (int i = 0; !TString(item_nameS[i]).Eq(u"*", 0); ++i) {
            TString target, work;
            if (!TString(name_startP(entry.Str_ptr())).Eq(shortcut_file_name(item_nameS[i]), 0) ||
                !shortcut_target(entry, target) || !shortcut_folder(entry, work))
                continue;
            plat::os::TFileInfo info;
            const unsigned mode =
                plat::os::file_info(native_path(entry), info) && info.owner_exec ? DESKTOP_ENTRY_MODE : MENU_ENTRY_MODE;
            const std::string text =
                shortcut_text(entry_name(i, install_folder, another), target, work, install_folder);
            if (!save_shortcut(entry, text, mode))
                saved = false;
        }
    return saved;
}

bool RemoveItems(const TString& install_folder) {
    TString desktop, group;
    if (!GetShortcutLocation(desktop, group, install_folder))
        return false;
    // The entries go from wherever the menu keeps them now; an entry that starts another
    // installation is that one's and stays, with its group.
    const std::vector<TString> in_menu = menu_entries_of(install_folder);
    bool removed = true;
    std::vector<std::string> groups;
    for (int i = 0; !TString(item_nameS[i]).Eq(u"*", 0); ++i) {
        const TString file = shortcut_file_name(item_nameS[i]);
        bool found = false;
        for (const TString& entry : in_menu) {
            if (!TString(name_startP(entry.Str_ptr())).Eq(file, 0))
                continue;
            found = true;
            if (!plat::os::remove_file(native_path(entry)))
                removed = false;
            TString folder;
            get_dir(folder, entry.Str_ptr());
            fix_directory(folder);
            groups.push_back(native_path(folder));
        }
        if (!found)
            removed = false; // a group entry that is gone counts as not removed
    }
    // The user may have removed the desktop's copies already; the menu's count.
    for (const TString& entry : desktop_entries_of(install_folder))
        (void)plat::os::remove_file(native_path(entry));
    // A group of this installation's name that holds something else as well stays with it,
    // and says so; a folder the user moved an entry into is the user's and stays unasked.
    const std::string leaf = native_path(last_component(install_folder));
    for (const std::string& folder : groups) {
        const std::string name = folder.substr(folder.rfind('/') + 1);
        const bool own_group = name == leaf || name.rfind(leaf + "-", 0) == 0;
        if (folder != menu_folder() && plat::os::path_exists(folder) && !plat::os::remove_empty_folder(folder) &&
            own_group)
            removed = false;
    }
    return removed;
}

bool zve_handler_elsewhere(const TString& install_folder) {
    std::vector<std::string> exec;
    if (!plat::os::desktop_entry_exec_at(plat::os::data_home() + "/applications/" + ZVE_HANDLER_ID, exec))
        return false;
    const std::vector<std::string> program = plat::os::expand_exec({exec.front()}, "");
    if (program.empty() || program.front().empty())
        return false;
    TString target;
    append_native(target, program.front());
    return !program_in(target, install_folder);
}
