// The package checked as a whole before the install touches anything: an update that
// replaced some files and not others would leave a program that does not match its
// records, its help and its uninstaller.

#include "setup/wizard/package_check.h"

#include <vector>

#include "foundation/diag/messages.h"
#include "foundation/diag/reseller.h"
#include "foundation/files/file_utils.h"
#include "foundation/files/native_path.h"
#include "foundation/ui/program_hooks.h"
#include "foundation/ui/ui_service.h"
#include "setup/common/setup_globals.h"
#include "setup/copy/checksum_copy.h"
#include "setup/copy/package_entries.h"
#include "setup/copy/setup_manifest.h"
#include "setup/wizard/copy_entry.h"
#include "setup/wizard/setup_texts.h"

namespace {

// A longer list would not fit on the screen; the rest is counted.
constexpr size_t MAX_NAMED = 10;

// The package by the name the user downloaded, where the package said it.
void add_package_name(TString& text) {
    if (SFXPath.IsAny())
        text << u"\nof the package " << name_startP(SFXPath.Str_ptr());
}

// The 32-bit and 64-bit programs are chosen only once the copy starts; both are checked
// here, so that a damaged one is found whichever this computer takes.
bool platform_entry(const TString& entry) { return entry.Contains(u"32.exe", 1) || entry.Contains(u"64.exe", 1); }

} // namespace

void tell_missing_file(const TString& entry, int position, TForm* owner) {
    TString text(u"Missing file: ");
    text << entry << u" (File# " << position << u")" << MISSING_FILE_ADVICE;
    set_reseller(text, nullptr);
    info_box(text.Str_ptr(), owner);
}

void tell_damaged_files(const std::vector<TString>& entries, TForm* owner) {
    if (entries.empty())
        return;
    TString text;
    if (entries.size() == 1) {
        text << u"File: " << entries[0];
        add_package_name(text);
        text << u"\nhas been damaged.";
    } else {
        text << u"These files";
        add_package_name(text);
        text << u" have been damaged:";
        for (size_t i = 0; i < entries.size() && i < MAX_NAMED; ++i)
            text << u"\n   " << entries[i];
        if (entries.size() > MAX_NAMED)
            text << u"\n   ... and " << static_cast<int>(entries.size() - MAX_NAMED) << u" more";
    }
    text << u"\n\nNothing was installed: the installation is unchanged.\n\nObtain another copy of the package:\n"
         << u"by [downloading it from:  *WWW\nor by ]calling *SELLER at:\n    *TEL";
    set_reseller(text, nullptr);
    msg_box(owner ? ui().form_window(owner) : nullptr, text.Str_ptr(), u"Damaged Package:", mb::OK | mb::ICONSTOP);
}

bool package_is_whole(const TSetupRun& run, const TSetupView& view) {
    // A package on several disks is read one disk at a time; each of its files is still
    // checked as it is copied.
    if (NUM_disks != 0)
        return true;
    view.show_status(TString(u"Checking the package..."));
    std::vector<TString> damaged;
    for (int i = 1; i <= FILE_name.Upper() && FILE_name[i].IsAny(); ++i) {
        const TString& entry = FILE_name[i];
        if ((!should_copy(run, entry) && !platform_entry(entry)) || is_help_entry(entry))
            continue;
        TString path = package_folder();
        path << entry;
        if (platform_entry(entry) && !file_exists(path.Str_ptr()))
            continue; // the copy lists say so if this computer needs it
        tslice();
        int sum = 0;
        if (is_a_folder(path.Str_ptr()) || !file_checksum(path.Str_ptr(), sum)) {
            view.show_status(TString());
            tell_missing_file(entry, i, view.owner);
            return false;
        }
        const int code = i <= FILE_parity.Upper() ? FILE_parity[i] : COPY_UNCHECKED;
        if (code >= 0 && code <= 0xFFFF && sum != code)
            damaged.push_back(entry);
    }
    view.show_status(TString());
    tell_damaged_files(damaged, view.owner);
    return damaged.empty();
}
