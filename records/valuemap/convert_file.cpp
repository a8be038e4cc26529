// Rewriting a record file after a merge through value maps and the key map.

#include "records/valuemap/convert_file.h"

#include "foundation/diag/debug_msg.h"
#include "foundation/diag/messages.h"
#include "foundation/files/native_path.h"
#include "foundation/text/tstring.h"
#include "platform/os/atomic_file.h"
#include "records/merge/key_map.h"
#include "records/physical_file.h"
#include "records/record_types.h"

namespace {

void place_failed(const char* what, TString& dest, unsigned code) {
    TString text(what);
    text << u":\n   " << dest << u"\nin copy_convert_file (error code=" << static_cast<int>(code) << u")";
    info_box(text.Str_ptr(), nullptr);
}

// Moves a reference to a record of the keyed file to the key and number it has now.
void follow_one(TKeyInfo& keys, TString& key, TLong& number) {
    const int k = keys.SourceKey.In_list(key);
    if (k < keys.SourceKey.Lower() || k > keys.SourceKey.Upper())
        return;
    // The three lists grow together; an entry another list lacks changes nothing there.
    if (k >= keys.DestKey.Lower() && k <= keys.DestKey.Upper())
        key = keys.DestKey[k];
    if (k >= keys.DestRecordNum.Lower() && k <= keys.DestRecordNum.Upper())
        number = keys.DestRecordNum[k];
}

// What a record of a referring file says of records of the keyed file: one key with its
// record number, or both ends of a record that links two of them.
struct TReferences {
    TString key1;
    TString key2;
    TLong num1 = 0;
    TLong num2 = 0;
    bool linking = false;

    // False when the file has neither the linking fields nor the key field.
    bool bind(TPhysicalFile& file, TKeyInfo& keys) {
        if (file.record.HasField(FROM_KEY_FIELD)) {
            linking = true;
            file.LinkVar(key1, FROM_KEY_FIELD, NO_SCREEN_FIELD, nullptr, nullptr);
            file.LinkVar(num1, FROM_NUM_FIELD, NO_SCREEN_FIELD);
            file.LinkVar(key2, TO_KEY_FIELD, NO_SCREEN_FIELD, nullptr, nullptr);
            file.LinkVar(num2, TO_NUM_FIELD, NO_SCREEN_FIELD);
            return true;
        }
        if (!file.record.HasField(keys.key_field))
            return false;
        file.LinkVar(key1, keys.key_field, NO_SCREEN_FIELD, nullptr, nullptr);
        if (file.record.HasField(keys.num_field))
            file.LinkVar(num1, keys.num_field, NO_SCREEN_FIELD);
        return true;
    }

    void follow(TKeyInfo& keys) {
        follow_one(keys, key1, num1);
        if (linking)
            follow_one(keys, key2, num2);
    }
};

// The new file is complete: it takes dest's place. Until then dest stayed as it was.
bool put_in_place(TPhysicalFile& made, plat::os::TAtomicFile& place, TString& dest) {
    const bool flushed = made.Flush();
    made.Close("copy_convert_file");
    if (!flushed) {
        place_failed("Cannot write file", dest, plat::os::last_error());
        return false;
    }
    const plat::os::TOsResult r = place.commit();
    if (!r) {
        if (!place.not_flushed()) {
            place_failed("Cannot replace file", dest, r.code);
            return false;
        }
        // The new file has dest's name, but it is not told as made: it may not survive a power cut.
        TString text(u"The converted file:\n   ");
        text << dest << u"\nwas written, but the disk did not confirm that it is saved.\n";
        append_native(text, r.message);
        info_box(text.Str_ptr(), nullptr);
        return false;
    }
    return true;
}

} // namespace

bool copy_convert_file(TString& dest, TString& src, TPhysicalFile& layout, TListR<TConvInfo>& entries, TKeyInfo& keys) {
    // The reference variables outlive the files they are bound to.
    TReferences refs;
    TPhysicalFile from;
    if (!from.Open(src.Str_ptr(), 'I', "copy_convert_file"))
        return false;

    // The new file is made beside dest under a name of its own and replaces dest only once
    // it is complete; a run that fails or is cut short leaves the old dest untouched (and
    // never the new file alone).
    plat::os::TAtomicFile place;
    if (const plat::os::TOsResult r = place.begin(native_path(dest)); !r) {
        place_failed("Cannot create file", dest, r.code);
        return false;
    }
    TString made_name;
    append_native(made_name, place.temporary_path());
    TPhysicalFile made;
    if (!made.Create(layout, made_name, nullptr))
        return false;
    if (!made.CopyFrom(from, nullptr, 0, nullptr))
        return false;
    from.Close("copy_convert_file");

    bool any_linked = false;
    for (int i = entries.Upper(); i >= entries.Lower(); --i)
        if (entries[i].LinkVar(made))
            any_linked = true;

    if (!keys.renumber) {
        if (!refs.bind(made, keys)) {
            // Nothing in this file refers to the keyed file: it keeps its records as they were.
            (void)put_in_place(made, place, dest);
            return false;
        }
    } else if (!any_linked) {
        debug_msg(u"No vars linked to: %s", dest.Str_ptr(), 1);
    }

    bool at_end = false;
    made.SetBefore(1);
    while (made.Read(NEXT_REC, &at_end)) {
        for (int i = entries.Upper(); i >= entries.Lower(); --i)
            entries[i].Convert();
        if (!keys.renumber)
            refs.follow(keys);
        // A record that cannot be written back would leave a half-converted file.
        if (!made.Update(2))
            return false;
    }
    // A read that stopped before the end left records unconverted.
    if (!at_end)
        return false;
    return put_in_place(made, place, dest);
}
