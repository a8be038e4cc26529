/*
 * Writes and reads the desktop entry files that serve as shortcuts. For writing, shortcut_text
 * composes the entry and save_shortcut stores it; an empty text between the two means that the
 * target cannot be named. For reading, shortcut_target and shortcut_folder recover the program and
 * its working folder from an existing file. Paths are converted to native strings on the way out
 * and back again on the way in.
 */
#include "setup/shortcuts/desktop_shortcut.h"

#include <vector>

#include "foundation/files/native_path.h"
#include "platform/os/atomic_file.h"
#include "platform/os/file.h"
#include "platform/os/xdg_assoc.h"

const char16_t* const SHORTCUT_ICON = u"zelvane.png";

namespace {

// A desktop entry is a few hundred bytes; a longer file is none of ours.
constexpr size_t MAX_ENTRY_BYTES = size_t{64} * 1024;

std::string entry_text(const TString& path) {
    plat::os::TFile file;
    if (!file.open(native_path(path), "rb"))
        return {};
    std::string text(MAX_ENTRY_BYTES, '\0');
    // Cut to the bytes really read; otherwise the zero filling would be parsed as part of the
    // entry.
    text.resize(file.read(text.data(), text.size()));
    return text;
}

} // namespace

TString shortcut_file_name(const char16_t* name) {
    TString file;
    // "My Tool" becomes "My-Tool.desktop". Blanks are the only characters replaced, and a null
    // name gives just ".desktop".
    for (const char16_t* p = name ? name : u""; *p; ++p)
        file << (*p == u' ' ? u'-' : *p);
    file << u".desktop";
    return file;
}

std::string shortcut_text(const TString& name, const TString& target, const TString& folder) {
    return shortcut_text(name, target, folder, folder);
}

std::string shortcut_text(const TString& name, const TString& target, const TString& folder,
                          const TString& icon_folder) {
    TString icon(icon_folder);
    icon << u'/' << SHORTCUT_ICON;
    using plat::os::desktop_entry_value;
    // Exec has quoting rules of its own, so the target goes through exec_quote, while the other
    // values use desktop_entry_value.
    const std::string exec = plat::os::exec_quote(native_path(target));
    if (exec.empty())
        return {}; // an entry cannot name that program
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=" +
           desktop_entry_value(native_path(name)) +
           "\n"
           "Exec=" +
           exec +
           "\n"
           "Path=" +
           desktop_entry_value(native_path(folder)) +
           "\n"
           "Icon=" +
           desktop_entry_value(native_path(icon)) +
           "\n"
           "Terminal=false\n"
           "Categories=Utility;\n";
}

plat::os::TOsResult save_shortcut(const TString& path, const std::string& text, unsigned mode) {
    // Catches the empty result of shortcut_text, so that an existing entry is not replaced by an
    // empty file.
    if (text.empty())
        return plat::os::TOsResult::failure(plat::os::ERROR_INVALID_NAME,
                                            "the program's path holds a line break or another control character");
    return plat::os::atomic_write(native_path(path), text, mode);
}

bool shortcut_target(const TString& path, TString& target) {
    target = u"";
    std::vector<std::string> exec;
    if (!plat::os::desktop_entry_exec_at(native_path(path), exec))
        return false;
    // The program itself, with the entry's own escapes (%%) undone.
    const std::vector<std::string> program = plat::os::expand_exec({exec.front()}, "");
    if (program.empty() || program.front().empty())
        return false;
    append_native(target, program.front());
    return true;
}

bool shortcut_folder(const TString& path, TString& folder) {
    folder = u"";
    const std::string text = entry_text(path);
    bool in_entry = false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        // The last line may lack its line break; start then moves past the end and the loop stops.
        if (end == std::string::npos)
            end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line[0] == '[') {
            // Each group header switches this on or off, so a Path in another group is passed
            // over. The comparison is exact, trailing blanks included.
            in_entry = line == "[Desktop Entry]";
            continue;
        }
        if (!in_entry || line.rfind("Path=", 0) != 0)
            continue;
        const std::string value = plat::os::desktop_entry_text(line.substr(5));
        // The first Path in the group decides: if it is empty the search ends here, and folder
        // stays empty.
        if (value.empty())
            return false;
        append_native(folder, value);
        return true;
    }
    return false;
}
