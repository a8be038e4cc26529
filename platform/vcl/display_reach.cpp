/*
 * Finds out whether a display server is there by opening a real connection to it and dropping it
 * again at once. The two functions at the end split a display name into a socket path or a host
 * and port, and hand that to connect_local or connect_remote. Both of these return 0 or an errno
 * value, which answered turns into the bool and the text for the caller. Nothing is kept between
 * calls.
 */
#include "platform/vcl/display_reach.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <string>

#include "platform/os/owned_fd.h"

namespace {

// A server that has not answered by then is treated as not there.
constexpr int CONNECT_LIMIT_MS = 5000;

// 0 when the socket at `path` (a leading '@' names an abstract one) takes a connection.
int connect_local(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must be shorter than sun_path, so that the terminating zero of a file path still
    // fits.
    if (path.size() >= sizeof address.sun_path)
        return ENAMETOOLONG;
    std::memcpy(address.sun_path, path.data(), path.size());
    // An abstract name is its exact bytes, so its length must not count a terminating zero, while
    // a file path's does. "@/tmp/.X11-unix/X0" (18 bytes) and the file path (17 and the zero) both
    // come to 18 after the offset.
    socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size());
    if (path[0] == '@')
        address.sun_path[0] = '\0';
    else
        ++length;
    const plat::os::TOwnedFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.Valid())
        return errno;
    return ::connect(fd.Get(), reinterpret_cast<const sockaddr*>(&address), length) == 0 ? 0 : errno;
}

// 0 when one of the host's addresses takes a connection on the port within the limit.
int connect_remote(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
        return EHOSTUNREACH;
    int code = ECONNREFUSED;
    for (const addrinfo* a = found; a && code != 0; a = a->ai_next) {
        // Non-blocking, so that poll gives up a silent host after the limit instead of connect
        // waiting out the system's own timeout. The limit starts anew for each address.
        const plat::os::TOwnedFd fd(
            ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol));
        if (!fd.Valid()) {
            code = errno;
            continue;
        }
        if (::connect(fd.Get(), a->ai_addr, a->ai_addrlen) == 0) {
            code = 0;
            break;
        }
        if (errno != EINPROGRESS) {
            code = errno;
            continue;
        }
        pollfd waiting{fd.Get(), POLLOUT, 0};
        if (::poll(&waiting, 1, CONNECT_LIMIT_MS) != 1) {
            code = ETIMEDOUT;
            continue;
        }
        // Writable only means that the attempt is over. SO_ERROR tells how it ended, and a 0
        // written to code ends the loop.
        socklen_t size = sizeof code;
        if (::getsockopt(fd.Get(), SOL_SOCKET, SO_ERROR, &code, &size) != 0)
            code = errno;
    }
    ::freeaddrinfo(found);
    return code;
}

bool answered(int code, std::string& reason) {
    reason = code == 0 ? std::string() : std::strerror(code);
    return code == 0;
}

} // namespace

bool x_server_answers(const std::string& display, std::string& reason) {
    const size_t colon = display.rfind(':');
    if (colon == std::string::npos || colon + 1 >= display.size()) {
        reason = "not a display name";
        return false;
    }
    const std::string host = display.substr(0, colon);
    std::string number = display.substr(colon + 1);
    number = number.substr(0, number.find('.'));
    // At most five digits keep std::stoi below within range. "10.0" has become "10" by now, which
    // on a remote host means port 6010.
    if (number.empty() || number.size() > 5 || number.find_first_not_of("0123456789") != std::string::npos) {
        reason = "not a display name";
        return false;
    }
    if (host.empty() || host == "unix") {
        // The server listens on both the abstract socket and the file; either will do.
        const std::string socket = "/tmp/.X11-unix/X" + number;
        // A failure here is not reported; the reason given is the file socket's.
        if (connect_local("@" + socket) == 0)
            return answered(0, reason);
        return answered(connect_local(socket), reason);
    }
    if (host[0] == '/') {
        // A launcher's socket path given as the host part.
        return answered(connect_local(display.substr(0, colon)), reason);
    }
    return answered(connect_remote(host, 6000 + std::stoi(number)), reason);
}

bool compositor_answers(const std::string& wayland_display, const std::string& runtime_dir, std::string& reason) {
    if (wayland_display.empty()) {
        reason = "no display name";
        return false;
    }
    if (wayland_display[0] != '/' && runtime_dir.empty()) {
        reason = "XDG_RUNTIME_DIR is not set";
        return false;
    }
    const std::string path = wayland_display[0] == '/' ? wayland_display : runtime_dir + "/" + wayland_display;
    return answered(connect_local(path), reason);
}
