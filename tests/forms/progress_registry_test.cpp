/*
 * Checks that a second process can find the progress window by its class, and no longer finds it
 * once the window is deleted. SetUp points XDG_RUNTIME_DIR at a fresh folder and installs the
 * per-user window directory there; the test then asks through a forked child before, during and
 * after the window's life. TearDown removes the window first, then puts back the directory, the
 * registry and the variable.
 */
#include "tests/forms/forms_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "forms/progress/progress_window.h"
#include "foundation/os/os_helpers.h"
#include "platform/os/window_registry.h"
#include "platform/vcl/tform.h"

namespace {

// Another copy of the program looks for the progress window the way start-up does (by
// class, through the per-user window registry); the copy is a forked child, so the window
// really lies in another process.
class TProgressRegistryTest : public TFormsTest {
protected:
    void SetUp() override {
        TFormsTest::SetUp();
        std::string pattern = (std::filesystem::temp_directory_path() / "fdialogs-run-XXXXXX").string();
        // mkdtemp replaces the X's in the string itself, so the pattern holds the real folder name
        // only after this call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        runtime_ = pattern;
        // Copied, because the pointer from getenv may not survive the setenv below. When the
        // variable is not set, old_runtime_ stays empty and TearDown unsets it again.
        if (const char* old = std::getenv("XDG_RUNTIME_DIR"))
            old_runtime_ = old;
        ::setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
        // Comes after the change of the variable, so that the registry starts anew with the
        // private folder.
        plat::os::reset_window_registry();
        // The directory in use is taken out and owned here until TearDown hands it back.
        previous_ = set_window_directory(nullptr);
        install_user_window_directory();
        prog_running_wait_mS = 1;
    }
    void TearDown() override {
        delete_progress_msg();
        Application->ProcessMessages();
        main_winP = nullptr;
        prog_initializeD = false;
        TFormsTest::TearDown();
        set_window_directory(std::move(previous_));
        plat::os::reset_window_registry();
        if (old_runtime_.empty())
            ::unsetenv("XDG_RUNTIME_DIR");
        else
            ::setenv("XDG_RUNTIME_DIR", old_runtime_.c_str(), 1);
        // With an error code remove_all reports a failure instead of throwing out of the teardown.
        std::error_code ec;
        std::filesystem::remove_all(runtime_, ec);
    }

    // The handle another process finds for a window of the class; empty when it finds none.
    std::string found_by_another_process(const char16_t* window_class) {
        int report[2];
        if (::pipe(report) != 0)
            return "pipe failed";
        const pid_t child = ::fork();
        // The child ends with _exit, so it runs neither the fixture's teardown nor the remaining
        // tests.
        if (child == 0) {
            ::close(report[0]);
            HWND found = nullptr;
            // The handle travels as decimal digits; writing nothing means that no window was
            // found.
            const std::string text = is_prog_running(window_class, u"", found)
                                         ? std::to_string(reinterpret_cast<std::uintptr_t>(found))
                                         : std::string();
            (void)!::write(report[1], text.data(), text.size());
            ::_exit(0);
        }
        ::close(report[1]);
        // The parent has closed its own writing end by now. With that end open, read would never
        // report the end of the data and the loop would hang.
        std::string text;
        char buf[64];
        ssize_t n;
        while ((n = ::read(report[0], buf, sizeof buf)) > 0)
            text.append(buf, static_cast<size_t>(n));
        ::close(report[0]);
        // -1 does not count as a normal exit, so a failing waitpid fails the check below too.
        int status = -1;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        return text;
    }

private:
    std::string runtime_;
    std::string old_runtime_;
    std::unique_ptr<TWindowDirectory> previous_;
};

TEST_F(TProgressRegistryTest, AnotherProcessFindsTheProgressWindowByClassUntilItIsGone) {
    EXPECT_EQ(found_by_another_process(u"TProgressMsgWindow"), "");
    show_progress_msg(u"Backing up Profile.phf", 100, true, nullptr);
    ASSERT_NE(progress_dialoGP, nullptr);
    const HWND own = progress_dialoGP->Handle();

    const std::string found = found_by_another_process(u"TProgressMsgWindow");
    ASSERT_FALSE(found.empty());
    pid_t pid = 0;
    uint32_t id = 0;
    // The handle found is not compared with the local one directly: it is resolved to a process
    // and an id, and the id must equal the low 32 bits of the local handle.
    ASSERT_TRUE(plat::os::window_entry_of(reinterpret_cast<HWND>(std::stoull(found)), pid, id));
    EXPECT_EQ(pid, ::getpid());
    EXPECT_EQ(id, static_cast<uint32_t>(reinterpret_cast<std::uintptr_t>(own)));
    // Asked while the progress window is still up, which shows that the class decides the match.
    EXPECT_EQ(found_by_another_process(u"TZVMainForm"), "");

    delete_progress_msg();
    Application->ProcessMessages();
    EXPECT_EQ(progress_dialoGP, nullptr);
    EXPECT_EQ(found_by_another_process(u"TProgressMsgWindow"), "");
}

} // namespace
