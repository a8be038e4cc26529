#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/os/window_registry.h"
#include "tests/platform/os/temp_folder.h"

using namespace plat::os;

namespace {

// A second process of ours: registers a window, tells the test it is ready, serves one
// message (or refuses it as another user would) and reports what it took.
class WindowRegistry : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
        reset_window_registry();
    }
    void TearDown() override {
        if (child_ > 0) {
            ::kill(child_, SIGKILL);
            ::waitpid(child_, nullptr, 0);
        }
        set_expected_peer_uid(0);
        reset_window_registry();
        ::unsetenv("XDG_RUNTIME_DIR");
    }

    void start_peer(bool refuse) {
        ASSERT_EQ(::pipe(ready_), 0);
        ASSERT_EQ(::pipe(report_), 0);
        child_ = ::fork();
        ASSERT_GE(child_, 0);
        if (child_ == 0) {
            reset_window_registry();
            if (refuse) set_expected_peer_uid(::getuid() + 1);
            bool ok =
                register_window(7, "TZVMainForm", "Data Zelvane") && register_window(8, "TProgressMsgWindow", "x");
            (void)!::write(ready_[1], ok ? "R" : "F", 1);
            std::string seen;
            receive_window_messages(
                [&](const TWindowMessage& m) {
                    seen = m.name + ":" + std::to_string(m.target) + ":" + std::to_string(m.data.size()) + ":" +
                           std::to_string(m.data[0]) + ":" + std::to_string(m.sender == ::getppid());
                },
                5000);
            if (seen.empty()) seen = "none";
            (void)!::write(report_[1], seen.data(), seen.size());
            ::_exit(0);
        }
        char c = 0;
        ASSERT_EQ(::read(ready_[0], &c, 1), 1);
        ASSERT_EQ(c, 'R');
    }

    std::string peer_report() {
        ::close(report_[1]);
        std::string text;
        char buf[128];
        ssize_t n;
        while ((n = ::read(report_[0], buf, sizeof buf)) > 0)
            text.append(buf, static_cast<size_t>(n));
        ::waitpid(child_, nullptr, 0);
        child_ = -1;
        return text;
    }

    TTempFolder runtime;
    pid_t child_ = -1;
    int ready_[2] = {-1, -1};
    int report_[2] = {-1, -1};
};

TEST_F(WindowRegistry, TwoProcessesFindEachOthersWindowsAndTalk) {
    start_peer(false);
    ASSERT_TRUE(register_window(3, "TpSetupForm", "Setup"));
    auto mains = find_windows("TZVMainForm", "");
    ASSERT_EQ(mains.size(), 1u);
    EXPECT_EQ(mains[0].pid, child_);
    EXPECT_EQ(mains[0].title, "Data Zelvane");
    EXPECT_EQ(find_windows("", "x").size(), 1u);
    EXPECT_EQ(find_windows("", "").size(), 3u);
    EXPECT_EQ(find_windows("TpSetupForm", "")[0].pid, ::getpid());

    HWND handle = window_handle_of(mains[0]);
    pid_t pid = 0;
    uint32_t id = 0;
    ASSERT_TRUE(window_entry_of(handle, pid, id));
    EXPECT_EQ(pid, child_);
    EXPECT_EQ(id, 7u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(window_handle_of(find_windows("TpSetupForm", "")[0])), 3u);

    ASSERT_TRUE(send_window_message(mains[0], "zelvane.activate", std::vector<uint8_t>(16, 42)));
    EXPECT_EQ(peer_report(), "zelvane.activate:7:16:42:1");
    // The ended process's windows are dropped on the next search.
    EXPECT_TRUE(find_windows("TZVMainForm", "").empty());
    EXPECT_EQ(listing(runtime / "zelvane"),
              "sock-" + std::to_string(::getpid()) + " win-" + std::to_string(::getpid()) + "-3");
}

TEST_F(WindowRegistry, APeerOfAnotherUserIsRefusedBothWays) {
    start_peer(true);
    auto mains = find_windows("TZVMainForm", "");
    ASSERT_EQ(mains.size(), 1u);
    EXPECT_EQ(send_window_message(mains[0], "zelvane.activate", std::vector<uint8_t>(8, 1)).code, ERROR_ACCESS_DENIED);
    EXPECT_EQ(peer_report(), "none");

    start_peer(false);
    mains = find_windows("TZVMainForm", "");
    ASSERT_EQ(mains.size(), 1u);
    set_expected_peer_uid(::getuid() + 1); // the receiver now looks like someone else
    EXPECT_EQ(send_window_message(mains[0], "zelvane.activate", std::vector<uint8_t>(8, 1)).code, ERROR_ACCESS_DENIED);
    set_expected_peer_uid(0);
    ::kill(child_, SIGTERM);
    peer_report();
}

TEST_F(WindowRegistry, TitlesUpdateAndBadMessagesAreRefused) {
    ASSERT_TRUE(register_window(5, "TZVMainForm", "one\ntwo"));
    EXPECT_EQ(find_windows("TZVMainForm", "")[0].title, "one two");
    ASSERT_TRUE(update_window_title(5, "Quenor installer"));
    EXPECT_EQ(find_windows("", "Quenor installer").size(), 1u);
    EXPECT_EQ(update_window_title(6, "x").code, ERROR_INVALID_HANDLE);
    TWindowEntry self = find_windows("TZVMainForm", "")[0];
    EXPECT_EQ(send_window_message(self, "m", std::vector<uint8_t>(5)).code, ERROR_INVALID_PARAMETER);
    unregister_window(5);
    EXPECT_TRUE(find_windows("TZVMainForm", "").empty());
}

} // namespace
