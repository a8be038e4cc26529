/*
 * Tests the window registry between real processes: the fixture points XDG_RUNTIME_DIR at a
 * temporary folder and forks a peer that registers windows and serves messages. One pipe tells the
 * test that the peer is ready, the other brings back a text of what it took. The tests find
 * windows through the entries in the shared folder, send to them and compare the result, the error
 * code and the peer's report. Others cover timeouts, foreign users, clean-up on leaving, failed
 * listings and descriptors left open. The expected peer uid is state of the whole process, so a
 * test that changes it puts it back to 0.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/os/file_faults.h"
#include "platform/os/window_registry.h"
#include "tests/platform/os/temp_folder.h"

using namespace plat::os;

namespace {

// The windows a search finds, the search itself expected to work.
std::vector<TWindowEntry> windows(const std::string& class_name, const std::string& title) {
    std::vector<TWindowEntry> found;
    const TOsResult r = find_windows(class_name, title, found);
    // EXPECT, because ASSERT can only be used in a function that returns void.
    EXPECT_TRUE(r) << r.message;
    return found;
}

// The descriptors the process holds now.
size_t open_descriptors() {
    // The iterator's own descriptor is counted too, so only the difference between two calls means
    // anything.
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++n;
    return n;
}

enum class TPeerMode { answer, refuse, sleep_before_taking, sleep_in_handler };

// A second process of ours: registers two windows, tells the test it is ready, serves
// requests for a while (or refuses them as another user would, or stalls) and reports
// what it took. It answers with its configured result for its own windows only.
class WindowRegistry : public ::testing::Test {
protected:
    void SetUp() override {
        const char* before = std::getenv("XDG_RUNTIME_DIR");
        runtime_before_ = before ? before : "";
        ::setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
        reset_window_registry();
    }
    void TearDown() override {
        // child_ is -1 when no peer runs, and kill with -1 would signal every process the user may
        // signal.
        if (child_ > 0) {
            ::kill(child_, SIGKILL);
            ::waitpid(child_, nullptr, 0);
        }
        reset_window_registry();
        restore_runtime();
    }
    // The run's own runtime folder comes back, not the user's.
    void restore_runtime() const {
        // A variable that was unset and one that was empty are both kept as "", and both end up
        // unset.
        if (runtime_before_.empty())
            ::unsetenv("XDG_RUNTIME_DIR");
        else
            ::setenv("XDG_RUNTIME_DIR", runtime_before_.c_str(), 1);
    }
    std::string runtime_before_;

    // Returns once the peer has written its ready byte, 'R' if both windows were registered and
    // 'F' if not, so a search made afterwards can count on finding them. The peer then serves for
    // serve_ms and exits, which is also how long peer_report may have to wait.
    void start_peer(TPeerMode mode, int64_t answer = 1, int serve_ms = 1500) {
        ASSERT_EQ(::pipe(ready_), 0);
        ASSERT_EQ(::pipe(report_), 0);
        child_ = ::fork();
        ASSERT_GE(child_, 0);
        if (child_ == 0) {
            // fork copied the test's registry state; the child drops it before it registers
            // windows under its own pid.
            reset_window_registry();
            // With another uid expected, the test's real one looks foreign to the peer.
            if (mode == TPeerMode::refuse)
                set_expected_peer_uid(::getuid() + 1);
            bool ok =
                register_window(7, "TZVMainForm", "Data Zelvane") && register_window(8, "TProgressMsgWindow", "x");
            (void)!::write(ready_[1], ok ? "R" : "F", 1);
            // The ready byte is already out, so the test finds the windows and sends while nobody
            // takes the request.
            if (mode == TPeerMode::sleep_before_taking)
                ::sleep(5);
            std::string seen;
            auto serve = [&](const TWindowMessage& m) -> std::optional<int64_t> {
                if (mode == TPeerMode::sleep_in_handler)
                    ::sleep(5);
                // One record for each message: name, target, wparam, lparam, data size, and 1 if
                // the sender is the test. A block of 16 bytes to window 7 gives
                // "RG_SEND_BLOCK:7:4294967295:-2:16:1;".
                seen += m.name + ":" + std::to_string(m.target) + ":" + std::to_string(m.wparam) + ":" +
                        std::to_string(m.lparam) + ":" + std::to_string(m.data.size()) + ":" +
                        std::to_string(m.sender == ::getppid()) + ";";
                // An empty optional says that there is no such window; the sender gets
                // ERROR_INVALID_WINDOW_HANDLE.
                if (m.target != 7 && m.target != 8)
                    return std::nullopt;
                return answer;
            };
            // Short waits of 50 ms let the loop look at its deadline even when no message comes.
            for (auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(serve_ms);
                 std::chrono::steady_clock::now() < until;)
                receive_window_messages(serve, 50);
            // "none" tells a peer that served and took nothing from one that was killed before it
            // could report, which leaves the text empty.
            if (seen.empty())
                seen = "none";
            (void)!::write(report_[1], seen.data(), seen.size());
            ::_exit(0);
        }
        char c = 0;
        ASSERT_EQ(::read(ready_[0], &c, 1), 1);
        ASSERT_EQ(c, 'R');
    }

    // Reads the report up to the end of the pipe, which comes only when no process holds the write
    // end. The test therefore closes its own copy first, and the peer's goes when it exits or is
    // killed. The call waits for that end and reaps the child.
    std::string peer_report() {
        ::close(report_[1]);
        std::string text;
        char buf[256];
        ssize_t n;
        while ((n = ::read(report_[0], buf, sizeof buf)) > 0)
            text.append(buf, static_cast<size_t>(n));
        ::waitpid(child_, nullptr, 0);
        // Keeps TearDown from signalling a pid that has been reaped and may belong to another
        // process by then.
        child_ = -1;
        return text;
    }

    // The data is so many bytes of value 42. A size that is not a multiple of 8 makes a request
    // that the send refuses.
    static TWindowMessage request(const char* name, uint64_t wparam = 0, int64_t lparam = 0, size_t bytes = 0) {
        TWindowMessage m;
        m.name = name;
        m.wparam = wparam;
        m.lparam = lparam;
        m.data.assign(bytes, 42);
        return m;
    }

    TTempFolder runtime;
    pid_t child_ = -1;
    int ready_[2] = {-1, -1};
    int report_[2] = {-1, -1};
};

TEST_F(WindowRegistry, TwoProcessesFindEachOthersWindowsAndTalk) {
    // A negative answer shows that the sign survives the way back.
    start_peer(TPeerMode::answer, -5);
    ASSERT_TRUE(register_window(3, "TpSetupForm", "Setup"));
    auto mains = windows("TZVMainForm", "");
    ASSERT_EQ(mains.size(), 1u);
    EXPECT_EQ(mains[0].pid, child_);
    EXPECT_EQ(mains[0].title, "Data Zelvane");
    EXPECT_EQ(windows("", "x").size(), 1u);
    // Empty class and title match everything: the peer's two windows and the test's own.
    EXPECT_EQ(windows("", "").size(), 3u);
    EXPECT_EQ(windows("TpSetupForm", "")[0].pid, ::getpid());

    HWND handle = window_handle_of(mains[0]);
    pid_t pid = 0;
    uint32_t id = 0;
    ASSERT_TRUE(window_entry_of(handle, pid, id));
    EXPECT_EQ(pid, child_);
    EXPECT_EQ(id, 7u);
    // A window of this process has its bare id as its handle, while the peer's handle above had to
    // give back both pid and id.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(window_handle_of(windows("TpSetupForm", "")[0])), 3u);

    // By handle, with both parameters and blocks; the handler's result comes back.
    int64_t result = 0;
    ASSERT_TRUE(send_window_message(handle, request("RG_SEND_BLOCK", 0xFFFFFFFFull, -2, 16), result));
    EXPECT_EQ(result, -5);
    // A window the peer does not have.
    TWindowEntry gone = mains[0];
    // The peer is alive but never registered 99, so the refusal comes from its handler and not
    // from a missing socket.
    gone.id = 99;
    result = 7;
    EXPECT_EQ(send_window_message(gone, request("m"), result).code, ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_EQ(result, 0);
    // peer_report returns only after the peer has ended, so the sends and searches below meet a
    // dead process.
    EXPECT_EQ(peer_report(), "RG_SEND_BLOCK:7:4294967295:-2:16:1;m:99:0:0:0:1;");
    // The ended process's windows are dropped on the next search, and a send finds nobody.
    EXPECT_EQ(send_window_message(handle, request("m"), result).code, ERROR_INVALID_WINDOW_HANDLE);
    EXPECT_TRUE(windows("TZVMainForm", "").empty());
    EXPECT_EQ(listing(runtime / "zelvane"),
              "sock-" + std::to_string(::getpid()) + " win-" + std::to_string(::getpid()) + "-3");
}

TEST_F(WindowRegistry, AReplyOfZeroIsAResultNotAFailure) {
    start_peer(TPeerMode::answer, 0);
    int64_t result = 7;
    ASSERT_TRUE(send_window_message(windows("TZVMainForm", "")[0], request("RG_SEND_BLOCK", 9, 1), result));
    EXPECT_EQ(result, 0);
}

// A receiver that does not take the request, or takes it and never answers: the sender
// gives up after its time, not after the receiver's.
TEST_F(WindowRegistry, ABlockedReceiverTimesOut) {
    for (TPeerMode mode : {TPeerMode::sleep_before_taking, TPeerMode::sleep_in_handler}) {
        start_peer(mode);
        auto started = std::chrono::steady_clock::now();
        int64_t result = 7;
        // The sender allows 300 ms while the peer sleeps 5 s. The lower bound leaves 50 ms of
        // slack, and the upper one stays well below the peer's sleep.
        EXPECT_EQ(send_window_message(windows("TZVMainForm", "")[0], request("m"), result, 300).code,
                  ERROR_WAIT_TIMEOUT);
        auto took = std::chrono::steady_clock::now() - started;
        EXPECT_GE(took, std::chrono::milliseconds(250));
        EXPECT_LT(took, std::chrono::milliseconds(2000));
        EXPECT_EQ(result, 0);
        ::kill(child_, SIGKILL);
        // Reaps the killed peer and clears child_ before the next round forks another.
        peer_report();
    }
}

TEST_F(WindowRegistry, APeerOfAnotherUserIsRefusedBothWays) {
    // First the receiver takes the sender for a foreigner, further down the sender the receiver.
    // Serving for 500 ms keeps the wait in peer_report short.
    start_peer(TPeerMode::refuse, 1, 500);
    auto mains = windows("TZVMainForm", "");
    ASSERT_EQ(mains.size(), 1u);
    int64_t result = 7;
    EXPECT_EQ(send_window_message(mains[0], request("zelvane.activate", 0, 0, 8), result).code, ERROR_ACCESS_DENIED);
    EXPECT_EQ(result, 0);
    // The handler was never called: the request was refused before it got that far.
    EXPECT_EQ(peer_report(), "none");

    start_peer(TPeerMode::answer);
    mains = windows("TZVMainForm", "");
    ASSERT_EQ(mains.size(), 1u);
    set_expected_peer_uid(::getuid() + 1); // the receiver now looks like someone else
    EXPECT_EQ(send_window_message(mains[0], request("zelvane.activate"), result).code, ERROR_ACCESS_DENIED);
    set_expected_peer_uid(0);
    ::kill(child_, SIGTERM);
    peer_report();
}

TEST_F(WindowRegistry, TitlesUpdateAndBadMessagesAreRefused) {
    ASSERT_TRUE(register_window(5, "TZVMainForm", "one\ntwo"));
    // A line break in a title comes back as a space.
    EXPECT_EQ(windows("TZVMainForm", "")[0].title, "one two");
    ASSERT_TRUE(update_window_title(5, "Quenor installer"));
    EXPECT_EQ(windows("", "Quenor installer").size(), 1u);
    EXPECT_EQ(update_window_title(6, "x").code, ERROR_INVALID_HANDLE);
    TWindowEntry self = windows("TZVMainForm", "")[0];
    int64_t result = 0;
    // Five bytes are not a whole number of 8-byte blocks.
    EXPECT_EQ(send_window_message(self, request("m", 0, 0, 5), result).code, ERROR_INVALID_PARAMETER);
    EXPECT_EQ(send_window_message(self, request(""), result).code, ERROR_INVALID_PARAMETER);
    EXPECT_EQ(send_window_message(nullptr, request("m"), result).code, ERROR_INVALID_WINDOW_HANDLE);
    unregister_window(5);
    EXPECT_TRUE(windows("TZVMainForm", "").empty());
}

// The entries carry the user's window titles: nothing of a process stays behind it.
TEST_F(WindowRegistry, AProcessLeavesNothingInTheRuntimeFolder) {
    // Under mask 022 a socket made with default rights would get 0755, so the 0600 checked below
    // does not come from the caller's mask.
    const mode_t old_mask = ::umask(022);
    const bool registered = register_window(3, "TZVMainForm", "Report.txt") && register_window(4, "TpMessageBox", "x");
    ::umask(old_mask);
    ASSERT_TRUE(registered);
    const std::string own = std::to_string(::getpid());
    EXPECT_EQ(listing(runtime / "zelvane"), "sock-" + own + " win-" + own + "-3 win-" + own + "-4");
    struct stat st {};
    ASSERT_EQ(::stat((runtime / ("zelvane/sock-" + own)).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "the socket is the user's alone";
    ASSERT_TRUE(leave_window_registry());
    EXPECT_EQ(listing(runtime / "zelvane"), "");

    // A process that ends normally leaves by itself (its exit flushes what it inherited).
    std::fflush(nullptr);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        reset_window_registry();
        // std::exit runs the exit handlers, which _exit in the peer above skips; the empty listing
        // below depends on them.
        std::exit(register_window(9, "TZVMainForm", "Data Zelvane") ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(listing(runtime / "zelvane"), "");
}

// A runtime folder that cannot be read answers neither way: "no window" would let a second copy
// run beside the first. Leaving says that it may have left entries behind.
TEST_F(WindowRegistry, AListingThatFailsIsNoAnswerAndNamesTheFolder) {
    ASSERT_TRUE(register_window(3, "TZVMainForm", "Data Zelvane"));
    const std::string folder = runtime / "zelvane";
    const std::string told = "cannot list " + folder + ": " + std::strerror(EIO);
    TFailingFiles faults;
    faults.fail_next_listing(EIO, folder);
    // Starts with one entry, so an empty list afterwards shows that the failed search cleared it.
    std::vector<TWindowEntry> found{TWindowEntry{}};
    TOsResult r = find_windows("TZVMainForm", "", found);
    EXPECT_FALSE(r);
    EXPECT_EQ(r.message, told);
    EXPECT_TRUE(found.empty());
    // The fault served one listing only, so the same search works again and the window is still
    // registered.
    EXPECT_EQ(windows("TZVMainForm", "").size(), 1u);
    faults.fail_next_listing(EIO, folder);
    r = leave_window_registry();
    EXPECT_FALSE(r);
    EXPECT_EQ(r.message, told);
}

} // namespace

namespace {

// A second copy's activation token crosses to the running copy in whole blocks.
TEST(ActivateRequest, CarriesTheActivationTokenInWholeBlocks) {
    // The lengths are 0, 7, 8, 17 and 300: nothing, one short of a block, exactly one, one over
    // two, and many. A token of 17 characters needs at least 24 bytes, and the filling must not
    // come back as part of it.
    for (const std::string& token :
         std::vector<std::string>{"", "7-chars", "8-chars!", "a-token-of-17-chr", std::string(300, 'k')}) {
        SCOPED_TRACE(token.size());
        const plat::os::TWindowMessage request = plat::os::activate_request(token);
        EXPECT_EQ(request.name, plat::os::ACTIVATE_WINDOW_MESSAGE);
        EXPECT_EQ(request.data.size() % 8, 0u);
        EXPECT_EQ(plat::os::activation_token_of(request), token);
    }
}

// Each exchange closes its socket, however it ends: a send answered, told of no such window,
// refused or finding nobody; a request taken and answered or refused.
TEST_F(WindowRegistry, NoSocketOutlivesItsExchange) {
    int64_t result = 0;
    for (TPeerMode mode : {TPeerMode::answer, TPeerMode::refuse}) {
        start_peer(mode, 1, 500);
        const TWindowEntry peer = windows("TZVMainForm", "")[0];
        TWindowEntry unknown = peer;
        unknown.id = 99;
        // Counted after start_peer, so the pipes to the peer are already in the number.
        const size_t before = open_descriptors();
        (void)send_window_message(peer, request("m"), result);
        (void)send_window_message(unknown, request("m"), result);
        EXPECT_EQ(open_descriptors(), before)
            << "sending to a peer that does " << (mode == TPeerMode::answer ? "answer" : "refuse");
        ::kill(child_, SIGKILL);
        peer_report();
        // Counted anew, because peer_report closed the test's write end of the report pipe.
        const size_t after_peer = open_descriptors();
        EXPECT_EQ(send_window_message(peer, request("m"), result).code, ERROR_INVALID_WINDOW_HANDLE);
        EXPECT_EQ(open_descriptors(), after_peer) << "sending to nobody";
    }

    ASSERT_TRUE(register_window(3, "TZVMainForm", "Data Zelvane"));
    // The receiving socket is open before the counts below, so it is in both of them.
    ASSERT_GE(window_message_socket(), 0);
    const TWindowEntry self = windows("TZVMainForm", "")[0];
    for (const bool refused : {false, true}) {
        set_expected_peer_uid(refused ? ::getuid() + 1 : 0);
        const size_t before = open_descriptors();
        std::fflush(nullptr);
        const pid_t sender = ::fork();
        ASSERT_GE(sender, 0);
        if (sender == 0) {
            // The child inherited the expected uid; back at 0 it accepts the receiver, so a
            // refusal can only come from the other side.
            set_expected_peer_uid(0);
            int64_t answer = 0;
            const TOsResult sent = send_window_message(self, request("m"), answer);
            ::_exit(sent.code == (refused ? unsigned{ERROR_ACCESS_DENIED} : 0u) ? 0 : 1);
        }
        int status = 0;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The test is the receiver here, so it has to go on serving while the child waits for its
        // answer. A waitpid that blocks would leave the request untaken until the sender gave up.
        while (::waitpid(sender, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < until)
            (void)receive_window_messages([](const TWindowMessage&) { return std::optional<int64_t>(1); }, 50);
        ASSERT_TRUE(WIFEXITED(status)) << "the sender did not end";
        EXPECT_EQ(WEXITSTATUS(status), 0) << (refused ? "the request was not refused" : "the request was not answered");
        EXPECT_EQ(open_descriptors(), before) << (refused ? "refusing a request" : "answering a request");
    }
    set_expected_peer_uid(0);
}

} // namespace
