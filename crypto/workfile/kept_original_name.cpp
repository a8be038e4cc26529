#include "crypto/workfile/kept_original_name.h"

#include <array>
#include <cstddef>
#include <string_view>

namespace {

// The longest name a Linux disk takes, in bytes.
constexpr size_t NAME_BYTES = 255;

// Endings that are one to the programs that open them: cut between the two parts, the kept
// name would no longer open as the archive it is.
constexpr std::array<std::string_view, 4> DOUBLE_ENDINGS = {".tar.gz", ".tar.bz2", ".tar.xz", ".tar.zst"};

bool ends_with_folded(const std::string& name, std::string_view ending) {
    if (name.size() <= ending.size())
        return false;
    for (size_t i = 0; i < ending.size(); ++i) {
        const char c = name[name.size() - ending.size() + i];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != ending[i])
            return false;
    }
    return true;
}

// Where the name's ending starts (its size when it has none): a name that starts with its only
// dot (".profile") is all stem.
size_t stem_size(const std::string& name) {
    for (const std::string_view ending : DOUBLE_ENDINGS)
        if (ends_with_folded(name, ending))
            return name.size() - ending.size();
    const size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name.size() : dot;
}

// At most `room` bytes of the text, ending on a whole UTF-8 character: a cut lands before a
// character's first byte, not on a byte that continues one (a name that is not UTF-8 is cut
// where it must be).
std::string whole_characters(const std::string& text, size_t room) {
    if (text.size() <= room)
        return text;
    size_t cut = room;
    for (int back = 0; back < 3 && cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80; ++back)
        --cut;
    if ((static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        cut = room;
    return text.substr(0, cut);
}

} // namespace

std::string kept_original_name(const std::string& name, int attempt) {
    std::string told = " (before the cut-off decrypt)";
    if (attempt > 0)
        told += " " + std::to_string(attempt + 1);
    size_t stem = stem_size(name);
    // An ending that leaves no room for a stem is no ending: the whole name is the stem then.
    if (told.size() + (name.size() - stem) >= NAME_BYTES)
        stem = name.size();
    const std::string ending = name.substr(stem);
    return whole_characters(name.substr(0, stem), NAME_BYTES - told.size() - ending.size()) + told + ending;
}
