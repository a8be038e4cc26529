#include "setup/uninstall/data_folder.h"

#include <vector>

#include "foundation/files/file_utils.h"
#include "foundation/files/native_path.h"
#include "platform/os/file_ops.h"
#include "setup/common/setup_globals.h"
#include "setup/shortcuts/desktop_shortcut.h"
#include "setup/shortcuts/shortcuts.h"
#include "setup/uninstall/unfit_folders.h"

namespace {

TString with_slash(TString folder) {
    if (folder.Length() == 0 || folder.Str_ptr()[folder.Length() - 1] != u'/')
        folder << u'/';
    return folder;
}

// The entry's working folder when the entry starts this uninstaller; an entry of another
// installation, or one the user has pointed elsewhere, names nothing here.
bool entry_folder(const TString& entry, const TString& uninstaller, TString& folder) {
    TString target;
    if (!shortcut_target(entry, target) || !plat::os::same_file(native_path(target), native_path(uninstaller)))
        return false;
    return shortcut_folder(entry, folder);
}

} // namespace

TString installation_data_folder(const TString& uninstaller) {
    TString program_folder;
    get_dir(program_folder, uninstaller.Str_ptr() ? uninstaller.Str_ptr() : u"");
    fix_directory(program_folder);
    const TString file = shortcut_file_name(item_nameS[1]);
    // The menu's entry first, wherever the menu keeps it, then the desktop's.
    std::vector<TString> entries = menu_entries_of(program_folder);
    for (const TString& e : desktop_entries_of(program_folder))
        entries.push_back(e);
    for (const TString& place : entries) {
        TString folder;
        if (!TString(name_startP(place.Str_ptr())).Eq(file, 0) || !entry_folder(place, uninstaller, folder))
            continue;
        folder = with_slash(folder);
        const bool usable = fit_data_folder(folder) && plat::os::is_folder(native_path(folder));
        return usable ? folder : with_slash(program_folder);
    }
    return with_slash(program_folder);
}
