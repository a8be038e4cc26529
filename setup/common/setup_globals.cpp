// The installer's shared names and state, and the small helpers around them.

#include "setup/common/setup_globals.h"

#include <string>

#include "foundation/files/file_utils.h"
#include "foundation/files/native_path.h"
#include "platform/os/last_error.h"
#include "platform/os/state_resets.h"
#include "platform/os/window_registry.h"

const char16_t* const WINDOW_CLASS = u"TZVMainForm";
const char16_t* const RUNNING_MSG = u"Data Zelvane is being used - please close it!";
const char16_t* const window_titlE = u"Data Zelvane";
const char16_t* const default_diR = u"Zelvane";
const char16_t* const secure_exE[2] = {u"zelvane", u"*"};
const char16_t* const item_nameS[3] = {u"Data Zelvane", u"Uninstall Data Zelvane", u"*"};
const char16_t* const item_exE[2] = {u"zelvane", u"uninstall"};
const char16_t* const UNINSTALLER_NAME = u"uninstall";
const char16_t* const SPARE_UNINSTALLER_NAME = u"un-install";
const char16_t* const sfx_full_namE = u"ZV-Full.run";
const char16_t* const sfx_fu_namE = u"ZV-UPDATE.run";
const char16_t* const sfx_pu_namE = u"ZV-UPGRADE.run";
const char* const SETUP_version = "1.42";
const char* const SETUP_CONVERSION = "FONT_NAME=FONT_NUM;SALUTATION=<SALUTE;DEAR=>SALUTE;COMMENTS=<COMENT;MEMO=>COMENT;"
                                     "START_DATE=DATE;COMMENT_REC#=COMMENTS;";

bool uninstalL = false;
bool free_sfX = false;
TString arg_data_foldeR;
TString SFXPath;
TString werroR;
int num_werroR = 0;
// Must stay below the variables it lists: objects in one file are initialised in order of
// definition, so the call finds them constructed and holding their initial values.
[[maybe_unused]] const bool state_reset =
    plat::os::keep_initial(uninstalL, free_sfX, arg_data_foldeR, SFXPath, werroR, num_werroR);

namespace {
// Enough to tell the user what went wrong; the code beside it says the rest.
constexpr int ERROR_TEXT_LIMIT = 100;
// Bounds how long werroR can grow, since each text kept may carry up to 100 characters of system
// text besides the caller's own.
constexpr int MAX_ERRORS = 3;
} // namespace

// Appends one line to werroR. For example, text "Cannot copy" with code 2 adds a newline, "Cannot
// copy", the system's text for 2 and " (#2)". A null text counts as empty, so the system text and
// code are still kept.
bool show_error(const char16_t* text, int code) {
    if (num_werroR >= MAX_ERRORS)
        return false;
    TString system_text;
    append_native(system_text, plat::os::last_error_text(static_cast<unsigned>(code)));
    // Only the system's part is cut; the caller's text goes in whole.
    if (system_text.Length() > ERROR_TEXT_LIMIT)
        system_text.Truncate(ERROR_TEXT_LIMIT);
    werroR << u"\n" << (text ? text : u"");
    werroR << system_text;
    werroR << u" (#" << static_cast<long long>(code) << u")";
    ++num_werroR;
    return false;
}

void fix_directory(TString& folder) {
    const int n = folder.Length();
    // The length test comes first because the last character is read at n - 1. Only one slash
    // goes: "a//" becomes "a/".
    if (n > 0 && folder.Str_ptr()[n - 1] == u'/')
        folder.Truncate(n - 1);
}

void get_exe_name(TString& result, const char16_t* title) {
    // Cleared first, so a null or empty title and a failed search both give an empty result.
    result = u"";
    if (!title || !*title)
        return;
    std::vector<plat::os::TWindowEntry> found;
    if (plat::os::find_windows("", native_path(title), found) && !found.empty())
        result = exe_namE;
}
