#include "setup/uninstall/program_files.h"

#include <initializer_list>
#include <string>

#include "platform/vcl/program_icon.h"
#include "platform/vcl/resources.h"
#include "setup/common/setup_globals.h"

namespace {

const char16_t* const INSTALLED[] = {
    // the programs and the record files of the package
    u"zelvane", u"uninstall", u"un-install", u"Zelvane.phf", u"Profile.phf", u"History.phf",
    // the conversion's work file, the maker's logo and the shortcuts' icon
    u"NEWFILE.PHF", u"quenor.jpg", u"zelvane.png",
    // what the program itself writes beside its settings, and the install's note of the
    // folders it made above its own
    u"Debug.txt", u"too_long.txt", u"Files.txt", u"zelvane-folders.txt"};
// The program's key files, whatever the key pair is called.
const char16_t* const KEY_ENDINGS[] = {u".bkey", u".vkey", u"_vkey.zve"};
const char16_t* const INNER_FOLDERS[] = {u"OldVersion", u"Help"};
// The names the backup of an earlier installation's data goes by in OldVersion.
const char16_t* const BACKUP_ENDINGS[] = {u".phf", u".bkey", u"_vkey.zve"};
// Where this build's help pages lie among its resources; the package's help folder is
// made of the same pages.
constexpr char16_t HELP_RESOURCES[] = u"help/";

bool ends_with(const TString& name, const char16_t* ending) {
    const TString e(ending);
    const int n = name.Length();
    const int k = e.Length();
    return n > k && TString(name.Str_ptr() + n - k).Eq(e, 1);
}

} // namespace

TString icon_file_name(int size) {
    TString name(u"zelvane-");
    name << size << u".png";
    return name;
}

bool made_for_the_program(const TString& name) {
    for (const char16_t* n : INSTALLED)
        if (name.Eq(n, 1))
            return true;
    for (const char16_t* n : {sfx_full_namE, sfx_fu_namE, sfx_pu_namE})
        if (name.Eq(n, 1))
            return true;
    for (int size : plat::vcl::PROGRAM_ICON_SIZES)
        if (name.Eq(icon_file_name(size), 1))
            return true;
    for (const char16_t* ending : KEY_ENDINGS)
        if (ends_with(name, ending))
            return true;
    return false;
}

bool is_key_file_name(const TString& name) {
    for (const char16_t* ending : KEY_ENDINGS)
        if (ends_with(name, ending))
            return true;
    return false;
}

bool is_inner_folder(const TString& name) {
    for (const char16_t* n : INNER_FOLDERS)
        if (name.Eq(n, 0))
            return true;
    return false;
}

// By the ending only: "Alice.bkey.pdf" or "notes.phf.txt" is the user's own file, whatever
// part of its name looks like one of ours.
bool is_backup_copy_name(const TString& name) {
    for (const char16_t* ending : BACKUP_ENDINGS)
        if (ends_with(name, ending))
            return true;
    return false;
}

bool is_installed_help_page(const TString& name) {
    const std::u16string prefix(HELP_RESOURCES);
    const std::u16string page = prefix + (name.Str_ptr() ? name.Str_ptr() : u"");
    for (const String& resource : resource_names())
        if (resource == page)
            return true;
    return false;
}

bool made_in_inner_folder(const TString& folder_name, const TString& name) {
    if (folder_name.Eq(u"Help", 0))
        return is_installed_help_page(name);
    // A key file there is a key file like any other, a private one (".vkey") too: its copy
    // may come from an earlier version that kept its keys so.
    if (folder_name.Eq(u"OldVersion", 0))
        return is_backup_copy_name(name) || is_key_file_name(name);
    return false;
}
