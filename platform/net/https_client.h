#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// HTTPS requests of the system: the GET of the random-number service and the form post of the
// uninstall questionnaire. Both verify the server's certificate and host name, speak TLS 1.2 or
// later, accept only https addresses and never follow a redirect: a redirect comes back as an
// HTTP error text, which callers may treat as an answer.
namespace plat::net {

// The number at the head of every error text ("<code>: <what happened>"). Callers read the code
// back out of the text, so these values are part of the interface.
enum TNetCode : int {
    NET_OK = 0,
    NET_HTTP_STATUS = 151,      // the server answered with a status other than 2xx
    NET_HOST_NOT_FOUND = 11004, // the host name could not be looked up
    NET_FAILED = 999,           // anything else: time-out, refused, certificate, address
};

inline constexpr std::chrono::milliseconds RANDOM_GET_TIMEOUT{10'000};
inline constexpr std::chrono::milliseconds FORM_POST_TIMEOUT{90'000};

// Milliseconds from any start, as a request's time-out is measured.
using TRequestClock = std::function<int64_t()>;

struct TRequestOptions {
    // The whole request, connection included, must finish within this time.
    std::chrono::milliseconds timeout{RANDOM_GET_TIMEOUT};
    // What the time-out is measured by: empty, the monotonic clock. The request reads it
    // while it waits, about once a second when nothing moves and at each step of the
    // transfer, so that a test's clock can end the wait when what it waits for has happened.
    TRequestClock clock;
    // A PEM file of the only certificate authorities to trust; empty: the system's store.
    std::string ca_file;
    // A reply body beyond this many bytes ends the request as a failure, so that a server
    // cannot make the program hold an unbounded reply in memory.
    std::size_t max_body = 1u << 20;
};

struct [[nodiscard]] TReply {
    int code = NET_FAILED; // NET_OK, or the code at the head of error
    long status = 0;       // the HTTP status, 0 when no answer came
    std::string body;      // the reply body as received, also for an HTTP error status
    std::string error;     // empty on success, else "<code>: <text>"
    bool ok() const { return code == NET_OK; }
};

// GET of url.
TReply https_get(const std::string& url, const TRequestOptions& options);

// POST of url with one form variable, sent as application/x-www-form-urlencoded.
TReply https_post_form(const std::string& url, const std::string& name, const std::string& value,
                       const TRequestOptions& options);

// The code that a failed transfer of the underlying client (its own result number) is
// reported with: a failed name look-up is NET_HOST_NOT_FOUND, everything else NET_FAILED.
int code_for_transfer_failure(int client_result);

// The standard reason phrase of an HTTP status ("Found" for 302), empty for one it does not know.
const char* reason_phrase(long status);

} // namespace plat::net
