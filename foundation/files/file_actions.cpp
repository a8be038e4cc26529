// Opening, deleting, renaming, the read-only prompt, the archive attribute, whole texts.
#include "foundation/diag/debug_msg.h"
#include "foundation/diag/failure.h"
#include "foundation/diag/messages.h"
#include "foundation/files/file_utils.h"
#include "foundation/files/native_path.h"
#include "foundation/os/os_helpers.h"
#include "foundation/text/tstring.h"
#include "platform/os/atomic_file.h"
#include "platform/os/file_ops.h"
#include "platform/os/state_resets.h"
#include "platform/os/utf.h"
#include "platform/os/volumes.h"

// Opens, deletes and renames files, reads and clears their read-only and archive attributes, and
// loads or saves whole texts. delete_file tries a plain removal first and turns to read_only_ok,
// which may ask the user and clear the bit, before it tries once more. archive reads the archive
// bit and did_archive clears it. read_text goes line by line through TDiskFile, while save_text
// builds all the bytes in memory and hands them over in one write. open_historY is a short running
// log that record_open fills and trims.
TString open_historY;
[[maybe_unused]] const bool state_reset = plat::os::keep_initial(open_historY);

// Makes one attempt for any tries of 1 or more; a smaller value, a null argument or a failed open
// gives null. The caller owns the returned stream.
std::unique_ptr<TStream> file_open(const char16_t* name, const char16_t* mode, int tries) {
    if (tries < 1 || !name || !mode)
        return nullptr;
    auto stream = std::make_unique<TStream>();
    if (!stream->open(native_path(name), plat::os::to_utf8(mode)))
        return nullptr;
    return stream;
}

// Trimming comes before the new entry is added, so the log may pass 400 characters by the length
// of the latest entry. A failed open takes two lines, the second holding the error text.
void record_open(const char16_t* name, const char16_t* mode, TString& error) {
    while (open_historY.Length() >= 401) {
        int lf = open_historY.FindStr(u"\n");
        // Without a line feed there is no whole line to drop, and the loop would not end if it
        // went on.
        if (lf < 0)
            break;
        // The line feed goes too: in "ab\ncd" lf is 2, three characters are taken out and "cd"
        // remains.
        open_historY.Takeout(0, lf + 1);
    }
    open_historY << (name ? name : u"") << u" mode=" << (mode ? mode : u"");
    if (!error.IsAny())
        open_historY << u" => OK";
    else
        open_historY << u"\n  " << error;
    open_historY << u'\n';
}

// True means that nothing is left at the path, so a missing file, a null or an empty path counts
// as success. A folder is removed with all it holds.
bool delete_file(const char16_t* path) {
    if (!file_exists(path))
        return true;
    std::string native = native_path(path);
    if (is_a_folder(path)) {
        (void)plat::os::remove_tree(native);
        // The answer comes from looking at the path again, not from the result of remove_tree.
        return !file_exists(path);
    }
    if (plat::os::remove_file(native))
        return true;
    // 'Y' is the one answer that says the read-only bit was cleared, so it alone makes a second
    // attempt worthwhile.
    if (read_only_ok("delete", path) == 'Y')
        return bool(plat::os::remove_file(native));
    return false;
}

bool rename_file(const char16_t* old_path, const char16_t* new_path) {
    if (!old_path || !new_path)
        return false;
    return bool(plat::os::rename_no_replace(native_path(old_path), native_path(new_path)));
}

// Returns 'Y' when the user agreed and the bit was cleared, 'N' when there is no need to ask, 'U'
// when the user refused, and 'E' when the file is missing or a system call failed. op is a verb
// such as "delete" and is put into the question as it stands.
char read_only_ok(const char* op, const char16_t* path) {
    if (!file_exists(path))
        return 'E';
    unsigned attributes = 0;
    if (!plat::os::get_file_attributes(native_path(path), attributes)) {
        TString msg(u"Unable to obtain file attributes for:\n  ");
        msg << path << u"  (op=" << op << u")";
        append_last_err(msg);
        debug_msg(msg.Str_ptr(), 1);
        return 'E';
    }
    if (!(attributes & plat::os::FILE_ATTRIBUTE_READONLY))
        return 'N';
    std::string_view operation(op ? op : "");
    // Everything on a CD-ROM is read-only, so merely opening a file there goes ahead without a
    // question.
    if (operation == "open" && get_drive_type(path) == plat::os::DRIVE_CDROM)
        return 'N';
    TString text(u"Cannot ");
    text << op << u" the file:\n   " << path << u"\nbecause it is READ-ONLY!\n\nIs it OK to " << op << u" it anyway?";
    TString title(op);
    // Capitalizes the verb for the title: "delete" becomes "Delete Error:".
    if (title.Length() > 0 && title.Str_ptr()[0] >= u'a' && title.Str_ptr()[0] <= u'z')
        title.Str_ptr()[0] = static_cast<char16_t>(title.Str_ptr()[0] - u'a' + u'A');
    title << u" Error:";
    // Any reply but Yes counts as a refusal, and the attribute is left as it was.
    if (msg_box(text.Str_ptr(), title.Str_ptr(), mb::YESNO | mb::ICONQUESTION) != mb::IDYES)
        return 'U';
    const plat::os::TOsResult cleared = plat::os::set_read_only(native_path(path), false);
    if (cleared)
        return 'Y';
    // In the system's words: a file in use here can still be changed, so what keeps its bit is
    // something else (the file is another user's, or its file system read-only).
    TString msg(u"Unable to turn off READ-ONLY bit for:\n   ");
    msg << path << u"   (";
    append_native(msg, system_words(cleared.message)) << u")";
    debug_msg(msg.Str_ptr(), 1);
    return 'E';
}

// Tells whether the archive bit, by convention the mark of a file changed since its last backup,
// is set. A failure also gives false, but only after a message that names the caller.
bool archive(const char16_t* path, const char* caller) {
    unsigned attributes = 0;
    if (!path || !*path || !plat::os::get_file_attributes(native_path(path), attributes)) {
        TString msg(u"Unable to obtain file attributes for:\n  ");
        msg << (path && *path ? path : u"No File") << u" [in archive(" << (caller ? caller : "") << u")]";
        debug_msg(msg.Str_ptr(), 1);
        return false;
    }
    return (attributes & plat::os::FILE_ATTRIBUTE_ARCHIVE) != 0;
}

// Clears the archive bit and leaves the other attributes alone when they could be read. Nothing is
// returned, so the message is the only sign of failure; just_closed only changes its last words.
void did_archive(const char16_t* path, bool just_closed) {
    unsigned attributes = 0;
    std::string native = native_path(path);
    if (!plat::os::get_file_attributes(native, attributes)) {
        debug_msg(u"Unable to obtain file attributes for:\n  %s  [in did_archive()]", path ? path : u"", 1);
        // Stands in for the unknown attributes. The mask below then leaves 0, and the attempt to
        // clear the bit is still made.
        attributes = plat::os::FILE_ATTRIBUTE_ARCHIVE;
    }
    if (plat::os::set_file_attributes(native, attributes & ~plat::os::FILE_ATTRIBUTE_ARCHIVE))
        return;
    TString msg(u"Unable to turn off ARCHIVE bit for:\n   ");
    msg << (path ? path : u"") << u"   (";
    if (plat::os::last_error() == plat::os::ERROR_ACCESS_DENIED)
        msg << u"Access denied";
    else
        msg << u"Error Code: " << static_cast<long long>(plat::os::last_error());
    msg << u")\n   File " << (just_closed ? u"was just closed" : u"should be closed");
    debug_msg(msg.Str_ptr(), 1);
}

// Adds the lines to what text already holds, so the caller must pass an empty one to get the file
// alone. If the file cannot be opened, text is unchanged.
bool read_text(TString& text, const char16_t* path) {
    TDiskFile file;
    if (!file.Open(path, u"rt"))
        return false;
    char16_t line[LINE_BUFFER_MAX];
    while (file.Get_line(line, LINE_BUFFER_MAX))
        text << line;
    file.Close();
    return true;
}

// The text replaces the file only once all of it is on the disk: a full disk leaves the
// old text as it was. The bytes are what "wt" and Put_line write: a UTF-8 mark (none for
// ".iif" names), the text in UTF-8, each line feed as carriage return and line feed.
bool save_text(TString& text, const char16_t* path) {
    TString name(path ? path : u"");
    std::string bytes = name.Contains(u".iif", 1) ? "" : "\xEF\xBB\xBF";
    // Going byte by byte works because in UTF-8 no part of a longer character has the value of a
    // line feed. "a\nb" becomes "a\r\nb"; a carriage return already in the text is copied as it
    // is, so lines are expected to end in a bare line feed.
    for (char c : plat::os::to_utf8(text.Str_ptr())) {
        if (c == '\n')
            bytes += '\r';
        bytes += c;
    }
    plat::os::TOsResult r = plat::os::atomic_write(native_path(name), bytes);
    if (r)
        return true;
    // A full disk is the one failure explained to the user here; for the others the caller has
    // just the false result.
    if (r.code == plat::os::ERROR_DISK_FULL) {
        TString msg(u"Cannot save to file: ");
        msg << name << u"\nThere may not be enough room on the disk.";
        info_box(msg.Str_ptr(), nullptr);
    }
    return false;
}
