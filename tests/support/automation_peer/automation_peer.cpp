// zelvane_automation_peer: another program of ours that drives a window of a running copy
// through the automation requests, for end-to-end runs.
//
//   zelvane_automation_peer (--class NAME | --title TITLE)
//                           (--find CONTROL | --text CONTROL | --menu ITEM | --rect CONTROL |
//                            --activate TOKEN)
//
//   --class NAME     the window's class name ("TZVMainForm"); the oldest such window is used
//   --title TITLE    the window's title ("Decrypt A File:"), likewise
//   --find CONTROL   RG_FIND_HANDLE: prints every answer, one per name block ("-5 -1")
//   --text CONTROL   RG_WTEXT_ASK: prints the control's text (the name step's answers first,
//                    on a line of their own, then the text)
//   --menu ITEM      RG_FIND_MENU: prints every answer, one per name block
//   --rect CONTROL   ZV_CONTROL_RECT: prints the control's rectangle on the screen as
//                    "LEFT TOP WIDTH HEIGHT"
//   --activate TOKEN the request a second copy sends to bring the window forward, with that
//                    activation token ("" for none): prints the answer, 1 when the window
//                    came forward, 0 when it could not, 2 when it could not and its program
//                    told the user so itself
//
// It ends with 0 when every request was answered, 1 when the window is not there or a
// request went unanswered, 3 when --rect finds no such control and 4 when the control is
// not shown, and 2 on a bad command line.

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

// The last answer of the name step: the request's own answer.
std::int64_t last_answer(const std::string& answers) {
    const size_t space = answers.rfind(' ');
    return std::stoll(space == std::string::npos ? answers : answers.substr(space + 1));
}

// A window that was closed may live on hidden under the same name: the first window whose
// control is shown answers.
int print_rect(const std::vector<plat::os::TWindowEntry>& windows, const std::string& name) {
    std::int64_t answer = -1;
    for (const auto& to : windows) {
        std::string answers;
        if (!send_name(to, "ZV_CONTROL_RECT", 0, name, answers))
            continue;
        answer = last_answer(answers);
        if (answer >= 0)
            break;
    }
    if (answer == -4 || answer == -3) {
        std::fprintf(stderr, "%s: %s\n", name.c_str(), answer == -4 ? "no such control" : "not shown");
        return answer == -4 ? 3 : 4;
    }
    if (answer < 0)
        return 1;
    const auto bits = static_cast<std::uint64_t>(answer);
    std::printf("%u %u %u %u\n", static_cast<unsigned>(bits & 0xFFFF), static_cast<unsigned>((bits >> 16) & 0xFFFF),
                static_cast<unsigned>((bits >> 32) & 0xFFFF), static_cast<unsigned>((bits >> 48) & 0xFFFF));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 5)
        return 2;
    const std::string by = argv[1], which = argv[2], action = argv[3], name = argv[4];
    if (by != "--class" && by != "--title")
        return 2;
    std::vector<plat::os::TWindowEntry> windows;
    const plat::os::TOsResult searched =
        by == "--class" ? plat::os::find_windows(which, "", windows) : plat::os::find_windows("", which, windows);
    if (!searched) {
        std::fprintf(stderr, "%s\n", searched.message.c_str());
        return 1;
    }
    if (windows.empty()) {
        std::fprintf(stderr, "no window %s %s\n", by == "--class" ? "of class" : "titled", which.c_str());
        return 1;
    }
    if (action == "--rect")
        return print_rect(windows, name);
    const plat::os::TWindowEntry& to = windows.front();
    std::string out;
    if (action == "--find") {
        if (!send_name(to, "RG_FIND_HANDLE", 0, name, out))
            return 1;
    } else if (action == "--menu") {
        if (!send_name(to, "RG_FIND_MENU", 0, name, out))
            return 1;
    } else if (action == "--activate") {
        std::int64_t raised = 0;
        if (!plat::os::send_window_message(to, plat::os::activate_request(name), raised, 5000).ok())
            return 1;
        out = std::to_string(raised);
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
