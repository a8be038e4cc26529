/*
 * Carries a file name between two copies of the program inside the two integers of a window
 * message. send_msg_string cuts the UTF-8 bytes into blocks and stops at the first that fails or
 * is answered with 0. take_block gathers them and hands the full count to decode_name. Progress
 * between blocks lives in the caller's buffer and expected, which must stay paired.
 */
#include "app/main/handover.h"

#include "app/main/main_globals.h"
#include "foundation/diag/debug_msg.h"
#include "platform/os/utf.h"
#include "platform/vcl/window_messages.h"

namespace {

constexpr int kBlock = 8;

// Strict: the bytes must decode and encode back to themselves, and hold no zero byte,
// which no file name has.
bool decode_name(const std::string& bytes, TString& text) {
    if (bytes.find('\0') != std::string::npos)
        return false;
    const std::u16string decoded = plat::os::from_utf8(bytes);
    // A decoder that replaces or drops a bad byte is caught here, since the result encodes back
    // differently.
    if (plat::os::to_utf8(decoded) != bytes)
        return false;
    text = decoded.c_str();
    return true;
}

} // namespace

bool send_msg_string(HWND window, TString& text) {
    const int n = text.Length();
    if (n > HANDOVER_MAX_CHARS) {
        debug_msg(u"Message block is too long: %d", n, 0, 1);
        return false;
    }
    // UTF-8, so that a name with characters above U+00FF arrives as the same name.
    const std::string bytes = plat::os::to_utf8(text.Str_ptr());
    const int count = static_cast<int>(bytes.size());
    for (int start = 0; start < count; start += kBlock) {
        std::uint64_t packed = 0;
        // The unsigned cast keeps a byte above 0x7F from spreading its sign over the higher bytes.
        for (int i = 0; i < kBlock && start + i < count; ++i)
            packed |=
                std::uint64_t{static_cast<unsigned char>(bytes[static_cast<size_t>(start) + static_cast<size_t>(i)])}
                << (8 * i);
        const std::uintptr_t wparam = start == 0 ? static_cast<std::uintptr_t>(count) : 0;
        std::intptr_t result = 0;
        if (!send_message_timeout(window, RG_SEND_BLOCK, wparam, static_cast<std::intptr_t>(packed), result) ||
            result == 0) {
            debug_msg(u"File name not sent to duplicate copy", 1);
            return false;
        }
    }
    return true;
}

char take_block(std::string& buffer, int& expected, std::uint64_t wparam, std::int64_t lparam, TString& text) {
    // A nonzero count starts afresh, discarding a name left half sent.
    if (wparam != 0) {
        buffer.clear();
        if (wparam > static_cast<std::uint64_t>(HANDOVER_MAX_BYTES)) {
            // With 0 here, the further blocks of the refused name are refused too.
            expected = 0;
            return 'R';
        }
        expected = static_cast<int>(wparam);
    } else if (expected == 0) {
        return 'R';
    }
    const auto bits = static_cast<std::uint64_t>(lparam);
    const auto wanted = static_cast<size_t>(expected);
    // The count also drops the filling: a 10-byte name takes 8 bytes, then 2.
    for (int i = 0; i < kBlock && buffer.size() < wanted; ++i)
        buffer.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
    if (buffer.size() < wanted)
        return 'P';
    std::string bytes;
    // Both are reset before decoding, so a new name can start even after a refusal.
    bytes.swap(buffer);
    expected = 0;
    return decode_name(bytes, text) ? 'C' : 'R';
}

bool receive_msg_string(TString& out, unsigned long long wParam, long long lParam) {
    static std::string bytes;
    TString text;
    if (take_block(bytes, str_block_leN, wParam, lParam, text) != 'C')
        return false;
    out = text;
    return true;
}
