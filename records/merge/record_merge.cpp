// Merging the records of one record file into another, with new keys where they collide.

#include "records/merge/record_merge.h"

#include "foundation/diag/messages.h"
#include "foundation/text/tstring.h"
#include "foundation/ui/ui_service.h"
#include "records/copy/file_copy.h"
#include "records/merge/key_map.h"
#include "records/physical_file.h"
#include "records/record_types.h"

namespace {

void show_progress(int32_t record_number, const char16_t* dest) {
    TString text(u"Adding from record# ");
    text << static_cast<int>(record_number) << u" to: " << dest;
    ui().progress_msg(text.Str_ptr(), ui().progress_min_visible(), true);
}

void lookup_failed(TPhysicalFile& src, int32_t record_number, char result) {
    TString text(u"Error when looking for record#");
    text << static_cast<int>(record_number) << u"\n   in file: " << src.Name() << u" (result=" << result << u")";
    info_box(text.Str_ptr(), nullptr);
}

// The source record's key and number in the destination: those of the record found there,
// or the next free key of its prefix and the next record number. Every change is noted in
// the key map, and the source record takes the new key so that its copy carries it. False
// when no free key is left.
bool map_key(TKeyInfo& keys, bool found, TPhysicalFile& from, TPhysicalFile& into, TString& source_key,
             TString& dest_key) {
    int32_t target = 0;
    if (found) {
        target = into.record.Current();
    } else {
        dest_key = source_key;
        if (!find_unused_key(dest_key))
            return false;
        target = into.RecNumToAdd();
    }
    if (source_key != dest_key || from.record.Current() != target)
        keys.Add(source_key, dest_key, target);
    if (source_key != dest_key) {
        source_key = dest_key;
        from.record.CopyVarsToRec();
    }
    return true;
}

} // namespace

int copy_new_data(const char16_t* dest, const char16_t* src, TKeyInfo& keys, const char* fields) {
    if (!is_phf(dest) || !is_phf(src))
        return -1;
    // The bound variables outlive both files, so no field ever points at a dead variable.
    TString source_key;
    TString dest_key;
    int source_number = 0;
    TPhysicalFile from;
    TPhysicalFile into;
    if (!from.Open(src, 'I', "copy_new_data") || !into.Open(dest, 'U', "copy_new_data"))
        return -1;

    const int old_records = into.NumRecs("copy_new_data");
    if (from.record.HasField(keys.key_field))
        from.LinkVar(source_key, keys.key_field, NO_SCREEN_FIELD, nullptr, nullptr);
    if (!keys.renumber && from.record.HasField(keys.num_field))
        from.LinkVar(source_number, keys.num_field, NO_SCREEN_FIELD);
    if (keys.renumber)
        into.LinkVar(dest_key, keys.key_field, NO_SCREEN_FIELD, nullptr, nullptr);

    // Only the records the destination had before the merge are looked up.
    if (!into.ReadHash(old_records, fields))
        return 0;
    if (keys.renumber)
        init_keys(dest_key, into);

    int added = 0;
    int read = 0;
    from.SetBefore(1);
    while (from.Read(NEXT_REC)) {
        ++read;
        const int32_t number = from.record.Current();
        if (read == 1 || read % 1000 == 0)
            show_progress(number, dest);

        const char found = into.HasRecord(from, fields);
        if (found != 'Y' && found != 'N') {
            // The merge cannot tell whether this record is already there: it stops, and
            // says so in its result as well as to the user.
            lookup_failed(from, number, found);
            return -1;
        }

        if (keys.renumber && !map_key(keys, found == 'Y', from, into, source_key, dest_key))
            return -1;

        if (found == 'N') {
            // A field the source lacks starts blank, instead of keeping what the destination
            // record read last (a record found above) held in it.
            into.record.Init();
            if (!into.CopyFrom(from, nullptr, 2, nullptr))
                return -1;
            ++added;
        }
    }
    return added;
}
