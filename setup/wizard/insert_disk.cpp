// The copy lists of one disk (a one-folder package is one disk), and the platform probe
// that picks between 32-bit and 64-bit program files.

#include "setup/wizard/insert_disk.h"

#include <algorithm>

#include "foundation/diag/messages.h"
#include "foundation/diag/reseller.h"
#include "foundation/files/file_utils.h"
#include "foundation/files/native_path.h"
#include "platform/os/process.h"
#include "platform/os/quiet_start.h"
#include "platform/os/state_resets.h"
#include "platform/os/user_dirs.h"
#include "setup/common/setup_globals.h"
#include "setup/copy/checksum_copy.h"
#include "setup/copy/package_entries.h"
#include "setup/copy/setup_manifest.h"
#include "setup/wizard/copy_entry.h"
#include "setup/wizard/package_check.h"
#include "setup/wizard/setup_texts.h"
#include "setup/wizard/step_seams.h"

int probe_limit_mS = 5000;
[[maybe_unused]] const bool probe_reset = plat::os::keep_initial(probe_limit_mS);

namespace {

// Whether the package's 64-bit program runs here. It is waited for, and ended with
// whatever it started when it does not end in time: a probe never leaves a program running.
int probe_runs(const TString& entry) {
    TString program = package_folder();
    program << entry;
    plat::os::TProcess process;
    if (!plat::os::start_quiet_process(native_path(program), {"win64"}, native_path(package_folder()), process))
        return 32;
    int exit_code = 0;
    if (!plat::os::wait_process(process, probe_limit_mS, exit_code))
        plat::os::end_process(process);
    return 64;
}

// The prompt for disk n; false when the user cancels it.
bool ask_for_disk(TSetupRun& run, int n, const TSetupView& view) {
    TString label(u"Part #");
    label << n;
    TString text(u"Please insert the memory stick or CD labeled\n    \"");
    text << label << u"\"";
    beep(mb::ICONWARNING);
    const bool again = n <= run.asked_disk;
    run.asked_disk = std::max(run.asked_disk, n);
    if (msg_box(text.Str_ptr(), again ? u"Wrong part!" : u"Setup Message", mb::OKCANCEL | mb::ICONWARNING) != mb::IDOK)
        return false;
    view.show_disk_name(label);
    return true;
}

// The platform bits from the package's 64-bit program, where it has one.
void probe_platform(TSetupRun& run) {
    for (int i = 1; i <= FILE_name.Upper() && FILE_name[i].IsAny(); ++i) {
        if (FILE_name[i].Contains(u"64.exe", 1)) {
            run.platform_bits = probe_runs(FILE_name[i]);
            return;
        }
    }
}

// The copy lists of the current disk; false after the report of a missing package file.
bool list_disk_entries(TSetupRun& run, TForm* owner) {
    run.FromPath.Stretch(0);
    run.FileParity.Stretch(0);
    run.FileSize.Stretch(0);
    run.total_bytes = 0;
    for (int i = run.first_manifest_index; i <= FILE_name.Upper() && FILE_name[i].IsAny(); ++i) {
        TString entry = FILE_name[i];
        if (!should_copy(run, entry))
            continue;
        const int k = run.FromPath.Upper() + 1;
        run.FromPath.Stretch(k);
        run.FromPath.Init(k, new TString(entry));
        run.FileParity.Add(i <= FILE_parity.Upper() ? FILE_parity[i] : COPY_UNCHECKED);
        int64_t size = 0;
        if (!is_help_entry(entry)) {
            TString path = package_folder();
            path << entry;
            size = is_a_folder(path.Str_ptr()) ? -1 : package_sizeP(path);
            if (size < 0) {
                tell_missing_file(entry, i, owner);
                run.FromPath.Stretch(k - 1);
                run.FileParity.Stretch(k - 1);
                return false;
            }
        }
        run.FileSize.Add(size);
        run.total_bytes += size;
    }
    return true;
}

// The package file itself is copied last, so its size is part of the progress.
void add_package_size(TSetupRun& run) {
    SFXPath = u"";
    append_native(SFXPath, plat::os::env_text("sfxname"));
    if (SFXPath.IsAny()) {
        const int64_t size = package_sizeP(SFXPath);
        if (size > 0)
            run.total_bytes += size;
    }
}

} // namespace

bool insert_disk(TSetupRun& run, int n, const TSetupView& view) {
    for (;;) {
        if (NUM_disks >= 1 && !(run.disk_number == 0 && n == 1) && !ask_for_disk(run, n, view))
            return false;
        run.disk_number = n;
        if (!run.host_name.Eq(u"Mac"))
            probe_platform(run);
        if (!list_disk_entries(run, view.owner))
            return false;
        add_package_size(run);
        run.bytes_done = 0;
        if (run.FromPath.Upper() >= 1)
            return true;
        if (NUM_disks == 0) {
            TString text(NOTHING_TO_COPY);
            set_reseller(text, nullptr);
            info_box(text.Str_ptr(), view.owner);
            return false;
        }
        ++n;
    }
}
