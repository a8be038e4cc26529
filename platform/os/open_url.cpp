/*
 * Builds file URLs and hands URLs to a replaceable opener, by default xdg-open started as a child
 * of its own. open_url goes through the pointer url_openeR, which set_url_opener keeps from being
 * null.
 */
#include "platform/os/open_url.h"

#include <filesystem>
#include <system_error>

#include "platform/os/process.h"
#include "platform/os/state_resets.h"

namespace plat::os {

namespace {

bool desktop_opener(const std::string& url) {
    TProcess process;
    if (!start_process("xdg-open", {url}, "", process))
        return false;
    // Handing the child over here gets it collected later; true says only that the opener started,
    // not that it showed anything.
    forget_process(process);
    return true;
}

TUrlOpener url_openeR = desktop_opener;
[[maybe_unused]] const bool opener_reset = keep_initial(url_openeR);

bool unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

// Blanks, '#', '?' and '%' in a folder name must not end the path or start a query.
void append_encoded(std::string& out, const std::string& text, bool keep_slash) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    for (const char ch : text) {
        // The unsigned value keeps the shift below within 0 to 15 for bytes above 127. '#' is 0x23
        // and gives "%23"; a two-byte UTF-8 letter gives two such groups.
        const auto c = static_cast<unsigned char>(ch);
        if (unreserved(c) || (keep_slash && c == '/')) {
            out += ch;
        } else {
            out += '%';
            out += HEX[c >> 4];
            out += HEX[c & 15];
        }
    }
}

} // namespace

std::string file_url(const std::string& path, const std::string& fragment) {
    std::string url = "file://";
    if (path.empty() || path.front() != '/') {
        std::error_code error;
        const std::filesystem::path here = std::filesystem::current_path(error);
        if (!error)
            append_encoded(url, (here / "").string(), true);
    }
    append_encoded(url, path, true);
    if (!fragment.empty()) {
        url += '#';
        append_encoded(url, fragment, false);
    }
    return url;
}

bool open_url(const std::string& url) { return url_openeR(url); }

TUrlOpener set_url_opener(TUrlOpener opener) {
    const TUrlOpener previous = url_openeR;
    url_openeR = opener ? opener : desktop_opener;
    // The default is reported as null, so a caller can pass the result straight back to restore
    // what was there.
    return previous == desktop_opener ? nullptr : previous;
}

} // namespace plat::os
