#include "setup/uninstall/remove_files.h"

#include <string>
#include <vector>

#include "foundation/diag/debug_msg.h"
#include "foundation/diag/messages.h"
#include "foundation/files/file_utils.h"
#include "foundation/files/native_path.h"
#include "platform/os/file_ops.h"
#include "platform/os/folder_search.h"
#include "platform/os/user_dirs.h"

namespace {

// Files the program and its helpers leave behind, and two sample-data files that another
// product of the maker puts beside it, which would otherwise count as the user's text.
const char16_t* const ALWAYS_DELETE[] = {u"REPORT.TXT",   u"IDLE.TXT",          u"LOCK.TXT",
                                         u"THUMBS.DB",    u"BUSY.TXT",          u"DEBUG.TXT",
                                         u"TOO_LONG.TXT", u"SAMPLE_LETTER.TXT", u"SAMPLE_LIST.CSV"};
// The installed programs carry no ending.
const char16_t* const PROGRAMS[] = {u"zelvane", u"uninstall", u"un-install"};
const char16_t* const PROGRAM_ENDINGS[] = {u"RFM", u"PHF", u"CHM", u"DLL", u"ICO", u"EXE"};
const char16_t* const DATA_ENDINGS[] = {u"H",   u"CPP", u"HPP", u"RC",  u"RH",  u"IDE", u"TXT", u"CSV", u"DOC",
                                        u"XLS", u"PDF", u"BAT", u"BPR", u"DFM", u"CGI", u"LNT", u"MDB", u"OBJ"};

template <size_t N> bool one_of(const TString& text, const char16_t* const (&list)[N]) {
    for (const char16_t* entry : list)
        if (text.Eq(entry, 1))
            return true;
    return false;
}

char by_name(const TString& name) {
    if (one_of(name, ALWAYS_DELETE) || name.Eq(u"FIXSECURITY.BAT", 0))
        return 'Y';
    const int dot = name.FindChar('.');
    if (dot < 0)
        return one_of(name, PROGRAMS) ? 'Y' : 'F';
    if (dot == 0)
        return 'F';
    // Everything after the first '.', so that archive.tar.gz is judged as TAR.GZ.
    const TString ending(name.Str_ptr() + dot + 1);
    if (one_of(ending, PROGRAM_ENDINGS))
        return 'Y';
    if (one_of(ending, DATA_ENDINGS))
        return 'N';
    return 'Y';
}

bool keep_data_file(const TString& name) {
    TString question(u"File: ");
    question << name << u"\nmay contain data so it will not be deleted\n\n      Continue uninstalling?";
    return msg_box(question.Str_ptr(), u"Data File Found:", mb::YESNO | mb::ICONSTOP) == mb::IDYES;
}

} // namespace

char CanDelete(const TString& name) {
    plat::os::TFileInfo info;
    if (plat::os::file_info(native_path(name), info, false) && info.exists) {
        if (info.is_folder || (!info.is_regular && !info.is_link))
            return 'F';
    }
    return by_name(name);
}

void RemoveFiles(bool& ok) {
    const std::string folder = plat::os::current_folder();
    std::vector<std::string> names;
    // An unreadable folder gives no names; its own removal then fails and is reported.
    (void)plat::os::folder_names(folder, names);
    for (const std::string& native : names) {
        TString name;
        append_native(name, native);
        switch (CanDelete(name)) {
        case 'Y': {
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
            break;
        }
        case 'N':
            ok = false;
            if (!keep_data_file(name))
                return;
            break;
        default: break;
        }
    }
}
