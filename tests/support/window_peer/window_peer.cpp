// zelvane_window_peer: a stand-in for another program of ours in end-to-end runs. It
// registers one top-level window in the per-user window registry (the one below
// $XDG_RUNTIME_DIR that the programs use), answers the requests sent to it and writes down
// what it received.
//
//   zelvane_window_peer --class NAME --title TEXT --log FILE
//                       [--reply N | --reply never] [--ready FILE] [--seconds S]
//
//   --class, --title  the window's class name and caption ("TpSetupForm" "Quenor Installer")
//   --log FILE        one line is appended per request, written as soon as it arrives
//                     (here in two parts):
//                       name=RG_SEND_BLOCK target=1 wparam=9 lparam=7523094288207667809
//                       bytes=6162636465666768 data=-
//                     wparam and lparam in decimal (lparam signed); bytes: lparam's 8
//                     bytes in hex, lowest first; data: the request's own 8-byte blocks in
//                     hex, one word per block, or "-" for none
//   --reply N         the result of every request (default 1; 0 refuses a block)
//   --reply never     takes each request and never answers it (the sender times out)
//   --ready FILE      written once the window is registered: "<pid> <handle>\n", the handle
//                     as other processes name the window
//   --seconds S       how long it runs before it ends by itself (default 30)
//
// It ends with 0 after its time or on SIGTERM / SIGINT, with 1 when the window cannot be
// registered and with 2 on a bad command line. Its window leaves the registry as it ends.

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>

#include "platform/os/append_file.h"
#include "platform/os/atomic_file.h"
#include "platform/os/window_registry.h"

namespace {

constexpr uint32_t WINDOW_ID = 1;
volatile std::sig_atomic_t stop_requesteD = 0;

void on_signal(int) { stop_requesteD = 1; }

struct TOptions {
    std::string window_class;
    std::string title;
    std::string log;
    std::string ready;
    bool never = false;
    int64_t reply = 1;
    int seconds = 30;
};

bool parse(int argc, char** argv, TOptions& options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        const std::string value = argv[i + 1];
        if (key == "--class")
            options.window_class = value;
        else if (key == "--title")
            options.title = value;
        else if (key == "--log")
            options.log = value;
        else if (key == "--ready")
            options.ready = value;
        else if (key == "--reply" && value == "never")
            options.never = true;
        else if (key == "--reply")
            options.reply = std::stoll(value);
        else if (key == "--seconds")
            options.seconds = std::stoi(value);
        else
            return false;
    }
    return argc % 2 == 1 && !options.window_class.empty() && !options.log.empty() && options.seconds > 0;
}

std::string hex(const uint8_t* bytes, size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (size_t i = 0; i < n; ++i) {
        text += digits[bytes[i] >> 4];
        text += digits[bytes[i] & 0x0F];
    }
    return text;
}

std::string log_line(const plat::os::TWindowMessage& m) {
    uint8_t bytes[8];
    const auto lparam = static_cast<uint64_t>(m.lparam);
    for (int i = 0; i < 8; ++i)
        bytes[i] = static_cast<uint8_t>(lparam >> (8 * i));
    std::string data;
    for (size_t at = 0; at + 8 <= m.data.size(); at += 8)
        data += (data.empty() ? "" : " ") + hex(m.data.data() + at, 8);
    return "name=" + m.name + " target=" + std::to_string(m.target) + " wparam=" + std::to_string(m.wparam) +
           " lparam=" + std::to_string(m.lparam) + " bytes=" + hex(bytes, 8) + " data=" + (data.empty() ? "-" : data) +
           "\n";
}

} // namespace

int main(int argc, char** argv) {
    TOptions options;
    try {
        if (!parse(argc, argv, options))
            throw std::invalid_argument("usage");
    } catch (const std::exception&) {
        std::fprintf(stderr,
                     "usage: %s --class NAME --title TEXT --log FILE [--reply N|never] [--ready FILE] "
                     "[--seconds S]\n",
                     argv[0]);
        return 2;
    }
    std::signal(SIGTERM, on_signal);
    std::signal(SIGINT, on_signal);
    if (!plat::os::register_window(WINDOW_ID, options.window_class, options.title)) {
        std::fprintf(stderr, "cannot register the window\n");
        return 1;
    }
    const pid_t pid = ::getpid();
    const auto handle = (static_cast<uint64_t>(pid) << 32) | WINDOW_ID;
    if (!options.ready.empty())
        (void)plat::os::atomic_write(options.ready, std::to_string(pid) + " " + std::to_string(handle) + "\n");

    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(options.seconds);
    auto serve = [&](const plat::os::TWindowMessage& m) -> std::optional<int64_t> {
        (void)plat::os::append_file(options.log, log_line(m));
        if (m.target != WINDOW_ID)
            return std::nullopt;
        if (options.never) {
            while (!stop_requesteD && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            plat::os::unregister_window(WINDOW_ID);
            std::_Exit(0); // ends without an answer
        }
        return options.reply;
    };
    while (!stop_requesteD && std::chrono::steady_clock::now() < until)
        (void)plat::os::receive_window_messages(serve, 100);
    plat::os::unregister_window(WINDOW_ID);
    return 0;
}
