/*
 * Keeps settings in a text file that is read whole into a list of keys, each with its values, on
 * every call. A read loads the list and searches it; a write takes the lock, loads, changes one
 * value and saves the whole list. Escaping on the way out and unescaping on the way in keep each
 * value on one line. Readers take no lock and rely on the file being replaced atomically.
 */
#include "platform/os/settings_store.h"

#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

#include "platform/os/ascii_case.h"
#include "platform/os/atomic_file.h"
#include "platform/os/file_ops.h"
#include "platform/os/owned_fd.h"
#include "platform/os/user_dirs.h"

namespace plat::os {

namespace {

// File layout:
//   [Software\Quenor\Zelvane]
//   @=the default value
//   Name=a value
// Names escape '\', '=' and line ends; values escape '\' and line ends.
struct TValue {
    std::string name;
    std::string value;
};
struct TKey {
    std::string path;
    std::vector<TValue> values;
};

// With is_name set, '=' becomes \e and ']' becomes \b, for key paths and value names; in a value
// both stay as they are, because the line is split at its first unescaped '='.
std::string escape(const std::string& text, bool is_name) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '=': out += is_name ? "\\e" : "="; break;
        case ']': out += is_name ? "\\b" : "]"; break;
        default: out += c;
        }
    }
    return out;
}

std::string unescape(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // A lone backslash at the very end is kept as it is, since nothing follows it to decode.
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        // Both characters are consumed together, so an escaped backslash followed by n gives a
        // backslash and an n, not a line end. An unknown escape gives its second character.
        char c = text[++i];
        out += c == 'n' ? '\n' : c == 'r' ? '\r' : c == 'e' ? '=' : c == 'b' ? ']' : c;
    }
    return out;
}

// The position of the first '=' that is not escaped.
size_t split_at(const std::string& line) {
    for (size_t i = 0; i < line.size(); ++i) {
        // Steps over the escaped character too, so it is never taken for the separator.
        if (line[i] == '\\')
            ++i;
        else if (line[i] == '=')
            return i;
    }
    return std::string::npos;
}

// Strips backslashes at both ends, so that "\Software\" and "Software" name the same key.
std::string normalise_key(std::string key) {
    while (!key.empty() && key.back() == '\\')
        key.pop_back();
    while (!key.empty() && key.front() == '\\')
        key.erase(0, 1);
    return key;
}

TOsResult load(std::vector<TKey>& keys) {
    keys.clear();
    std::string path = settings_store_path();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // A store that does not exist yet is an empty one, which lets the first write create it;
        // any other failure to open is reported.
        if (!path_exists(path))
            return TOsResult::success();
        return TOsResult::from_errno(errno ? errno : EACCES, "cannot read " + path);
    }
    std::string line;
    while (std::getline(in, line)) {
        // A carriage return inside a value is stored escaped, so a raw one here belongs to the
        // line end.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
            keys.push_back({unescape(line.substr(1, line.size() - 2)), {}});
            continue;
        }
        size_t eq = split_at(line);
        // Lines before the first key or without a separator are skipped, and the next save does
        // not write them back.
        if (keys.empty() || eq == std::string::npos)
            continue;
        std::string name = line.substr(0, eq);
        keys.back().values.push_back({name == "@" ? "" : unescape(name), unescape(line.substr(eq + 1))});
    }
    return TOsResult::success();
}

TOsResult save(const std::vector<TKey>& keys) {
    std::string text;
    for (const TKey& key : keys) {
        text += "[" + escape(key.path, true) + "]\n";
        for (const TValue& v : key.values)
            text += (v.name.empty() ? "@" : escape(v.name, true)) + "=" + escape(v.value, false) + "\n";
    }
    return atomic_write(settings_store_path(), text, 0600);
}

// Serialises read-modify-write cycles of several processes.
class TStoreLock {
public:
    TStoreLock() {
        std::string folder = config_home() + "/zelvane";
        (void)make_folders(folder, 0700);
        // The lock sits on its own file because save rewrites registry.conf. O_CLOEXEC matters: a
        // started program that inherited the descriptor would keep the lock held.
        fd_.Reset(::open((folder + "/registry.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
        if (fd_.Valid())
            ::flock(fd_.Get(), LOCK_EX);
    }
    TStoreLock(const TStoreLock&) = delete;
    TStoreLock& operator=(const TStoreLock&) = delete;

private:
    TOwnedFd fd_;
};

} // namespace

std::string settings_store_path() { return config_home() + "/zelvane/registry.conf"; }

TOsResult read_setting(const std::string& key, const std::string& name, std::string& value, bool& key_found) {
    key_found = false;
    std::vector<TKey> keys;
    if (TOsResult r = load(keys); !r)
        return r;
    std::string wanted = normalise_key(key);
    for (const TKey& k : keys) {
        // A stored "Software\Zelvane" makes "Software" exist without a section of its own; "Soft"
        // does not match, as the character after it is no backslash. The size test must come first
        // to keep the index in range.
        bool parent = k.path.size() > wanted.size() && k.path[wanted.size()] == '\\' &&
                      same_ascii_nocase(k.path.substr(0, wanted.size()), wanted);
        if (parent)
            key_found = true;
        if (!same_ascii_nocase(k.path, wanted))
            continue;
        key_found = true;
        for (const TValue& v : k.values)
            if (same_ascii_nocase(v.name, name)) {
                value = v.value;
                return TOsResult::success();
            }
    }
    // For a missing key the caller's value is left untouched.
    if (key_found)
        value.clear();
    return TOsResult::success();
}

TOsResult write_setting(const std::string& key, const std::string& name, const std::string& value) {
    std::string wanted = normalise_key(key);
    if (wanted.empty())
        return TOsResult::failure(ERROR_INVALID_PARAMETER, "cannot write a setting without a key");
    // Taken before load and held until save has returned; otherwise another process could write in
    // between and its change would be lost.
    TStoreLock lock;
    std::vector<TKey> keys;
    if (TOsResult r = load(keys); !r)
        return r;
    TKey* target = nullptr;
    for (TKey& k : keys)
        if (same_ascii_nocase(k.path, wanted))
            target = &k;
    if (!target) {
        keys.push_back({wanted, {}});
        // Taken after push_back, which may move the elements.
        target = &keys.back();
    }
    bool replaced = false;
    for (TValue& v : target->values)
        if (same_ascii_nocase(v.name, name)) {
            v.value = value;
            replaced = true;
        }
    if (!replaced)
        target->values.push_back({name, value});
    return save(keys);
}

} // namespace plat::os
