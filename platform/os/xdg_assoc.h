#pragma once

#include <string>
#include <vector>

#include "platform/os/last_error.h"

// Desktop integration of the encrypted-file extension, the XDG way: a MIME type for the
// extension (a package in $XDG_DATA_HOME/mime/packages), a hidden desktop entry for the
// program's handler ($XDG_DATA_HOME/applications), and the mimeapps.list entries for that
// type, which serve as the "open-with list" (default application first, then the added
// associations, without the removed ones).
namespace plat::os {

// The MIME type the desktop gives files with this extension (no dot), from the globs of the
// MIME database; "application/x-<extension>" when none is known.
std::string mime_type_for_extension(const std::string& extension);
std::string mime_type_for_file(const std::string& path);

struct TOpenWithEntry {
    std::string desktop_id; // "org.example.Viewer.desktop"
    std::string program;    // the program its Exec line starts; "" when the entry is not found
    std::string name;       // its Name
};

// The open-with list of a MIME type. False when no mimeapps.list of the chain names the type.
bool open_with_list(const std::string& mime_type, std::vector<TOpenWithEntry>& list);

// Finds a desktop entry by id in $XDG_DATA_HOME and $XDG_DATA_DIRS; its Exec line as arguments.
bool desktop_entry_exec(const std::string& desktop_id, std::vector<std::string>& exec, std::string* name = nullptr);
// The same for the entry in one file (a shortcut on the desktop or in a menu folder).
bool desktop_entry_exec_at(const std::string& path, std::vector<std::string>& exec, std::string* name = nullptr);
// The Exec arguments with the field codes filled for one file (%f %F %u %U; others dropped).
std::vector<std::string> expand_exec(const std::vector<std::string>& exec, const std::string& file);
// The command that opens a file in the default application of its type; false when none.
bool default_application_command(const std::string& file, std::vector<std::string>& argv);

// Registers `program` as the handler of the extension: the MIME package, the hidden desktop
// entry `desktop_id`, and mimeapps.list with the entry as default and first of the list.
// Each file is written atomically; the MIME cache is refreshed when the tool for it exists.
// The entry names `icon` (a picture file) when one is given.
TOsResult register_file_handler(const std::string& extension, const std::string& desktop_id, const std::string& program,
                                const std::string& display_name, const std::string& icon = {});

// Undoes register_file_handler: the hidden desktop entry and the entry's names in
// mimeapps.list go; the MIME package stays, since other programs may rely on the type. A
// missing entry or list is no failure.
TOsResult unregister_file_handler(const std::string& extension, const std::string& desktop_id);

// Undoes the MIME package register_file_handler wrote for the extension, for the uninstall of
// the program that brought the type: the package goes and the MIME database is refreshed, so
// that what it had made of the package goes too. No package is no failure.
TOsResult remove_file_type(const std::string& extension);

// Whether a desktop entry can name the program: UTF-8 without a line break or another
// control character, which the format has no way to say in an Exec line.
bool exec_path_writable(const std::string& program);
// The Exec value that starts `program` with one file, quoted as desktop entries require;
// empty when the entry cannot name it (exec_path_writable).
std::string exec_line_for(const std::string& program);
// The Exec value that starts `program` alone, quoted the same way; empty likewise.
std::string exec_quote(const std::string& program);
// A string value of a desktop entry (Name, Path, Icon), with its line breaks and
// backslashes escaped.
std::string desktop_entry_value(const std::string& text);
// A string value as a desktop entry holds it, its escapes (\s \n \t \r \\) undone.
std::string desktop_entry_text(const std::string& value);

} // namespace plat::os
