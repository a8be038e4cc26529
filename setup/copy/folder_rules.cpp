#include "setup/copy/folder_rules.h"

#include "foundation/files/file_utils.h"

namespace {

bool has_data_ending(const TString& name) {
    static const char16_t* const endings[] = {u"PHF", u"TXT", u"BAT", u"BMP", u"JPG", u"RFM"};
    const int dot = name.FindChar('.');
    if (dot <= 0)
        return false;
    TString rest(name.Str_ptr() + dot + 1);
    rest.ToUpper();
    for (const char16_t* e : endings)
        if (rest == e)
            return true;
    return false;
}

} // namespace

TString last_part(const TString& path) {
    const char16_t* text = path.Str_ptr() ? path.Str_ptr() : u"";
    const char16_t* name = text;
    for (const char16_t* p = text; *p; ++p)
        if (*p == u'/')
            name = p + 1;
    return TString(name);
}

bool is_data_file(const TString& name) { return has_data_ending(name); }

bool client_installs(const TString& entry, const TString& settings_name) {
    static const char16_t* const program_endings[] = {u".EXE", u".DLL", u".CHM", u".JPG", u".ICO"};
    for (const char16_t* e : program_endings)
        if (entry.Contains(e, 1))
            return true;
    const TString name = last_part(entry);
    // Programs and the help folder carry no ending here.
    if (name.FindChar('.') < 0)
        return true;
    return name.Eq(settings_name, 1);
}

const TString& entry_folder(const TString& entry, const TString& install_folder, const TString& data_folder) {
    if (!data_folder.IsEmpty() && has_data_ending(last_part(entry)))
        return data_folder;
    return install_folder;
}

const TString& shortcut_work_folder(const TString& target, const TString& install_folder,
                                    const TString& server_data_folder, const TString& data_folder) {
    if (!server_data_folder.IsEmpty()) {
        // An uninstaller started in the server's folder would take the shared data there
        // for its own and remove them: it keeps the install folder, under either of its names.
        // The program's own name decides, not a folder above it.
        const TString name(name_startP(target.Str_ptr() ? target.Str_ptr() : u""));
        const bool own_folder =
            name.Contains(u".CHM", 1) || name.Contains(u"UNINSTALL", 1) || name.Contains(u"UN-INSTALL", 1);
        return own_folder ? install_folder : server_data_folder;
    }
    return data_folder.IsEmpty() ? install_folder : data_folder;
}
