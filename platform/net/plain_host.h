#pragma once

// A host taken from a setting goes into a URL between "https://" and a fixed path: it may be
// a name, an IPv4 or bracketed IPv6 address and a port, nothing that could add a path, a
// query, a user or a second address.

#include <string>

namespace plat::net {

bool is_plain_host(const std::string& host);

} // namespace plat::net
