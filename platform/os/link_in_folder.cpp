#include "platform/os/link_in_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/os/path_parts.h"

namespace plat::os {

namespace {

// As many links in a row as the kernel itself follows.
constexpr int MOST_LINKS = 40;

bool same_entry(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

TLinkTarget refused(std::string why) { return {TLinkLead::Refused, {}, std::move(why)}; }

// The link's folder is the user's own and only the user may write in it: no one else could
// have put the link there.
bool trusted(const struct stat& link, const struct stat& folder) {
    const uid_t me = ::geteuid();
    return link.st_uid == me && folder.st_uid == me && !(folder.st_mode & (S_IWGRP | S_IWOTH));
}

// The link's text; false with why it cannot be had.
bool read_link(const std::string& path, std::string& to, std::string& why) {
    std::string buffer(4096, '\0');
    const ssize_t n = ::readlink(path.c_str(), buffer.data(), buffer.size());
    if (n < 0)
        why = std::strerror(errno);
    else if (n == 0 || static_cast<size_t>(n) >= buffer.size())
        why = "what it leads to is too long";
    if (n <= 0 || static_cast<size_t>(n) >= buffer.size())
        return false;
    buffer.resize(static_cast<size_t>(n));
    to = buffer;
    return true;
}

// Where a link leads, tidied for the reader ("notes/../x" read as "x"): the words name it, nothing
// is reached by this spelling.
std::string leads_to(const std::string& next) {
    return "It is a link to:\n   " + std::filesystem::path(next).lexically_normal().string() + "\n";
}

} // namespace

TLinkTarget link_in_folder(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
        return {};
    struct stat folder {};
    if (::stat(folder_part(path).c_str(), &folder) != 0)
        return refused(std::string("Its folder cannot be looked at: ") + std::strerror(errno));
    std::string current = path;
    for (int hop = 0; hop < MOST_LINKS; ++hop) {
        if (!trusted(st, folder))
            return refused("It is a link that you did not make, or in a folder that others can write to.");
        std::string to, why;
        if (!read_link(current, to, why))
            return refused("It is a link that cannot be read: " + why);
        const std::string next = to[0] == '/' ? to : beside(current, to);
        // Where it leads is judged by the folder it names, as the system finds it, not by its spelling.
        struct stat next_folder {};
        if (::stat(folder_part(next).c_str(), &next_folder) != 0 || !same_entry(next_folder, folder))
            return refused(leads_to(next) + "which lies outside its folder.");
        current = beside(path, name_part(next));
        if (::lstat(current.c_str(), &st) != 0)
            return refused(leads_to(next) + (errno == ENOENT
                                                 ? std::string("which is not there.")
                                                 : std::string("which cannot be looked at: ") + std::strerror(errno)));
        if (S_ISREG(st.st_mode))
            return {TLinkLead::InFolder, current, {}};
        if (!S_ISLNK(st.st_mode))
            return refused(leads_to(next) + "which is not a file.");
    }
    return refused("It is a link in a chain of more than 40 links.");
}

} // namespace plat::os
