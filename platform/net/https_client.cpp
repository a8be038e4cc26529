#include "platform/net/https_client.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <memory>
#include <mutex>

namespace plat::net {

namespace {

struct TCurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct TListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct TFreeDeleter {
    void operator()(char* text) const { curl_free(text); }
};

using TCurl = std::unique_ptr<CURL, TCurlDeleter>;

// curl_global_init is not thread-safe and must run before the first handle is made.
void global_init() {
    static std::once_flag oncE;
    std::call_once(oncE, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool is_https(const std::string& url) {
    static constexpr char scheme[] = "https://";
    const size_t n = sizeof(scheme) - 1;
    if (url.size() <= n)
        return false;
    return std::equal(scheme, scheme + n, url.begin(),
                      [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
}

// Collects the reply body, refusing to grow beyond the caller's limit.
struct TBodySink {
    std::string body;
    size_t limit = 0;
    bool overflow = false;
};

size_t write_body(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<TBodySink*>(user);
    const size_t n = size * count;
    if (n > sink->limit - std::min(sink->limit, sink->body.size())) {
        sink->overflow = true;
        return 0; // makes the transfer fail with a write error
    }
    sink->body.append(data, n);
    return n;
}

// The request's time-out, measured on the caller's clock (or the monotonic one) in the
// client's progress calls: one clock for the connection, the handshake and the wait for the
// answer alike.
struct TDeadline {
    TRequestClock clock;
    int64_t start = 0;
    int64_t limit = 0;
    bool passed = false;
};

int64_t monotonic_ms() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Non-zero ends the transfer: the time is up.
int check_deadline(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* deadline = static_cast<TDeadline*>(user);
    if (deadline->clock() - deadline->start < deadline->limit)
        return 0;
    deadline->passed = true;
    return 1;
}

TReply failure(int code, const std::string& text) {
    TReply reply;
    reply.code = code;
    reply.error = std::to_string(code) + ": " + text;
    return reply;
}

// The settings every request shares. Returns false when the client refused one, which only
// happens when it lacks a feature the checks depend on; the request is then not made.
bool configure(CURL* curl, const std::string& url, const TRequestOptions& options, TBodySink& sink, char* error_buffer,
               TDeadline& deadline) {
    deadline.clock = options.clock ? options.clock : TRequestClock(monotonic_ms);
    deadline.limit = std::max<int64_t>(1, options.timeout.count());
    deadline.start = deadline.clock();
    bool ok = true;
    auto set = [&ok](CURLcode rc) { ok = ok && rc == CURLE_OK; };
    set(curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_buffer));
    set(curl_easy_setopt(curl, CURLOPT_URL, url.c_str()));
    set(curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https"));
    set(curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https"));
    set(curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L));
    set(curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L));
    set(curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L));
    set(curl_easy_setopt(curl, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2)));
    if (!options.ca_file.empty()) {
        set(curl_easy_setopt(curl, CURLOPT_CAINFO, options.ca_file.c_str()));
        // Only the given authorities: the system's folder of certificates is not searched.
        set(curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr));
    }
    // The client's own time-outs hold the real time to the millisecond; the progress calls,
    // which come about once a second when nothing moves, end the wait on a caller's clock.
    if (!options.clock) {
        set(curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(deadline.limit)));
        set(curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(deadline.limit)));
    }
    set(curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, check_deadline));
    set(curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &deadline));
    set(curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L));
    // Signals for time-outs of the name look-up would disturb the rest of the program.
    set(curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L));
    set(curl_easy_setopt(curl, CURLOPT_USERAGENT, "Zelvane"));
    set(curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.max_body)));
    set(curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, write_body));
    set(curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink));
    return ok;
}

TReply run(CURL* curl, TBodySink& sink, char* error_buffer, const TRequestOptions& options, const TDeadline& deadline) {
    const CURLcode rc = curl_easy_perform(curl);
    if (rc != CURLE_OK) {
        if (sink.overflow || rc == CURLE_FILESIZE_EXCEEDED)
            return failure(NET_FAILED, "The reply is larger than " + std::to_string(options.max_body) + " bytes");
        if (rc == CURLE_ABORTED_BY_CALLBACK && deadline.passed)
            return failure(NET_FAILED, "Operation timed out after " + std::to_string(deadline.limit) + " milliseconds");
        const std::string text = error_buffer[0] != '\0' ? error_buffer : curl_easy_strerror(rc);
        return failure(code_for_transfer_failure(rc), text);
    }
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    TReply reply;
    reply.status = status;
    reply.body = std::move(sink.body);
    if (status >= 200 && status < 300) {
        reply.code = NET_OK;
        return reply;
    }
    // The status is described in words of our own, not the server's, so that what callers
    // look for in the text ("302 FOUND") depends only on the status number.
    std::string text = "HTTP protocol error. " + std::to_string(status);
    const char* phrase = reason_phrase(status);
    if (phrase[0] != '\0')
        text += std::string(" ") + phrase;
    reply.code = NET_HTTP_STATUS;
    reply.error = std::to_string(NET_HTTP_STATUS) + ": " + text;
    return reply;
}

TReply request(const std::string& url, const TRequestOptions& options, const std::string* form_body) {
    if (!is_https(url))
        return failure(NET_FAILED, "Only https addresses are allowed");
    global_init();
    TCurl curl(curl_easy_init());
    if (!curl)
        return failure(NET_FAILED, "Cannot start an HTTPS request");
    char error_buffer[CURL_ERROR_SIZE] = {};
    TBodySink sink;
    sink.limit = options.max_body;
    TDeadline deadline;
    bool ok = configure(curl.get(), url, options, sink, error_buffer, deadline);
    std::unique_ptr<curl_slist, TListDeleter> headers;
    if (form_body) {
        // Without this the client waits for a "100 Continue" that many servers never send.
        headers.reset(curl_slist_append(nullptr, "Expect:"));
        ok = ok && headers;
        ok = ok && curl_easy_setopt(curl.get(), CURLOPT_HTTPHEADER, headers.get()) == CURLE_OK;
        ok = ok && curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDSIZE_LARGE,
                                    static_cast<curl_off_t>(form_body->size())) == CURLE_OK;
        ok = ok && curl_easy_setopt(curl.get(), CURLOPT_POSTFIELDS, form_body->c_str()) == CURLE_OK;
    }
    if (!ok)
        return failure(NET_FAILED, "The HTTPS client lacks a required security setting");
    return run(curl.get(), sink, error_buffer, options, deadline);
}

} // namespace

TReply https_get(const std::string& url, const TRequestOptions& options) { return request(url, options, nullptr); }

TReply https_post_form(const std::string& url, const std::string& name, const std::string& value,
                       const TRequestOptions& options) {
    if (!is_https(url))
        return failure(NET_FAILED, "Only https addresses are allowed");
    global_init();
    TCurl escaper(curl_easy_init());
    if (!escaper)
        return failure(NET_FAILED, "Cannot start an HTTPS request");
    const std::unique_ptr<char, TFreeDeleter> n(
        curl_easy_escape(escaper.get(), name.data(), static_cast<int>(name.size())));
    const std::unique_ptr<char, TFreeDeleter> v(
        curl_easy_escape(escaper.get(), value.data(), static_cast<int>(value.size())));
    if (!n || !v)
        return failure(NET_FAILED, "Cannot encode the form variable");
    const std::string body = std::string(n.get()) + "=" + v.get();
    return request(url, options, &body);
}

int code_for_transfer_failure(int client_result) {
    return client_result == CURLE_COULDNT_RESOLVE_HOST ? NET_HOST_NOT_FOUND : NET_FAILED;
}

const char* reason_phrase(long status) {
    switch (status) {
    case 300: return "Multiple Choices";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 413: return "Payload Too Large";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "";
    }
}

} // namespace plat::net
