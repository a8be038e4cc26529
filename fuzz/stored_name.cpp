// The output name a container gives (a stored path, or a deciphered old-style name, after
// unescaping: any characters at all). Invariant: what is let through names one entry
// directly in the chosen folder, and a name that is hidden, came with a folder part or names
// something already there is never let through without a question.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "crypto/container/stored_name_check.h"
#include "foundation/files/native_path.h"
#include "foundation/text/tstring.h"
#include "fuzz/fuzz_support.h"

namespace {

bool separator(char16_t c) { return c == u'/' || c == u'\\'; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    reset_for_run();
    clear_fuzz_folder();
    // Names a decryption may meet there already.
    for (const char* taken : {"notes.txt", ".profile", "Album"})
        std::ofstream(fuzz_folder() + "/" + taken) << "there";
    TString given;
    for (size_t i = 0; i < size; ++i)
        given << static_cast<char16_t>(data[i]);
    TString name;
    bool folder_part = false;
    if (!output_name(given, name, folder_part))
        return 0;
    if (name.Length() == 0 || name == u"." || name == u"..")
        std::abort();
    for (int i = 0; i < name.Length(); ++i)
        if (separator(name.Str_ptr()[i]) || name.Str_ptr()[i] == 0)
            std::abort();
    // The output is an entry of the folder itself, whatever the name's characters become.
    TString out = wide_path(fuzz_folder() + "/");
    out << name;
    const std::filesystem::path native(native_path(out));
    if (native.parent_path() != std::filesystem::path(fuzz_folder()) || native.filename().empty())
        std::abort();
    // Something in front of the name is a folder part, unless it is the one separator a
    // folder's name ends with.
    int end = given.Length();
    if (end > 1 && separator(given.Str_ptr()[end - 1]))
        --end;
    if (folder_part != (end > name.Length()))
        std::abort();
    std::error_code ec;
    const bool there = std::filesystem::exists(std::filesystem::symlink_status(native, ec));
    const TNameConcerns concerns = name_concerns(name, folder_part, there);
    const bool must_ask = name.Str_ptr()[0] == u'.' || folder_part || there;
    if (concerns.any() != must_ask)
        std::abort();
    return 0;
}
