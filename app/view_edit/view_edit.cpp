#include "app/view_edit/view_edit.h"

#include <string>

#include "app/view_edit/view_open.h"
#include "app/view_edit/view_wait.h"
#include "crypto/names/random_names.h"
#include "foundation/diag/failure.h"
#include "foundation/diag/messages.h"
#include "foundation/files/file_utils.h"
#include "foundation/files/native_path.h"
#include "foundation/text/tstring.h"
#include "platform/os/file_ops.h"
#include "platform/os/state_resets.h"
#include "records/program/settings_record.h"
#include "records/program/settings_vars.h"

int view_minute_mS = 60000;
[[maybe_unused]] const bool minute_reset = plat::os::keep_initial(view_minute_mS);

namespace {

// The copy gets a name that tells nothing of the file; a rename that failed leaves it where
// it is, under its old name.
void hide_name(TString& copy) {
    TString renamed(copy);
    random_file_name(renamed, nullptr);
    if (file_exists(renamed.Str_ptr()))
        copy = renamed;
}

// The copy's extension with its dot, as a file manager lists the type by it; empty for none.
std::string extension_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot <= slash + 1))
        return {};
    return path.substr(dot);
}

// The box of a copy that was not opened says which cause it met, since what the user can do
// differs: choose an application for the type, or look at what the system said.
void tell_not_opened(TForm* owner, const TString& copy, const TViewerOpen& open) {
    TString text(u"The file was decrypted, but its copy cannot be opened to view or edit:\n   ");
    text << copy << u"\n";
    switch (open.start) {
    case TViewerStart::Runnable:
        text << u"Its type would run as a program instead of opening as a document, so it is not started:\n   ";
        append_native(text, open.type);
        break;
    case TViewerStart::NotRegular:
        if (open.reason.empty()) {
            text << u"It is not a regular file.";
        } else {
            text << u"It cannot be read:";
            append_reason(text, open.reason);
        }
        break;
    case TViewerStart::NoApplication: {
        text << u"No application is set to open files of the type:\n   ";
        append_native(text, open.type);
        const std::string extension = extension_of(native_path(copy));
        if (!extension.empty()) {
            text << u" (";
            append_shown(text, extension);
            text << u")";
        }
        text << u"\nChoose one for this type in your file manager (Open With), then try again.";
        break;
    }
    case TViewerStart::NotStarted:
        text << u"The application set for its type cannot be started:";
        append_reason(text, open.reason);
        break;
    case TViewerStart::Started: break;
    }
    error_box(text.Str_ptr(), u"View/Edit Error:", owner);
}

} // namespace

long long view_copy_time(const TString& copy) {
    plat::os::TFileInfo info;
    if (!plat::os::file_info(native_path(copy), info) || !info.exists)
        return 0;
    constexpr long long FIELD_LIMIT = 1000000000000000LL; // 10^15
    return ((info.mtime_ns % FIELD_LIMIT) + FIELD_LIMIT) % FIELD_LIMIT;
}

int64_t view_wait_ms() {
    if (FILE_idle >= 1)
        return static_cast<int64_t>(FILE_idle) * view_minute_mS;
    // Ten seconds (of a minute) before the program's own idle close, so the view ends first.
    if (IDLE_time > 0)
        return static_cast<int64_t>(IDLE_time) * view_minute_mS - view_minute_mS / 6;
    return -1;
}

char view_edit_file(TForm* owner, const TString& encrypted_path, TString& copy_path, char type, const TString& key) {
    OPEN_file = encrypted_path;
    RE_type = type;
    PW_bkey = key;
    // A container without a stored name still needs one for its re-encryption, and never the
    // one of an earlier run.
    if (ORIGINAL_path.IsEmpty())
        ORIGINAL_path = copy_path;
    // The engine wrote the copy as any new file; only its owner may read it. Should that
    // fail, the work folder around it is the owner's alone all the same.
    (void)plat::os::set_permissions(native_path(copy_path), 0600);
    hide_name(copy_path);
    TEMP_file = copy_path;
    START_view = view_copy_time(copy_path);
    // Recorded before anything opens the copy, so that a crash is finished at the next start.
    // The store reports a failed write itself; the run below still ends in re_encrypt, which
    // erases the copy, so only a crash during the wait would leave it unrecorded.
    (void)save_zelvane_perm();

    char result = 'O';
    plat::os::TProcess viewer;
    if (const TViewerOpen open = open_in_default_application(native_path(copy_path), viewer);
        open.start != TViewerStart::Started) {
        tell_not_opened(owner, copy_path, open);
    } else {
        result = wait_for_viewer(owner, viewer, native_path(copy_path), view_wait_ms());
    }
    re_encrypt(false);
    return result;
}
