/*
 * Works out the folder the installer runs from, with its trailing slash, tells from it whether
 * that is temporary space, and recognises the help entry by name.
 */
#include "setup/copy/package_entries.h"

#include "foundation/files/file_utils.h"
#include "foundation/files/native_path.h"
#include "foundation/files/temp_space.h"
#include "foundation/text/tstring.h"

TString package_folder() {
    TString folder;
    get_dir(folder, exe_namE.Str_ptr() ? exe_namE.Str_ptr() : u"");
    if (folder.Length() == 0 || folder.Str_ptr()[folder.Length() - 1] != u'/')
        folder << u'/';
    return folder;
}

bool runs_in_temp() { return in_temp_space(native_path(package_folder())); }

bool is_help_entry(const TString& entry) { return TString(name_startP(entry.Str_ptr())).Eq(u"HELP", 1); }
