// zelvane_automation_peer: another program of ours that drives a window of a running copy
// through the automation requests, for end-to-end runs.
//
//   zelvane_automation_peer --class NAME (--find CONTROL | --text CONTROL | --menu ITEM)
//
//   --class NAME     the window's class name ("TZVMainForm"); the oldest such window is used
//   --find CONTROL   RG_FIND_HANDLE: prints every answer, one per name block ("-5 -1")
//   --text CONTROL   RG_WTEXT_ASK: prints the control's text (the name step's answers first,
//                    on a line of their own, then the text)
//   --menu ITEM      RG_FIND_MENU: prints every answer, one per name block
//
// It ends with 0 when every request was answered, 1 when the window is not there or a
// request went unanswered, and 2 on a bad command line.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/os/window_registry.h"

namespace {

constexpr std::uint64_t NAME_STEP = 0xFFFFFFFFull;
constexpr std::uint64_t TEXT_STEP = 0xFFFFFFFEull;

// The name's blocks: a count byte (the name's length), then its bytes, 8 bytes a block.
std::vector<std::int64_t> name_blocks(const std::string& name) {
    std::vector<unsigned char> bytes{static_cast<unsigned char>(name.size())};
    bytes.insert(bytes.end(), name.begin(), name.end());
    std::vector<std::int64_t> blocks;
    for (size_t at = 0; at < bytes.size(); at += 8) {
        std::uint64_t block = 0;
        for (size_t k = 0; k < 8 && at + k < bytes.size(); ++k)
            block |= static_cast<std::uint64_t>(bytes[at + k]) << (8 * k);
        blocks.push_back(static_cast<std::int64_t>(block));
    }
    return blocks;
}

bool ask(const plat::os::TWindowEntry& to, const char* message, std::uint64_t wparam, std::int64_t lparam,
         std::int64_t& result) {
    plat::os::TWindowMessage request;
    request.name = message;
    request.target = to.id;
    request.wparam = wparam;
    request.lparam = lparam;
    return plat::os::send_window_message(to, request, result, 5000).ok();
}

// Sends the name block by block; the answers go to out.
bool send_name(const plat::os::TWindowEntry& to, const char* message, std::uint64_t wparam, const std::string& name,
               std::string& out) {
    for (const std::int64_t block : name_blocks(name)) {
        std::int64_t result = 0;
        if (!ask(to, message, wparam, block, result))
            return false;
        if (!out.empty())
            out += ' ';
        out += std::to_string(result);
    }
    return true;
}

bool read_text(const plat::os::TWindowEntry& to, std::string& text) {
    bool first = true;
    for (int blocks = 0; blocks < 10000; ++blocks) {
        std::int64_t result = 0;
        if (!ask(to, "RG_WTEXT_ASK", TEXT_STEP, 0, result) || result == -2)
            return false;
        const auto bits = static_cast<std::uint64_t>(result);
        // The first block's first byte is the count ((length + 1) mod 256); the NUL ends it.
        for (int k = first ? 1 : 0; k < 8; ++k) {
            const char c = static_cast<char>((bits >> (8 * k)) & 0xFF);
            if (c == '\0')
                return true;
            text += c;
        }
        first = false;
    }
    return false;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5 || std::string(argv[1]) != "--class")
        return 2;
    const std::string window_class = argv[2], action = argv[3], name = argv[4];
    const auto windows = plat::os::find_windows(window_class, "");
    if (windows.empty()) {
        std::fprintf(stderr, "no window of class %s\n", window_class.c_str());
        return 1;
    }
    const plat::os::TWindowEntry& to = windows.front();
    std::string out;
    if (action == "--find") {
        if (!send_name(to, "RG_FIND_HANDLE", 0, name, out))
            return 1;
    } else if (action == "--menu") {
        if (!send_name(to, "RG_FIND_MENU", 0, name, out))
            return 1;
    } else if (action == "--text") {
        if (!send_name(to, "RG_WTEXT_ASK", NAME_STEP, name, out))
            return 1;
        std::string text;
        if (!read_text(to, text))
            return 1;
        out += '\n';
        out += text;
    } else {
        return 2;
    }
    std::printf("%s\n", out.c_str());
    return 0;
}
