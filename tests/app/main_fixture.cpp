/*
 * Gives each test of the main window a private environment: a work folder as current directory, a
 * runtime folder, desktop folders, a scripted login and start steps that do almost nothing. SetUp
 * notes the environment variables it replaces and TearDown puts them back before deleting the
 * folders. In between, a test can write the program records, create the main window and call
 * end_start() to finish the start without waiting for its timer. Other helpers answer file pickers
 * or swap the scripted message boxes for real ones.
 */
#include "tests/app/main_fixture.h"

#include <cstdlib>
#include <sstream>
#include <unistd.h>

#include "app/main/main_globals.h"
#include "app/main/main_timers.h"
#include "app/main/splash.h"
#include "crypto/pubkey/keypair/inverse_search.h"
#include "crypto/state/engine_state.h"
#include "forms/progress/progress_window.h"
#include "forms/text/layout_measures.h"
#include "forms/ui/vcl_ui_service.h"
#include "foundation/diag/debug_msg.h"
#include "foundation/diag/message_table.h"
#include "foundation/diag/messages.h"
#include "foundation/diag/reseller.h"
#include "foundation/files/file_utils.h"
#include "foundation/os/os_helpers.h"
#include "foundation/sort/distribution_sort.h"
#include "platform/os/window_registry.h"
#include "platform/vcl/ttimer.h"
#include "platform/vcl/vcl_testing.h"
#include "records/program/profile.h"
#include "records/program/record_templates.h"
#include "records/program/settings_record.h"
#include "records/program/settings_state.h"
#include "tests/app/main_form_peer.h"
#include "tests/support/form_control.h"
#include "tests/support/work_folder.h"

// Pairs each variable with its subfolder of the work folder. SetUp creates and sets all of them,
// and TearDown walks the same table.
const std::pair<const char*, const char*> TAppTest::kDesktopFolders[5] = {{"XDG_CONFIG_HOME", "xdg/config"},
                                                                          {"XDG_DATA_HOME", "xdg/data"},
                                                                          {"XDG_CONFIG_DIRS", "xdg/sysconfig"},
                                                                          {"XDG_DATA_DIRS", "xdg/sysdata"},
                                                                          {"XDG_STATE_HOME", "xdg/state"}};

bool TAppTest::login_answer = true;
int TAppTest::login_calls = 0;

// Stands in for the login dialog and leaves the handle untouched. A test sets login_answer to
// false to have the login refused. Both statics outlive a test, so SetUp resets them.
bool TAppTest::scripted_login(TForm*, char, HWND&) {
    ++login_calls;
    return login_answer;
}

void TAppTest::SetUp() {
    TFormsTest::SetUp();
    previous_folder_ = std::filesystem::current_path();
    // Taken before the current directory changes, so pictures and the toolkit's settings land in
    // the folder the tests were started from.
    build_folder = previous_folder_;
    folder = make_work_folder("app-work");
    std::filesystem::current_path(folder);
    // The socket path must stay short, so the registry lives in the system's temporary folder.
    std::string run = (std::filesystem::temp_directory_path() / "zv-app-run-XXXXXX").string();
    // mkdtemp replaces the XXXXXX inside `run`, so the real name is known only after this call.
    ASSERT_NE(::mkdtemp(run.data()), nullptr);
    runtime = run;
    // The value is copied because a later setenv can invalidate the pointer from getenv. The flag
    // tells a variable that was unset from one that was set but empty.
    if (const char* old = std::getenv("XDG_RUNTIME_DIR")) {
        had_runtime_ = true;
        previous_runtime_ = old;
    }
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    // The desktop's file associations of the test only.
    for (const auto& [variable, sub] : kDesktopFolders) {
        // Only variables that had a value are noted. TearDown first unsets all of them and then
        // restores these, so one that was unset before ends up unset again.
        if (const char* old = std::getenv(variable))
            previous_desktop_.emplace_back(variable, old);
        std::filesystem::create_directories(folder / sub);
        ::setenv(variable, (folder / sub).c_str(), 1);
    }
    install_user_window_directory();
    prog_running_wait_mS = 1;
    run_login = scripted_login;
    login_answer = true;
    login_calls = 0;
    // The start timer's first tick comes 100 ms after the login: here it names the user
    // and keeps the generator as it is, since the entropy timer's digits come slowly.
    start_stepS.rekey = [] {};
    start_stepS.settings = [](TZVMainForm*) { profile_namE = u"Test User"; };
    start_stepS.sample_keys = [](TZVMainForm*) {};
    start_stepS.decrypt = [](TZVMainForm*, char) {};
}

void TAppTest::TearDown() {
    TFormsTest::TearDown();
    // The records the test opened in its folder are closed before the folder goes; the rest
    // of the program's state is put back by the layers' resets after the test.
    reset_settings_state();
    for (const auto& [variable, sub] : kDesktopFolders)
        ::unsetenv(variable);
    for (const auto& [variable, value] : previous_desktop_)
        ::setenv(variable.c_str(), value.c_str(), 1);
    previous_desktop_.clear();
    if (had_runtime_)
        ::setenv("XDG_RUNTIME_DIR", previous_runtime_.c_str(), 1);
    else
        ::unsetenv("XDG_RUNTIME_DIR");
    // The process leaves the work folder before it is deleted; errors in the removal are ignored.
    std::filesystem::current_path(previous_folder_);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::filesystem::remove_all(runtime, ec);
}

void TAppTest::make_program_records(const std::filesystem::path& program_folder) {
    TString settings((program_folder / "Zelvane.phf").c_str());
    ASSERT_TRUE(write_settings_record(settings, settings_layout(), "1.05"));
    TString profile((program_folder / "Profile.phf").c_str());
    ASSERT_TRUE(write_profile_record(profile));
    // The maker's logo lies beside the program, as in every program folder the build makes.
    std::filesystem::copy_file(ZELVANE_TEST_DATA "/../../resources/images/quenor.jpg", program_folder / "quenor.jpg",
                               std::filesystem::copy_options::overwrite_existing);
    reset_settings_vars();
}

TZVMainForm* TAppTest::make_main() { return create_form<TZVMainForm>(nullptr); }

// Runs `browse` while a watcher answers its file or folder picker with `item`. The result is true
// only if browse returns 1 after exactly one picker: a refused item brings a second one, which is
// cancelled and makes the count 2, and no picker at all leaves it at 0.
bool TAppTest::pick(const std::function<int()>& browse, const std::filesystem::path& item) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    // Copied before the variable is replaced; afterwards `config` is only tested for null.
    const std::string previous_config = config ? config : "";
    use_lasting_toolkit_config();
    int pickers = 0;
    watch_dialogs([&](TDialogOnScreen& d) {
        // A picker that comes again refused the item: the user gives up.
        if (++pickers > 1) {
            d.Cancel();
        } else if (d.PicksFolders()) {
            d.EnterFolder(item.u16string());
            d.PressOk();
        } else {
            d.Choose(item.u16string());
        }
    });
    const int answer = browse();
    // The watcher above refers to locals of this call, so it must be replaced before returning.
    // The test's own watcher, if it set one, comes back.
    watch_dialogs(kept_watcher_);
    if (config)
        ::setenv("XDG_CONFIG_HOME", previous_config.c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
    return answer == 1 && pickers == 1;
}

// Keeps a copy besides installing the watcher, so that pick() can restore it after using its own.
void TAppTest::keep_dialog_watcher(TDialogWatcher watcher) {
    kept_watcher_ = std::move(watcher);
    watch_dialogs(kept_watcher_);
}

void TAppTest::use_lasting_toolkit_config() {
    // Lies outside the work folder, which TearDown deletes, so the toolkit's settings last from
    // one test to the next.
    const std::filesystem::path config = build_folder / "qt-test-config";
    std::filesystem::create_directories(config);
    ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
}

// Calls the version timer's handler directly and then stops the timer, so that it does not fire
// again during the test. A startup state other than 0 fails the test and prints the boxes shown so
// far.
void TAppTest::end_start(TZVMainForm* form) {
    inititializE = true;
    form->pVersionTimer(form);
    control<TTimer>(form, u"pVersion")->SetEnabled(false);
    EXPECT_EQ(TMainFormPeer::startup_state(*form), 0) << shown();
}

bool TAppTest::settle(const std::function<bool()>& condition) { return wait_until(condition, 1000); }

// Takes the scripted message service out and holds it while the real one is installed. The
// destructor puts it back and drops the real one, so the swap lasts as long as the object.
TRealBoxes::TRealBoxes() : scripted_(set_ui_service(nullptr)) { install_vcl_ui_service(); }

TRealBoxes::~TRealBoxes() { (void)set_ui_service(std::move(scripted_)); }

// Gives one "title | text" line for each box, for use in failure messages; the result is empty if
// none was shown.
std::string TAppTest::shown() const {
    std::ostringstream out;
    for (const TShownBox& box : const_cast<TAppTest*>(this)->ui_->boxes)
        out << to_utf8(box.title) << " | " << to_utf8(box.text) << "\n";
    return out.str();
}
