/*
 * Admits a host of 1 to 255 bytes if each byte passes isalnum or is one of the five punctuation
 * marks listed.
 */
#include "platform/net/plain_host.h"

#include <cctype>

namespace plat::net {

bool is_plain_host(const std::string& host) {
    if (host.empty() || host.size() > 255)
        return false;
    for (const char c : host) {
        // isalnum is undefined for a negative char, so the byte goes in as 0 to 255.
        const auto u = static_cast<unsigned char>(c);
        if (!std::isalnum(u) && c != '.' && c != '-' && c != ':' && c != '[' && c != ']')
            return false;
    }
    return true;
}

} // namespace plat::net
