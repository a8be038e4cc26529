/*
 * Finds which type a file name has, which desktop entries open that type and what command line an
 * entry stands for, and edits the user's side of these associations. Opening a file goes from its
 * extension to a type, from the type to entry ids in the mimeapps.list files, from an id to its
 * Exec line and from there to an argument list. Registering writes files of the same formats into
 * the user's folders, so the escaping on writing must mirror the parsing on reading.
 */
#include "platform/os/xdg_assoc.h"

#include <fstream>
#include <sstream>

#include "platform/os/atomic_file.h"
#include "platform/os/file_ops.h"
#include "platform/os/process.h"
#include "platform/os/user_dirs.h"
#include "platform/os/utf.h"

namespace plat::os {

namespace {

// Empty parts are dropped, so the closing ';' of a list and a doubled ':' give no entry: "a;;b;"
// becomes a and b. Blanks around a part stay.
std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, sep))
        if (!part.empty())
            parts.push_back(part);
    return parts;
}

std::string lower_ascii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// A file that is missing or cannot be read gives the same empty text as an empty one, and the
// callers go on as if it held nothing.
std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The data folders, most important first.
std::vector<std::string> data_folders() {
    std::vector<std::string> folders{data_home()};
    for (const std::string& d : split(data_dirs(), ':'))
        folders.push_back(d);
    return folders;
}

// The mimeapps.list files, most important first (desktop-specific variants left out).
std::vector<std::string> mimeapps_chain() {
    std::vector<std::string> files{config_home() + "/mimeapps.list"};
    for (const std::string& d : split(config_dirs(), ':'))
        files.push_back(d + "/mimeapps.list");
    for (const std::string& d : data_folders())
        files.push_back(d + "/applications/mimeapps.list");
    return files;
}

// Values of one key inside one group of an ini-style file.
bool group_value(const std::string& text, const std::string& group, const std::string& key, std::string& value) {
    // The first line with the key wins, and a group that appears twice is searched in both places.
    // The key must match whole, so Name[de] is not taken for Name. An empty value still returns
    // true; value stays untouched when the key is missing. Escapes are left in for unescape_value.
    std::istringstream in(text);
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line[0] == '[') {
            inside = line == "[" + group + "]";
            continue;
        }
        if (!inside)
            continue;
        size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        std::string k = line.substr(0, eq);
        while (!k.empty() && k.back() == ' ')
            k.pop_back();
        if (k == key) {
            value = line.substr(eq + 1);
            while (!value.empty() && value.front() == ' ')
                value.erase(0, 1);
            return true;
        }
    }
    return false;
}

// Desktop-entry value escapes (\s \n \t \r \\).
std::string unescape_value(const std::string& v) {
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) {
        // A backslash at the very end has nothing to escape and stays. An unknown escape loses
        // only its backslash.
        if (v[i] != '\\' || i + 1 == v.size()) {
            out += v[i];
            continue;
        }
        char c = v[++i];
        out += c == 's' ? ' ' : c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
    }
    return out;
}

// The Exec line's own quoting: blanks separate, double quotes group, and inside quotes a
// backslash escapes " ` $ and \.
std::vector<std::string> split_exec(const std::string& line) {
    std::vector<std::string> args;
    std::string arg;
    // any records that a quote was opened, so that "" counts as an empty argument while a run of
    // blanks gives none. Quoted and bare pieces that touch form one argument: a"b c"d becomes ab
    // cd. A quote that is never closed runs to the end of the line.
    bool quoted = false, any = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (quoted) {
            if (c == '\\' && i + 1 < line.size() && std::string("\"`$\\").find(line[i + 1]) != std::string::npos)
                arg += line[++i];
            else if (c == '"')
                quoted = false;
            else
                arg += c;
        } else if (c == '"') {
            quoted = any = true;
        } else if (c == ' ' || c == '\t') {
            if (any || !arg.empty())
                args.push_back(arg);
            arg.clear();
            any = false;
        } else {
            arg += c;
        }
    }
    if (any || !arg.empty())
        args.push_back(arg);
    return args;
}

std::string base_name(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Sets `key` in `group` of an ini-style text, making the group when it is missing.
std::string with_value(const std::string& text, const std::string& group, const std::string& key,
                       const std::string& value) {
    std::istringstream in(text);
    std::string line, out;
    bool inside = false, done = false, seen_group = false;
    while (std::getline(in, line)) {
        std::string bare = line;
        if (!bare.empty() && bare.back() == '\r')
            bare.pop_back();
        if (!bare.empty() && bare[0] == '[') {
            // The group ends here without the key, so the key goes in before the next header;
            // after it the line would belong to the wrong group.
            if (inside && !done) {
                out += key + "=" + value + "\n";
                done = true;
            }
            inside = bare == "[" + group + "]";
            seen_group = seen_group || inside;
        } else if (inside && !done) {
            size_t eq = bare.find('=');
            std::string k = eq == std::string::npos ? "" : bare.substr(0, eq);
            while (!k.empty() && k.back() == ' ')
                k.pop_back();
            if (k == key) {
                out += key + "=" + value + "\n";
                done = true;
                continue;
            }
        }
        out += line + "\n";
    }
    // Still not done means that the group is missing or is the last one in the text; in the second
    // case the key can simply go at the end.
    if (!done) {
        if (!seen_group) {
            if (!out.empty() && (out.size() < 2 || out.compare(out.size() - 2, 2, "\n\n") != 0))
                out += "\n";
            out += "[" + group + "]\n";
        }
        out += key + "=" + value + "\n";
    }
    return out;
}

// The Exec line and Name of an entry's text that has an Exec line; a hidden entry has none.
bool entry_exec(const std::string& text, std::vector<std::string>& exec, std::string* name) {
    std::string line, hidden;
    (void)group_value(text, "Desktop Entry", "Exec", line);
    if (group_value(text, "Desktop Entry", "Hidden", hidden) && hidden == "true")
        return false;
    // Two levels are undone in order: first the escapes of the value, then the quoting of the
    // command line. The other way round, a doubled backslash before a quote would be read as an
    // escaped backslash, and the quote would end the quoting.
    exec = split_exec(unescape_value(line));
    if (name && group_value(text, "Desktop Entry", "Name", *name))
        *name = unescape_value(*name);
    return !exec.empty();
}

// The text without `id` in the list that `key` of `group` holds; a list left empty loses
// its key. Every other line stays as it was.
std::string without_id(const std::string& text, const std::string& group, const std::string& key,
                       const std::string& id) {
    std::istringstream in(text);
    std::string line, out;
    bool inside = false;
    while (std::getline(in, line)) {
        std::string bare = line;
        if (!bare.empty() && bare.back() == '\r')
            bare.pop_back();
        if (!bare.empty() && bare[0] == '[') {
            inside = bare == "[" + group + "]";
        } else if (inside) {
            size_t eq = bare.find('=');
            std::string k = eq == std::string::npos ? "" : bare.substr(0, eq);
            while (!k.empty() && k.back() == ' ')
                k.pop_back();
            if (k == key) {
                std::string kept;
                // A list is written back with ';' after each id that stays: "a;b;c" without b
                // becomes "a;c;". Unlike with_value, this works on every line with the key in the
                // group, so no duplicate keeps the id.
                for (const std::string& have : split(bare.substr(eq + 1), ';')) {
                    std::string trimmed = have;
                    while (!trimmed.empty() && trimmed.front() == ' ')
                        trimmed.erase(0, 1);
                    if (trimmed != id)
                        kept += trimmed + ";";
                }
                if (!kept.empty())
                    out += key + "=" + kept + "\n";
                continue;
            }
        }
        out += line + "\n";
    }
    return out;
}

// Rebuilds the lookup files, globs2 among them, that mime_type_for_extension reads from the user's
// mime folder. The outcome is not reported: when the tool cannot be started or fails, the package
// change already made stands. A tool whose wait does not succeed is ended.
void refresh_mime_cache() {
    TProcess p;
    if (start_process("update-mime-database", {data_home() + "/mime"}, "", p)) {
        int code = 0;
        if (!wait_process(p, 20000, code))
            end_process(p);
    }
}

} // namespace

std::string mime_type_for_extension(const std::string& extension) {
    std::string wanted = "*." + lower_ascii(extension);
    for (const std::string& d : data_folders()) {
        std::istringstream in(read_text(d + "/mime/globs2"));
        std::string line;
        while (std::getline(in, line)) {
            // weight:type:glob[:flags]
            std::vector<std::string> f;
            std::string part;
            std::istringstream fields(line);
            while (std::getline(fields, part, ':'))
                f.push_back(part);
            // For "50:application/zip:*.zip" f holds the weight, the type and the glob. The first
            // match in folder and line order is taken and weights are not compared here; lines
            // with fewer than three fields are passed over.
            if (f.size() >= 3 && lower_ascii(f[2]) == wanted)
                return f[1];
        }
    }
    // An extension that no database knows still gets a stable type of its own, so that
    // register_file_handler can define it and later lookups agree with it.
    return "application/x-" + lower_ascii(extension);
}

std::string mime_type_for_file(const std::string& path) {
    std::string name = base_name(path);
    size_t dot = name.rfind('.');
    // Cutting the path down to its name first keeps a dot in a folder name out. A name such as
    // .profile has no extension, and of a.tar.gz only gz counts.
    if (dot == std::string::npos || dot == 0)
        return "application/octet-stream";
    return mime_type_for_extension(name.substr(dot + 1));
}

bool desktop_entry_exec(const std::string& desktop_id, std::vector<std::string>& exec, std::string* name) {
    exec.clear();
    // An id "a-b.desktop" may also lie at applications/a/b.desktop.
    std::vector<std::string> names{desktop_id};
    std::string nested = desktop_id;
    // One dash at a time, from the left: a-b-c.desktop is looked for as a-b-c.desktop,
    // a/b-c.desktop and a/b/c.desktop, in that order, in one data folder before the next.
    for (size_t dash; (dash = nested.find('-')) != std::string::npos;) {
        nested[dash] = '/';
        names.push_back(nested);
    }
    for (const std::string& d : data_folders()) {
        for (const std::string& n : names) {
            std::string text = read_text(d + "/applications/" + n);
            std::string line;
            if (text.empty() || !group_value(text, "Desktop Entry", "Exec", line))
                continue;
            // The first file with an Exec line decides, even when entry_exec then refuses it: such
            // an entry hidden in the user's folder covers the system's entry of the same id.
            return entry_exec(text, exec, name);
        }
    }
    return false;
}

bool desktop_entry_exec_at(const std::string& path, std::vector<std::string>& exec, std::string* name) {
    exec.clear();
    std::string text = read_text(path);
    std::string line;
    if (text.empty() || !group_value(text, "Desktop Entry", "Exec", line))
        return false;
    return entry_exec(text, exec, name);
}

// Each argument is expanded by itself and not split again, so a file name with blanks stays one
// argument, and a percent sign inside it is not read as a code. With the file /t/x, the list app,
// --open=%f, %i, 5%% gives app, --open=/t/x, 5%.
std::vector<std::string> expand_exec(const std::vector<std::string>& exec, const std::string& file) {
    std::vector<std::string> out;
    for (const std::string& arg : exec) {
        if (arg == "%f" || arg == "%F" || arg == "%u" || arg == "%U") {
            out.push_back(file);
            continue;
        }
        // These stand for the icon, the name and the entry's own path, which are not supplied
        // here; an empty argument in their place would still reach the program.
        if (arg == "%i" || arg == "%c" || arg == "%k")
            continue;
        std::string expanded;
        for (size_t i = 0; i < arg.size(); ++i) {
            if (arg[i] != '%' || i + 1 == arg.size()) {
                expanded += arg[i];
                continue;
            }
            char code = arg[++i];
            if (code == '%')
                expanded += '%';
            else if (code == 'f' || code == 'F' || code == 'u' || code == 'U')
                expanded += file;
        }
        out.push_back(expanded);
    }
    return out;
}

bool open_with_list(const std::string& mime_type, std::vector<TOpenWithEntry>& list) {
    list.clear();
    std::vector<std::string> ids, removed;
    bool named = false;
    // Keeps the first place of an id and leaves out removed ones. It must run only after the whole
    // chain has been read, because a removal in any file, even the least important, takes the id
    // out, defaults included.
    auto add = [&](const std::string& id) {
        for (const std::string& r : removed)
            if (r == id)
                return;
        for (const std::string& have : ids)
            if (have == id)
                return;
        ids.push_back(id);
    };
    std::vector<std::string> defaults, added;
    for (const std::string& file : mimeapps_chain()) {
        std::string text = read_text(file);
        if (text.empty())
            continue;
        std::string value;
        if (group_value(text, "Default Applications", mime_type, value)) {
            // named tells that some file speaks of the type, even if the list it gives is empty or
            // everything in it was removed.
            named = true;
            for (const std::string& id : split(value, ';'))
                defaults.push_back(id);
        }
        if (group_value(text, "Added Associations", mime_type, value)) {
            named = true;
            for (const std::string& id : split(value, ';'))
                added.push_back(id);
        }
        if (group_value(text, "Removed Associations", mime_type, value)) {
            named = true;
            for (const std::string& id : split(value, ';'))
                removed.push_back(id);
        }
    }
    for (const std::string& id : defaults)
        add(id);
    for (const std::string& id : added)
        add(id);
    for (const std::string& id : ids) {
        TOpenWithEntry entry;
        entry.desktop_id = id;
        std::vector<std::string> exec;
        if (desktop_entry_exec(id, exec, &entry.name))
            entry.program = expand_exec({exec[0]}, "").front();
        list.push_back(std::move(entry));
    }
    return named;
}

bool default_application_command(const std::string& file, std::vector<std::string>& argv) {
    argv.clear();
    std::vector<TOpenWithEntry> list;
    open_with_list(mime_type_for_file(file), list);
    for (const TOpenWithEntry& entry : list) {
        std::vector<std::string> exec;
        // An id may name an entry that is no longer there; the next one in the list then gets its
        // turn.
        if (!desktop_entry_exec(entry.desktop_id, exec))
            continue;
        argv = expand_exec(exec, file);
        bool has_file = false;
        for (const std::string& a : argv)
            has_file = has_file || a == file;
        // An Exec line without a file code would start the program with nothing to open, so the
        // file goes last.
        if (!has_file)
            argv.push_back(file);
        return true;
    }
    return false;
}

bool exec_path_writable(const std::string& program) {
    // Bytes that are not UTF-8 do not come back the same from the round trip through from_utf8 and
    // to_utf8.
    if (program.empty() || to_utf8(from_utf8(program)) != program)
        return false;
    // unsigned matters: as signed char the bytes of non-ASCII letters would be negative, fall
    // below 0x20 and be refused.
    for (unsigned char c : program)
        if (c < 0x20 || c == 0x7F)
            return false;
    return true;
}

std::string exec_quote(const std::string& program) {
    // A desktop entry is UTF-8 text of one line per key: a line break would end the Exec
    // line and start a key of its own, and the other control characters have no escape.
    if (!exec_path_writable(program))
        return {};
    // For the path /opt/a$b the quoting level gives "/opt/a\$b" and the value level "/opt/a\\$b",
    // both with their double quotes. Reading goes back the same way: unescape_value halves the
    // backslashes, then split_exec drops the quotes and the last backslash. A backslash in the
    // path itself ends up as four.
    std::string quoted = "\"";
    for (char c : program) {
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        // expand_exec turns %% back into one percent sign; a single one would be read as a code.
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    quoted += "\"";
    // The value level escapes each backslash once more.
    std::string value;
    for (char c : quoted) {
        if (c == '\\')
            value += '\\';
        value += c;
    }
    return value;
}

std::string exec_line_for(const std::string& program) {
    const std::string quoted = exec_quote(program);
    return quoted.empty() ? quoted : quoted + " %f";
}

std::string desktop_entry_text(const std::string& value) { return unescape_value(value); }

// The inverse of unescape_value for the characters it escapes. A raw line break in the text would
// end the key's line.
std::string desktop_entry_value(const std::string& text) {
    std::string value;
    for (char c : text) {
        if (c == '\\')
            value += "\\\\";
        else if (c == '\n')
            value += "\\n";
        else if (c == '\r')
            value += "\\r";
        else if (c == '\t')
            value += "\\t";
        else
            value += c;
    }
    return value;
}

TOsResult unregister_file_handler(const std::string& extension, const std::string& desktop_id) {
    std::string entry = data_home() + "/applications/" + desktop_id;
    TFileInfo info;
    // The entry goes first, and a failure to remove it returns before the list is touched.
    if (file_info(entry, info, false) && info.exists) {
        if (TOsResult r = remove_file(entry); !r)
            return r;
    }
    std::string list_path = config_home() + "/mimeapps.list";
    std::string text = read_text(list_path);
    if (text.empty())
        return TOsResult::success();
    std::string mime = mime_type_for_extension(extension);
    std::string changed = without_id(text, "Default Applications", mime, desktop_id);
    changed = without_id(changed, "Added Associations", mime, desktop_id);
    // The exact comparison saves a needless write. A list of the type without its closing ';' also
    // counts as changed, because without_id adds it.
    if (changed == text)
        return TOsResult::success();
    return atomic_write(list_path, changed);
}

namespace {

// The package register_file_handler writes, by its exact name.
std::string mime_package_path(const std::string& extension) {
    // Lower case makes ABC and abc share one package, so remove_file_type finds what was
    // registered under either spelling.
    return data_home() + "/mime/packages/zelvane-" + lower_ascii(extension) + ".xml";
}

} // namespace

TOsResult remove_file_type(const std::string& extension) {
    const std::string package = mime_package_path(extension);
    TFileInfo info;
    if (!file_info(package, info, false) || !info.exists)
        return TOsResult::success();
    // A link of that name goes itself, never what it points at.
    if (TOsResult r = remove_file(package); !r)
        return r;
    refresh_mime_cache();
    return TOsResult::success();
}

namespace {

// The shared MIME database's package that names the type of files ending in ".ext".
std::string mime_package(const std::string& mime, const std::string& ext, const std::string& display_name) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
           "  <mime-type type=\"" +
           mime + "\">\n    <comment>" + display_name + " encrypted file</comment>\n    <glob pattern=\"*." + ext +
           "\"/>\n  </mime-type>\n</mime-info>\n";
}

// The hidden desktop entry that opens files of the type with the program.
std::string handler_entry(const std::string& mime, const std::string& program, const std::string& display_name,
                          const std::string& icon) {
    // NoDisplay keeps the entry out of menus while MimeType still offers it for the type. program
    // must have passed exec_path_writable, since exec_line_for gives an empty line otherwise.
    std::string entry = "[Desktop Entry]\nType=Application\nName=" + display_name + "\nExec=" + exec_line_for(program) +
                        "\nMimeType=" + mime + ";\nNoDisplay=true\nTerminal=false\n";
    if (!icon.empty())
        entry += "Icon=" + desktop_entry_value(icon) + "\n";
    return entry;
}

// The user's list of handlers with the entry as the type's default, first among the added
// ones and the others kept after it.
TOsResult make_default_handler(const std::string& mime, const std::string& desktop_id) {
    std::string list_path = config_home() + "/mimeapps.list";
    if (TOsResult r = make_folders(config_home(), 0700); !r)
        return r;
    std::string text = read_text(list_path);
    // Skipping the id among the old ones moves it to the front without a duplicate: with z.desktop
    // to register, "a.desktop;z.desktop;" becomes "z.desktop;a.desktop;".
    std::string added = desktop_id + ";";
    std::string old;
    if (group_value(text, "Added Associations", mime, old))
        for (const std::string& id : split(old, ';'))
            if (id != desktop_id)
                added += id + ";";
    text = with_value(text, "Default Applications", mime, desktop_id);
    text = with_value(text, "Added Associations", mime, added);
    return atomic_write(list_path, text);
}

} // namespace

TOsResult register_file_handler(const std::string& extension, const std::string& desktop_id, const std::string& program,
                                const std::string& display_name, const std::string& icon) {
    // Tested before anything is written, so a refused program leaves no package or entry behind.
    if (!exec_path_writable(program))
        return TOsResult::failure(ERROR_INVALID_NAME, "cannot name " + program +
                                                          " in a desktop entry: it holds a line break, "
                                                          "another control character or a byte outside UTF-8");
    std::string mime = mime_type_for_extension(extension);
    std::string ext = lower_ascii(extension);
    std::string packages = data_home() + "/mime/packages";
    if (TOsResult r = make_folders(packages, 0700); !r)
        return r;
    if (TOsResult r = atomic_write(mime_package_path(ext), mime_package(mime, ext, display_name)); !r)
        return r;
    std::string apps = data_home() + "/applications";
    if (TOsResult r = make_folders(apps, 0700); !r)
        return r;
    // The entry is written before the list names it, so the default does not point at a missing
    // file. Steps already done are not undone when a later one fails; another call writes the same
    // files anew.
    if (TOsResult r = atomic_write(apps + "/" + desktop_id, handler_entry(mime, program, display_name, icon)); !r)
        return r;
    if (TOsResult r = make_default_handler(mime, desktop_id); !r)
        return r;
    refresh_mime_cache();
    return TOsResult::success();
}

} // namespace plat::os
