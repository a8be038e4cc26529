/*
 * Runs the peer helper as a real second process and checks both ends of a window message: what the
 * sender gets back and what the helper logs. Each case starts a helper, waits for its ready file,
 * finds its window through the registry, sends one block and ends the process. The cases share one
 * runtime folder, so the former helper's window must be gone before the next case expects exactly
 * one.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/os/file.h"
#include "platform/os/process.h"
#include "platform/os/window_registry.h"
#include "tests/platform/os/temp_folder.h"

using namespace plat::os;

namespace {

// Looks every 10 ms until the file has content. A missing file and an empty one both read as
// empty, so both mean not ready yet.
bool wait_for_file(const std::string& path, int ms) {
    for (auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
         std::chrono::steady_clock::now() < until; std::this_thread::sleep_for(std::chrono::milliseconds(10)))
        if (!read_all(path).empty())
            return true;
    return false;
}

// The helper of the end-to-end runs stands in for another program of ours: it answers as
// told and writes down each request as it came.
TEST(WindowPeer, AnswersAsToldAndWritesDownWhatItGot) {
    TTempFolder folder;
    const char* before = std::getenv("XDG_RUNTIME_DIR");
    // Copied, because a later setenv may invalidate the pointer getenv gave.
    const std::string runtime_before = before ? before : "";
    ::setenv("XDG_RUNTIME_DIR", folder.path().c_str(), 1);
    reset_window_registry();
    struct {
        const char* reply;
        unsigned code;
        int64_t result;
    } cases[] = {{"1", ERROR_SUCCESS, 1}, {"0", ERROR_SUCCESS, 0}, {"never", ERROR_WAIT_TIMEOUT, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        const std::string log = folder / (std::string("log-") + c.reply),
                          ready = folder / (std::string("ready-") + c.reply);
        TProcess peer;
        ASSERT_TRUE(start_process(ZELVANE_WINDOW_PEER,
                                  {"--class", "TpSetupForm", "--title", "Quenor Installer", "--log", log, "--ready",
                                   ready, "--reply", c.reply, "--seconds", "10"},
                                  "", peer));
        ASSERT_TRUE(wait_for_file(ready, 5000));
        std::vector<TWindowEntry> found;
        ASSERT_TRUE(find_windows("TpSetupForm", "Quenor Installer", found));
        ASSERT_EQ(found.size(), 1u);
        const auto handle = reinterpret_cast<uintptr_t>(window_handle_of(found[0]));
        EXPECT_EQ(read_all(ready), std::to_string(peer.pid) + " " + std::to_string(handle) + "\n");

        TWindowMessage block;
        block.name = "RG_SEND_BLOCK";
        block.wparam = 9;
        block.lparam = 0x6867666564636261; // "abcdefgh", lowest byte first
        block.data.assign(8, 0xA5);
        // No case expects 7, so a result the call left untouched would show.
        int64_t result = 7;
        EXPECT_EQ(send_window_message(found[0], block, result, 400).code, c.code);
        EXPECT_EQ(result, c.result);
        // lparam is logged twice: as a decimal number and as bytes from the lowest up, 61 for 'a'
        // to 68 for 'h'.
        EXPECT_EQ(read_all(log), "name=RG_SEND_BLOCK target=1 wparam=9 lparam=7523094288207667809 "
                                 "bytes=6162636465666768 data=a5a5a5a5a5a5a5a5\n");
        end_process(peer);
        ASSERT_TRUE(find_windows("TpSetupForm", "", found));
        EXPECT_TRUE(found.empty());
    }
    reset_window_registry();
    if (runtime_before.empty())
        ::unsetenv("XDG_RUNTIME_DIR");
    else
        ::setenv("XDG_RUNTIME_DIR", runtime_before.c_str(), 1);
}

} // namespace
