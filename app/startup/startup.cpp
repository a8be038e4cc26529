#include "app/startup/startup.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/main/main_form.h"
#include "app/main/main_globals.h"
#include "app/startup/main_hooks.h"
#include "bound/screen_fields.h"
#include "crypto/scrambler/settings_scrambler.h"
#include "crypto/workfile/work_journal.h"
#include "forms/ui/vcl_ui_service.h"
#include "foundation/dates/date_locale.h"
#include "foundation/diag/messages.h"
#include "foundation/files/file_utils.h"
#include "foundation/files/native_path.h"
#include "foundation/os/os_helpers.h"
#include "foundation/sort/distribution_sort.h"
#include "platform/os/last_error.h"
#include "platform/os/state_resets.h"
#include "platform/os/user_dirs.h"
#include "platform/os/utf.h"
#include "platform/vcl/platform_choice.h"
#include "platform/vcl/tapplication.h"
#include "platform/vcl/tform.h"
#include "records/program/settings_record.h"

namespace {

const char16_t* const kAlreadyStarted = u"Data Zelvane   is   already   started !";

// A copy started from a development or test folder may run beside another.
bool may_run_twice(const TString& program) { return program.Contains(u"Mivo_Progs") || program.Contains(u"Test"); }

} // namespace

const char16_t* self_check_keY = SCRAMBLER_SELF_KEY;
const char16_t* self_check_texT = SCRAMBLER_SELF_CHECK;
[[maybe_unused]] const bool self_check_reset = plat::os::keep_initial(self_check_keY, self_check_texT);

std::string whole_name_of(const std::string& name, const std::string& folder) {
    if (name.empty() || name.front() == '/' || folder.empty())
        return name;
    size_t at = 0;
    while (name.compare(at, 2, "./") == 0) {
        at += 2;
        while (at < name.size() && name[at] == '/')
            ++at;
    }
    std::string whole = folder;
    if (whole.back() != '/')
        whole += '/';
    return whole + name.substr(at);
}

std::string tidy_name_of(const std::string& name) {
    if (name.empty() || name.front() != '/')
        return name;
    std::vector<std::string> parts;
    const auto so_far = [&parts] {
        std::string path;
        for (const std::string& p : parts)
            path += "/" + p;
        return path.empty() ? std::string("/") : path;
    };
    for (size_t at = 0; at <= name.size();) {
        const size_t end = std::min(name.find('/', at), name.size());
        const std::string part = name.substr(at, end - at);
        at = end + 1;
        if (part.empty() || part == ".")
            continue;
        // Only a real folder's ".." is its parent: past a link it is the parent of where the link leads.
        std::error_code ec;
        if (part == ".." && !parts.empty() && parts.back() != ".." &&
            std::filesystem::symlink_status(so_far(), ec).type() == std::filesystem::file_type::directory) {
            parts.pop_back();
            continue;
        }
        parts.push_back(part);
    }
    return so_far();
}

TString start_file_of(const std::vector<std::string>& args) {
    TString file;
    if (args.size() != 1)
        return file;
    // Taken before anything changes the working folder: the name the user gave is relative
    // to the folder the program was started from, and a copy that runs has another.
    TString name;
    append_native(name, tidy_name_of(whole_name_of(args.front(), plat::os::current_folder())));
    if (file_exists(name.Str_ptr()) && !is_a_folder(name.Str_ptr()))
        file = name;
    return file;
}

TString unopened_start_text(const std::vector<std::string>& args) {
    TString text;
    if (args.size() != 1)
        return text;
    TString name;
    append_native(name, whole_name_of(args.front(), plat::os::current_folder()));
    plat::os::set_last_error(0);
    if (!file_exists(name.Str_ptr())) {
        text << u"\n\nThe file given to open is not there:\n   " << name;
        if (plat::os::last_error() != 0) {
            text << u"\n(";
            append_last_err(text);
            text << u")";
        }
    } else if (is_a_folder(name.Str_ptr())) {
        text << u"\n\nWhat was given to open is a folder, not a file:\n   " << name;
    }
    return text;
}

TString program_name_of(const std::string& path) {
    TString name;
    append_native(name, path);
    const int at = name.FindStr(u"/./");
    if (at >= 0)
        name.Takeout(at, 2);
    return name;
}

bool start_checks(const std::string& program, const std::vector<std::string>& args) {
    exe_namE = program_name_of(program);
    prepare_sort(37500);
    file_to_opeN = start_file_of(args);
    init_months();
    if (is_prog_running(u"TpSetupForm", u"Setup or Uninstall is still active!", u"Active Program:"))
        return false;
    if (!file_to_opeN.IsEmpty()) {
        HWND found = nullptr;
        if (is_prog_running(u"TZVMainForm", u"", found)) {
            // Running or not could not be told (the reason has been shown): a second copy
            // would open the file beside the first.
            if (!found)
                return false;
            dup_handlE = found;
        }
    } else if (!may_run_twice(exe_namE)) {
        // A name given that opens nothing is told with the copy that runs, or the user who
        // asked for it learns only that the program is running.
        TString already(kAlreadyStarted);
        already << unopened_start_text(args);
        if (is_prog_running(u"TZVMainForm", already.Str_ptr(), u"Duplicate Program:"))
            return false;
        if (is_prog_running(u"TProgressMsgWindow", already.Str_ptr(), u"Duplicate Progress Window:"))
            return false;
    }
    // The program's files lie beside it.
    TString folder;
    get_dir(folder, exe_namE.Str_ptr());
    // The record files are opened by name in that folder: anywhere else they would be
    // another installation's, or made anew over nothing.
    if (!plat::os::change_folder(native_path(folder))) {
        TString text(u"Cannot open the program's folder:\n   ");
        text << folder;
        info_box(text.Str_ptr(), nullptr);
        return false;
    }
    HELP_FILE = folder;
    HELP_FILE << u"Help/contents.htm";
    // Without a working scrambler the settings cannot be read, and a run without them would
    // have an existing user choose a new master password: end after the check's report.
    if (!verify(self_check_keY, self_check_texT))
        return false;
    if (!read_perm())
        return false;
    // The journal of work files before any work: without it nothing clear is written.
    use_work_journal();
    // Clear text that a killed run left beside the user's files goes before any new work; what
    // it found names the user's folders, so it is told once the login has succeeded.
    (void)sweep_work_files(); // only a count; what stays is swept at the next start
    return true;
}

void run_main_window() {
    try {
        TZVMainForm* form = create_form<TZVMainForm>(nullptr);
        Application->SetMainForm(form);
        Application->Run();
    } catch (const Exception& failure) {
        Application->ShowException(failure.Message);
    }
}

int wWinMain(int argc, char** argv) {
    install_main_program_hooks();
    install_screen_fields();
    // The checks' boxes need the window system, and other copies must see our windows.
    // Without a display that answers the toolkit would abort: one line says why instead.
    if (const TSessionFacts facts = session_facts(); !display_at_hand(facts)) {
        const std::string line = "zelvane: Data Zelvane needs a desktop session: " + missing_display(facts) + "\n";
        std::fputs(line.c_str(), stderr);
        return 1;
    }
    start_application();
    install_vcl_ui_service();
    install_user_window_directory();
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    if (start_checks(plat::os::program_path(), args))
        run_main_window();
    return 0;
}
