// The boxes the installer's start shows, on the real widgets: a second installer, the main
// program still running, and a manifest it cannot use. Each leaves a screenshot in the
// build folder.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "forms/ui/vcl_ui_service.h"
#include "foundation/build_variant.h"
#include "foundation/diag/debug_msg.h"
#include "foundation/diag/message_table.h"
#include "foundation/diag/messages.h"
#include "foundation/os/os_helpers.h"
#include "foundation/os/program_close.h"
#include "foundation/ui/ui_service.h"
#include "platform/os/file_ops.h"
#include "platform/os/user_dirs.h"
#include "platform/os/window_registry.h"
#include "platform/vcl/tapplication.h"
#include "platform/vcl/vcl_testing.h"
#include "setup/common/setup_globals.h"
#include "setup/copy/setup_manifest.h"
#include "tests/support/text_printers.h"

namespace {

// Shows the installer's start-up boxes through the real UI service, with answers arranged
// beforehand so that no user is needed. A test registers a window under a known class or writes a
// bad manifest, calls the start-up function, and then checks the text seen and the picture saved.
// SetUp gives each test a private XDG_RUNTIME_DIR, and TearDown undoes the window, the message
// tables, the UI service and the environment.
class SetupBoxes : public ::testing::Test {
protected:
    void SetUp() override {
        // Taken as a full path, so pictures land in the folder the test was started from.
        build_folder_ = std::filesystem::current_path();
        if (const char* r = std::getenv("XDG_RUNTIME_DIR"))
            saved_runtime_ = r;
        ASSERT_TRUE(plat::os::make_private_folder(plat::os::temp_folder(), "setup-boxes-", runtime_).ok());
        ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
        start_application();
        install_vcl_ui_service();
        prog_running_wait_mS = 1;
    }
    void TearDown() override {
        // Done here as well as in the tests, because a failed ASSERT leaves a test before its own
        // call.
        plat::os::unregister_window(WINDOW_ID);
        // The installer's first report installs its own problem text; the next test starts without.
        set_build_variant(TBuildVariant::main_program);
        emsG.Destroy();
        // The pointer and its count go back to zero together, so no count is left for a table that
        // is gone.
        problem_msG = 0;
        num_problem_msG = 0;
        (void)set_ui_service(nullptr);
        // An empty saved value stands for a variable that was not set, so it is removed and not
        // set to an empty text.
        if (saved_runtime_.empty())
            ::unsetenv("XDG_RUNTIME_DIR");
        else
            ::setenv("XDG_RUNTIME_DIR", saved_runtime_.c_str(), 1);
        (void)plat::os::remove_tree(runtime_);
    }
    std::string png(const char* name) const { return (build_folder_ / name).string(); }

    static constexpr std::uint32_t WINDOW_ID = 990101;
    std::filesystem::path build_folder_;
    std::string runtime_;
    std::string saved_runtime_;
};

TEST_F(SetupBoxes, TheTwoDuplicateProgramBoxes) {
    struct TCase {
        const char* window_class;
        const char* title;
        const char16_t* message;
        const char* png;
    };
    const TCase cases[] = {
        {"TpSetupForm", "Quenor Installer", u"Setup or Uninstall is already started!", "setup_second_installer.png"},
        {"TZVMainForm", "The Data Zelvane", RUNNING_MSG, "setup_main_program_running.png"},
    };
    for (const TCase& c : cases) {
        // The window only has to be registered, not shown: is_prog_running is given the class and
        // finds the entry by it.
        ASSERT_TRUE(plat::os::register_window(WINDOW_ID, c.window_class, c.title).ok());
        String seen;
        // A picture from an earlier run would satisfy the check below, so it is removed first.
        std::filesystem::remove(png(c.png));
        // The answer must be arranged before the call, since the box opens and closes inside
        // is_prog_running.
        answer_next_box(1, &seen, png(c.png));
        TString window_class(c.window_class);
        EXPECT_TRUE(is_prog_running(window_class.Str_ptr(), c.message, u"Duplicate Program:")) << c.png;
        EXPECT_EQ(std::u16string(seen), std::u16string(c.message)) << to_utf8(seen);
        EXPECT_TRUE(std::filesystem::exists(png(c.png))) << c.png;
        plat::os::unregister_window(WINDOW_ID);
    }
}

// While the main program runs, the box offers Retry, which looks again, and Cancel, which
// gives up; once the program has gone there is no box.
TEST_F(SetupBoxes, TheRunningProgramBoxOffersRetryAndCancel) {
    ASSERT_TRUE(plat::os::register_window(WINDOW_ID, "TZVMainForm", "The Data Zelvane").ok());
    std::filesystem::remove(png("setup_close_program.png"));
    // Answers are used in order: the first box gets Retry and is pictured, the second gets Cancel
    // and is not.
    TBoxAnswers boxes({{mb::IDRETRY, png("setup_close_program.png")}, {mb::IDCANCEL, {}}});
    EXPECT_EQ(ask_to_close_program(WINDOW_CLASS, RUNNING_MSG, u"Duplicate Program:"), mb::IDRETRY);
    EXPECT_EQ(ask_to_close_program(WINDOW_CLASS, RUNNING_MSG, u"Duplicate Program:"), mb::IDCANCEL);
    plat::os::unregister_window(WINDOW_ID);
    // With the window gone the result is 0, which is no button, and the count of two boxes below
    // confirms that none was shown.
    EXPECT_EQ(ask_to_close_program(WINDOW_CLASS, RUNNING_MSG, u"Duplicate Program:"), 0);
    ASSERT_EQ(boxes.seen().size(), 2u);
    for (const TSeenBox& box : boxes.seen()) {
        EXPECT_EQ(std::u16string(box.text), std::u16string(RUNNING_MSG));
        EXPECT_EQ(std::u16string(box.title), u"Duplicate Program:");
    }
    EXPECT_TRUE(std::filesystem::exists(png("setup_close_program.png")));
}

TEST_F(SetupBoxes, TheProblemBoxOfAnUnusableManifest) {
    std::string folder;
    ASSERT_TRUE(plat::os::make_private_folder(plat::os::temp_folder(), "setup-manifest-", folder).ok());
    const std::string manifest = folder + "/SETUP.PHF";
    std::ofstream(manifest) << "not a record file";
    // The problem text depends on the build variant; TearDown sets it back to the main program.
    set_build_variant(TBuildVariant::installer);
    std::filesystem::remove(png("setup_problem_box.png"));
    TBoxAnswers boxes({{1, png("setup_problem_box.png")}});
    const TString path(utf16_of(manifest).c_str());
    // setup_perM is global and may still have a file open, so it is closed before the read and
    // again after it.
    setup_perM.file.Close();
    EXPECT_FALSE(setup_perM.Read(path.Str_ptr(), 0, true));
    setup_perM.file.Close();
    ASSERT_FALSE(boxes.seen().empty());
    const String& told = boxes.seen()[0].text;
    // Searching backwards from position 0 can only match at the start, so this checks how the text
    // begins.
    EXPECT_EQ(told.rfind(u"The software has encountered a problem:", 0), 0u) << to_utf8(told);
    EXPECT_TRUE(std::filesystem::exists(png("setup_problem_box.png")));
    (void)plat::os::remove_tree(folder);
}

} // namespace
