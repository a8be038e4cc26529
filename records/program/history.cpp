/*
 * Appends entries to the history file and re-enciphers the keys stored in it. Each operation opens
 * the file through a THistoryFile, links local variables to the record's fields, and lets Read(),
 * Write() or Update() move the data between them. One predicate, history_key_enciphered(), decides
 * from action and path whether a key is enciphered, and adding and re-enciphering must both follow
 * it. The master password in master_pW has to be set before any of the operations that encipher.
 */
#include "records/program/history.h"

#include "crypto/charset/character_sets.h"
#include "crypto/keys/stored_keys.h"
#include "foundation/dates/date_time.h"
#include "foundation/diag/debug_msg.h"
#include "foundation/files/file_utils.h"
#include "records/physical_file.h"
#include "records/program/settings_vars.h"

namespace {

constexpr char16_t PARENT_HISTORY[] = u"../History.phf";

// Each operation opens the history and leaves it closed, with its archive mark clear: an
// entry alone does not call for a backup.
class THistoryFile {
public:
    // The name is kept as a bare pointer for the destructor, so the text must outlive this object.
    explicit THistoryFile(const char16_t* name) : name_(name) { open_ = file.Open(name, update_modE, nullptr); }
    ~THistoryFile() {
        if (open_) {
            // The file is closed before its archive mark is touched, as closing may still write to
            // it.
            file.Close();
            did_archive(name_, true);
        }
    }
    THistoryFile(const THistoryFile&) = delete;
    THistoryFile& operator=(const THistoryFile&) = delete;

    bool is_open() const { return open_; }
    TPhysicalFile file;

private:
    const char16_t* name_;
    bool open_ = false;
};

// Past the end it gives a zero character, so an empty ACTION can be tested like any other.
char16_t letter(const TString& text, int i) { return i < text.Length() ? text.Str_ptr()[i] : u'\0'; }

bool bind_text(TPhysicalFile& f, TString& v, const char* field) {
    return f.LinkVar(v, field, NO_SCREEN_FIELD, nullptr, nullptr);
}

// The three text fields of an entry, in the record's order.
bool bind_entry(TPhysicalFile& f, TString& action, TString& path, TString& key) {
    return bind_text(f, action, "ACTION") && bind_text(f, path, "PATH") && bind_text(f, key, "KEY");
}

} // namespace

// For 'K' the path alone decides and the second letter is ignored: "KR" with "Ntru" is in the
// clear, "KA" with another path is enciphered. Otherwise "fS" and "fC" are enciphered and "fA" is
// not.
bool history_key_enciphered(const char* action, const TString& path) {
    const char first = action && action[0] ? action[0] : '\0';
    const char second = first ? action[1] : '\0';
    if (first == 'K')
        return !path.Contains("Ntru", 1);
    return second == 'S' || second == 'C';
}

bool add_history(const char* action, TString& path, TString& key) {
    const char* act = action ? action : "";
    const bool text = act[0] == 'T';
    // A text entry must come without a path and every other entry with one; "TS" with a path is
    // refused, and so is "fS" without.
    if (text != path.IsEmpty()) {
        TString msg(u"Bad parameters in add_history()\n   (action=");
        msg << act << u" and path=";
        if (path.IsEmpty())
            msg << u"empty";
        else
            msg << path;
        msg << u")";
        debug_msg(msg.Str_ptr(), 1);
        return false;
    }
    const bool fresh = std::string_view(act) == "KR" && path == u"Ntru";
    THistoryFile history(fresh ? PARENT_HISTORY : filE[2]);
    if (!history.is_open())
        return false;
    TPhysicalFile& f = history.file;
    const TDateNTime now;
    TLong date = now.GetYmd();
    int time = now.GetHM();
    TString act_text(act);
    TString stored(key);
    if (!f.LinkVar(date, "DATE", NO_SCREEN_FIELD) || !f.LinkVar(time, "TIME", NO_SCREEN_FIELD) ||
        !bind_entry(f, act_text, path, stored))
        return false;
    // Enciphering after the link is in time, because Write() copies the linked variables into the
    // record.
    if (history_key_enciphered(act, path) && !encrypt_key(stored, master_pW, true))
        return false;
    // The old entries go only once the new one is ready to take their place.
    if (fresh && !f.Truncate(f.FirstRecord()))
        return false;
    return f.Write();
}

bool init_history(TString& keyBase) {
    THistoryFile history(filE[2]);
    if (!history.is_open())
        return false;
    TPhysicalFile& f = history.file;
    TString action;
    TString where;
    TString key;
    if (!bind_entry(f, action, where, key) || !f.Read(NEXT_REC))
        return false;
    // An entry already renamed, or of another kind, is left alone and counts as success.
    if (letter(action, 0) != u'K' || !where.Contains("Ntru", 1))
        return true;
    where = keyBase;
    // Under its new path the entry counts as enciphered, so path and key must change in one
    // update. The value 2 keeps the clear key out of the history ring.
    return encrypt_key(key, master_pW, true) && f.Update(2);
}

bool update_history(TString& previousMasterPassword) {
    THistoryFile history(filE[2]);
    if (!history.is_open())
        return false;
    TPhysicalFile& f = history.file;
    TString action;
    TString where;
    TString key;
    if (!bind_entry(f, action, where, key))
        return false;
    setup_charset(allowed_charS, ALLOWED_SIZE);
    // Read() returns false both at the end and on an error; this flag tells them apart, so success
    // means the whole file was gone through.
    bool at_end = false;
    while (f.Read(NEXT_REC, &at_end)) {
        // Keys kept in the clear (public-key names, the sample pair's entry) are left as
        // they are: deciphering them would turn them into noise.
        if (!history_key_enciphered(action.Chr_ptr('8'), where))
            continue;
        if (!decrypt_key(key, previousMasterPassword, true) || !encrypt_key(key, master_pW, true) || !f.Update(2))
            return false;
    }
    return at_end;
}
