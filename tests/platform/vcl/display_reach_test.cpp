#include "platform/vcl/display_reach.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/os/owned_fd.h"
#include "platform/vcl/platform_choice.h"
#include "tests/support/work_folder.h"

namespace {

namespace fs = std::filesystem;

// A socket listening at `path`, as a compositor's; invalid when the path does not fit.
plat::os::TOwnedFd listen_at(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return {};
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    plat::os::TOwnedFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (::bind(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd.Get(), 4) != 0)
        return {};
    return fd;
}

// A TCP listener on 127.0.0.1 at the port of an X display number, the first free one from 50.
plat::os::TOwnedFd listen_as_x_display(int& number) {
    for (number = 50; number < 100; ++number) {
        plat::os::TOwnedFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(6000 + number));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
            ::listen(fd.Get(), 4) == 0)
            return fd;
    }
    return {};
}

class DisplayReach : public ::testing::Test {
protected:
    void SetUp() override { dir_ = make_work_folder("display"); }
    void TearDown() override { fs::remove_all(dir_); }
    fs::path dir_;
};

// A compositor is reached through its socket, by name in the runtime folder or by path; a
// socket whose server has gone, and a name with nothing behind it, are told with the reason.
TEST_F(DisplayReach, AWaylandDisplayAnswersOnlyWhileItsServerListens) {
    const plat::os::TOwnedFd live = listen_at((dir_ / "wayland-1").string());
    if (!live.Valid())
        GTEST_SKIP() << "the work folder's path is too long for a socket: " << dir_;
    { const plat::os::TOwnedFd gone = listen_at((dir_ / "wayland-gone").string()); }
    struct TCase {
        const char* what;
        std::string name;
        std::string runtime;
        bool answers;
        const char* reason;
    };
    const TCase cases[] = {
        {"by name in the runtime folder", "wayland-1", dir_.string(), true, ""},
        {"by path", (dir_ / "wayland-1").string(), "", true, ""},
        {"a server that has gone", "wayland-gone", dir_.string(), false, "Connection refused"},
        {"nothing of that name", "wayland-9", dir_.string(), false, "No such file or directory"},
        {"a name without a runtime folder", "wayland-1", "", false, "XDG_RUNTIME_DIR is not set"},
    };
    for (const TCase& c : cases) {
        std::string reason = "unset";
        EXPECT_EQ(compositor_answers(c.name, c.runtime, reason), c.answers) << c.what;
        EXPECT_EQ(reason, c.reason) << c.what;
    }
}

// An X display on another host is reached through its port; a local one that no server
// holds, and a value that names no display, are not.
TEST_F(DisplayReach, AnXDisplayAnswersOnlyWhereAServerListens) {
    int number = 0;
    const plat::os::TOwnedFd server = listen_as_x_display(number);
    ASSERT_TRUE(server.Valid()) << "no free port for a display from 6050";
    struct stat st {};
    if (::stat("/tmp/.X11-unix/X97", &st) == 0)
        GTEST_SKIP() << "a server holds display :97 here";
    struct TCase {
        std::string display;
        bool answers;
        const char* reason;
    };
    const TCase cases[] = {
        {"127.0.0.1:" + std::to_string(number), true, ""},
        {"127.0.0.1:" + std::to_string(number) + ".0", true, ""},
        {":97", false, "No such file or directory"},
        {"unix:97.0", false, "No such file or directory"},
        {"", false, "not a display name"},
        {"localhost", false, "not a display name"},
        {":x1", false, "not a display name"},
        {":1234567", false, "not a display name"},
    };
    for (const TCase& c : cases) {
        std::string reason = "unset";
        EXPECT_EQ(x_server_answers(c.display, reason), c.answers) << c.display;
        EXPECT_EQ(reason, c.reason) << c.display;
    }
}

// The environment's value for the length of a test, then what it was.
class TEnvValue {
public:
    TEnvValue(const char* name, const char* value) : name_(name) {
        if (const char* was = std::getenv(name))
            was_ = was;
        set(value);
    }
    ~TEnvValue() { set(was_ ? was_->c_str() : nullptr); }
    TEnvValue(const TEnvValue&) = delete;
    TEnvValue& operator=(const TEnvValue&) = delete;

private:
    void set(const char* value) {
        if (value)
            ::setenv(name_, value, 1);
        else
            ::unsetenv(name_);
    }
    const char* name_;
    std::optional<std::string> was_;
};

// A display left named by a session that has ended is no display at hand: the programs'
// line says which one and why, where the toolkit would abort.
TEST_F(DisplayReach, ADisplayThatIsGoneIsNoneAtHandAndIsNamed) {
    struct stat st {};
    if (::stat("/tmp/.X11-unix/X97", &st) == 0)
        GTEST_SKIP() << "a server holds display :97 here";
    const TEnvValue platform("QT_QPA_PLATFORM", nullptr);
    const TEnvValue runtime("XDG_RUNTIME_DIR", dir_.c_str());
    struct TCase {
        const char* x;
        const char* wayland;
        const char* said;
    };
    const TCase cases[] = {
        {nullptr, nullptr, "no display was found"},
        {":97", nullptr, "the display :97 (DISPLAY) cannot be reached: No such file or directory"},
        {nullptr, "wayland-0", "the display wayland-0 (WAYLAND_DISPLAY) cannot be reached: No such file or directory"},
        {":97", "wayland-0",
         "the display :97 (DISPLAY) cannot be reached: No such file or directory, and the display wayland-0 "
         "(WAYLAND_DISPLAY) cannot be reached: No such file or directory"},
    };
    for (const TCase& c : cases) {
        const TEnvValue x("DISPLAY", c.x);
        const TEnvValue wayland("WAYLAND_DISPLAY", c.wayland);
        const TSessionFacts facts = session_facts();
        EXPECT_FALSE(display_at_hand(facts)) << c.said;
        EXPECT_EQ(missing_display(facts), c.said);
    }
}

} // namespace
