// The per-process journal of work paths, and the sweep of journals whose process is gone.
#include "crypto/workfile/work_journal.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <mutex>
#include <set>
#include <vector>

#include "crypto/erase/erase_plain.h"
#include "foundation/diag/debug_log.h"
#include "foundation/files/native_path.h"
#include "foundation/text/tstring.h"
#include "platform/os/user_dirs.h"

namespace {

constexpr const char* WORK_PREFIX = ".zve-";
constexpr const char* UNZIP_PREFIX = ".zelvane-unzip-";
constexpr const char* ERASED_SUFFIX = ".ZVX";
constexpr const char* JOURNAL_SUFFIX = ".list";

std::mutex journal_mutex;
int journal_fd = -1;
std::string journal_path; // of journal_fd, to see when the folder was pointed elsewhere
std::set<std::string> live_paths;
bool journal_failed_logged = false;

std::string name_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool is_work_name(const std::string& name) {
    for (const char* prefix : {WORK_PREFIX, UNZIP_PREFIX})
        if (name.compare(0, std::strlen(prefix), prefix) == 0)
            return true;
    // The secure erase renames what it has overwritten to a random name before removing it.
    const size_t n = std::strlen(ERASED_SUFFIX);
    return name.size() > n && name.compare(name.size() - n, n, ERASED_SUFFIX) == 0;
}

bool make_private(const std::string& folder) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat st {};
    return ::lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 077) == 0;
}

// A fresh account may have no ~/.local yet: every missing folder on the way is made, private.
bool ensure_folder(const std::string& folder) {
    for (size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1))
        (void)::mkdir(folder.substr(0, slash).c_str(), 0700);
    return make_private(folder);
}

void log_once(const char16_t* text) {
    if (journal_failed_logged)
        return;
    journal_failed_logged = true;
    append_debug(text);
}

// A child made by fork shares the parent's journal and its lock; it starts one of its own,
// so that its work is swept when it is gone and not while the parent lives.
void forget_in_child() {
    if (journal_fd >= 0)
        ::close(journal_fd);
    journal_fd = -1;
    journal_path.clear();
    live_paths.clear();
}

// The journal of this process: made and locked on first use, and made again when the
// journal folder changed (tests point it elsewhere).
bool open_journal() {
    const std::string folder = work_journal_folder();
    if (journal_fd >= 0 && journal_path.compare(0, folder.size() + 1, folder + "/") == 0)
        return true;
    if (journal_fd >= 0)
        ::close(journal_fd);
    journal_fd = -1;
    live_paths.clear();
    if (!ensure_folder(folder))
        return false;
    std::string path = folder + "/" + std::to_string(::getpid()) + "-XXXXXX" + JOURNAL_SUFFIX;
    std::vector<char> buf(path.begin(), path.end());
    buf.push_back('\0');
    const int fd = ::mkostemps(buf.data(), static_cast<int>(std::strlen(JOURNAL_SUFFIX)), O_CLOEXEC | O_APPEND);
    if (fd < 0)
        return false;
    struct stat mine {
    }, named{};
    // The lock must be ours, on the file that the name still gives (a sweep may have
    // removed a journal it found empty before the lock was taken).
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &mine) != 0 || ::stat(buf.data(), &named) != 0 ||
        mine.st_ino != named.st_ino || mine.st_dev != named.st_dev) {
        ::close(fd);
        return false;
    }
    static const bool registered = [] { return ::pthread_atfork(nullptr, nullptr, forget_in_child) == 0; }();
    (void)registered;
    journal_fd = fd;
    journal_path = buf.data();
    return true;
}

bool append_line(char mark, const std::string& path) {
    std::string line(1, mark);
    line += path;
    line += '\n';
    return ::write(journal_fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
}

// The paths a journal still names: added with '+', struck out with '-'.
std::set<std::string> named_in(int fd) {
    std::string text;
    char buf[4096];
    for (ssize_t n; (n = ::pread(fd, buf, sizeof buf, static_cast<off_t>(text.size()))) > 0;)
        text.append(buf, static_cast<size_t>(n));
    std::set<std::string> paths;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            break; // a line cut by the kill names nothing yet
        const std::string path = text.substr(at + 1, end - at - 1);
        if (text[at] == '+')
            paths.insert(path);
        if (text[at] == '-')
            paths.erase(path);
        at = end + 1;
    }
    return paths;
}

// A path ending in '*' names every entry of its folder that begins with the rest.
int erase_left(const std::string& path) {
    const bool prefix = !path.empty() && path.back() == '*';
    const std::string name = name_of(prefix ? path.substr(0, path.size() - 1) : path);
    if (!is_work_name(name) || path.empty() || path[0] != '/')
        return 0;
    int erased = 0;
    TString told;
    const std::string folder = path.substr(0, path.rfind('/'));
    std::vector<std::string> beside;
    if (DIR* dir = ::opendir(folder.empty() ? "/" : folder.c_str())) {
        // The ZIP library writes an archive under its name with a random ending first.
        while (const dirent* e = ::readdir(dir))
            if (std::strncmp(e->d_name, name.c_str(), name.size()) == 0 && (prefix || e->d_name[name.size()] == '.'))
                beside.push_back(folder + "/" + e->d_name);
        ::closedir(dir);
    }
    if (!prefix)
        beside.push_back(path);
    for (const std::string& left : beside) {
        struct stat st {};
        if (::lstat(left.c_str(), &st) != 0)
            continue;
        TString wide;
        append_native(wide, left);
        (void)erase_plain(wide, told);
        ++erased;
    }
    return erased;
}

} // namespace

std::string work_journal_folder() { return plat::os::state_home() + "/zelvane/work"; }

void note_work_path(const std::string& path) {
    // The first work of a run clears what earlier runs left, whatever started it.
    static std::once_flag swept;
    std::call_once(swept, [] { (void)sweep_work_files(); });
    std::lock_guard<std::mutex> lock(journal_mutex);
    if (!open_journal() || !append_line('+', path)) {
        log_once(u"The journal of work files cannot be written: a killed run may leave work files");
        return;
    }
    live_paths.insert(path);
}

void drop_work_path(const std::string& path) {
    std::lock_guard<std::mutex> lock(journal_mutex);
    if (journal_fd < 0 || live_paths.erase(path) == 0)
        return;
    if (live_paths.empty()) {
        // Nothing is outstanding: the journal starts again empty instead of growing.
        if (::ftruncate(journal_fd, 0) == 0)
            return;
    }
    (void)append_line('-', path);
}

int sweep_work_files() {
    const std::string folder = work_journal_folder();
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return 0;
    std::vector<std::string> journals;
    while (const dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name.size() > std::strlen(JOURNAL_SUFFIX) &&
            name.compare(name.size() - std::strlen(JOURNAL_SUFFIX), std::string::npos, JOURNAL_SUFFIX) == 0)
            journals.push_back(folder + "/" + name);
    }
    ::closedir(dir);
    int erased = 0;
    for (const std::string& journal : journals) {
        {
            std::lock_guard<std::mutex> lock(journal_mutex);
            if (journal == journal_path && journal_fd >= 0)
                continue;
        }
        const int fd = ::open(journal.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        // A journal whose lock is held belongs to a program that still runs.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            continue;
        }
        for (const std::string& path : named_in(fd))
            erased += erase_left(path);
        ::unlink(journal.c_str());
        ::close(fd);
    }
    return erased;
}
