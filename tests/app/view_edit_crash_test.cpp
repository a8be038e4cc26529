// A crash during the wait: a child process of this test program runs a view with the
// program's code and is killed with SIGKILL while the test application holds the edited
// copy open; the next start finishes the run and tells the user what happened.

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

#include "app/view_edit/view_edit.h"
#include "crypto/container/container.h"
#include "crypto/keys/stored_keys.h"
#include "crypto/names/random_names.h"
#include "forms/strings/message_table_load.h"
#include "forms/ui/vcl_ui_service.h"
#include "foundation/files/file_utils.h"
#include "platform/os/process.h"
#include "platform/vcl/tapplication.h"
#include "platform/vcl/vcl_testing.h"
#include "records/program/record_templates.h"
#include "records/program/settings_record.h"
#include "records/program/settings_vars.h"
#include "tests/app/view_edit_fixture.h"

namespace {

constexpr const char* CHILD_VARIABLE = "ZV_VIEW_CRASH_CHILD";

// Only as the child of the test below, which names the working folder and the container.
TEST(ViewEditCrashChild, DISABLED_ViewsUntilKilled) {
    const char* given = std::getenv(CHILD_VARIABLE);
    if (!given)
        GTEST_SKIP() << "runs only as the child of the crash test";
    const std::string both(given);
    const std::string work = both.substr(0, both.find('\n'));
    const std::string container = both.substr(both.find('\n') + 1);
    start_application();
    ASSERT_EQ(::chdir(work.c_str()), 0);
    exe_namE = (std::filesystem::path(work) / "zelvane").u16string().c_str();
    ASSERT_TRUE(read_perm());
    load_string_table();
    master_pW = MASTER;
    TString folder;
    ASSERT_TRUE(random_folder(folder));
    TString path(std::filesystem::path(container).u16string().c_str());
    TString key(SECRET);
    TString error;
    ORIGINAL_path = u"";
    ASSERT_TRUE(decrypt_file(folder, path, key, true, error, &ORIGINAL_path));
    TString kept(SECRET);
    TString master(MASTER);
    ASSERT_TRUE(encrypt_key(kept, master, true));
    TString encrypted(std::filesystem::path(container).u16string().c_str());
    (void)view_edit_file(nullptr, encrypted, path, 'S', kept);
    ADD_FAILURE() << "the view ended before it was killed";
}

pid_t logged_pid(const std::string& log) {
    const size_t at = log.find("pid ");
    return at == std::string::npos ? 0 : std::atoi(log.c_str() + at + 4);
}

TEST_F(TViewEditRunTest, AfterAKilledViewTheNextStartEncryptsTheEditReportsItAndRemovesTheWorkFolder) {
    use_real_metrics();
    const std::string container = encrypt_sample("notes.txt", "first draft\n");
    set_viewer("edit until rewritten");
    zelvane_perM.file.Close(); // the child writes the settings now
    ::setenv(CHILD_VARIABLE, (folder.string() + "\n" + container).c_str(), 1);
    plat::os::TProcess child;
    const bool started = bool(plat::os::start_process(
        "/proc/self/exe",
        {"--gtest_filter=ViewEditCrashChild.DISABLED_ViewsUntilKilled", "--gtest_also_run_disabled_tests"},
        folder.string(), child));
    ::unsetenv(CHILD_VARIABLE);
    ASSERT_TRUE(started);
    // The viewer has saved the edit and stays open: the moment to crash.
    ASSERT_TRUE(wait_until([&] { return viewer_log().find("saved") != std::string::npos; }, 15000)) << viewer_log();
    ::kill(child.pid, SIGKILL);
    int code = 0;
    ASSERT_TRUE(plat::os::wait_process(child, 30000, code));
    EXPECT_EQ(code, 128 + SIGKILL);
    // The viewer outlives the crash, as a real one would; the test ends it.
    const pid_t viewer = logged_pid(viewer_log());
    ASSERT_GT(viewer, 0);
    ::kill(-viewer, SIGKILL);
    ASSERT_EQ(work_folders().size(), 1u);

    // The next start: the settings as the killed run left them.
    reset_settings_vars();
    ASSERT_TRUE(read_perm());
    ASSERT_EQ(str(OPEN_file), std::filesystem::path(container).u16string());
    EXPECT_EQ(to_utf8(str(PW_bkey)).find(to_utf8(SECRET)), std::string::npos);
    std::unique_ptr<TUiService> scripted = set_ui_service(nullptr);
    install_vcl_ui_service();
    String seen;
    answer_next_box(1, &seen, (build_folder / "view_edit_crash_report.png").string());
    re_encrypt(true);
    (void)set_ui_service(std::move(scripted));
    EXPECT_EQ(seen, u"While the encrypted file:\n   " + std::filesystem::path(container).u16string() +
                        u"\nwas being viewed/edited, the software shutdown unexpectedly.\n"
                        u"The encrypted file was edited,\nso it was saved to the same file.");
    EXPECT_EQ(read_file(decrypt(std::filesystem::path(container).u16string(), SECRET)), "rewritten");
    EXPECT_TRUE(work_folders().empty());
    EXPECT_TRUE(OPEN_file.IsEmpty());
}

} // namespace
