// TPhysicalFile: appending, rewriting with the history ring, deleting, inserting, undo.

#include <cstring>
#include <vector>

#include "foundation/diag/debug_msg.h"
#include "foundation/text/tstring.h"
#include "records/physical_file.h"

// The tests run from closed to input-only to output-only, and output_ok lifts just the last one.
// Write() passes true because an output-only file may still be appended to; Update(), Insert(),
// UnDelete() and Undo() pass false. Mode 'i' is not caught here, so callers test for it first.
bool TPhysicalFile::may_write(const char* place, bool output_ok) {
    if (mode == ' ')
        return state_report("closed", place);
    if (mode == 'I')
        return state_report("input-only", place);
    if (mode == 'O' && !output_ok)
        return state_report("output-only", place);
    // An open mode is not enough: without a record buffer there is nothing to write from, so this
    // is reported as closed too.
    if (!record.Buffer())
        return state_report("closed", place);
    return true;
}

// True means the write is refused, the reverse of may_write(). A nonzero unread is the number of a
// record whose read failed; the buffer then does not hold what the file has, and writing it back
// would replace the stored data.
bool TPhysicalFile::refuse_unread(const char* place) {
    if (unread == 0 || record.Current() != unread)
        return false;
    TString msg("Record #");
    msg << static_cast<int>(unread) << " could not be read, so it is not written back\n   to file: " << Name()
        << "\n   in " << place;
    debug_msg(msg.Str_ptr(), 1);
    return true;
}

bool TPhysicalFile::Write() {
    // Mode 'i' makes the call a successful no-op, so callers carry on as if the record had been
    // stored.
    if (mode == 'i')
        return true;
    if (!may_write("TPF:Write()", true))
        return false;
    const int32_t n = RecNumToAdd();
    if (!SetRecPos(n))
        return false;
    record.CopyVarsToRec();
    record.NewRecNum(n);
    // The next Undo() starts again at the newest image, not where an earlier walk stopped.
    undo_cursor = hist_ptr;
    if (!Put_block(record.Buffer(), record.RecordSize()))
        return false;
    record.ClearFlags();
    unread = 0;
    return true;
}

// Gives the number after the last record, unless that record's header is all zero bytes, which
// marks it as deleted. With 5 records, a zero header in the fifth gives 5 and any other header
// gives 6. A header that cannot be read in full also gives 6, so a doubtful record is not
// overwritten.
int32_t TPhysicalFile::RecNumToAdd() {
    const int32_t k = NumRecs("TPF:RecNumToAdd");
    std::vector<uint8_t> header(static_cast<size_t>(record.HeaderWidth() > 0 ? record.HeaderWidth() : 3));
    const auto width = static_cast<unsigned>(header.size());
    if (!SetRecPos(k) || Get_block(header.data(), width) != width)
        return k + 1;
    for (uint8_t b : header)
        if (b != 0)
            return k + 1;
    // A deleted last record is taken again; deleted records before it stay as they are.
    return k;
}

bool TPhysicalFile::Update(int history) {
    if (mode == 'i')
        return true;
    if (!may_write("TPF:Update()", false))
        return false;
    if (record.Current() == 0) {
        undo_cursor = hist_ptr;
        // The answer of debug_msg() decides: true appends the variables as a new record, false
        // gives up.
        if (!debug_msg(u"Record was not read in TPF::Update()\n   from file: %s", Name().Str_ptr(), 1))
            return false;
        return Write();
    }
    if (refuse_unread("TPF:Update()"))
        return false;
    record.NewRecNum(record.Current());
    // The copy must be taken before the variables overwrite the buffer, since SaveRecord() stores
    // it and the comparison below needs it. The number is stamped before that, so the stored image
    // carries the one Undo() looks for.
    record.SaveCopy();
    record.CopyVarsToRec();
    if (!record.IsChanged()) {
        // With no change flagged, the bytes decide. Equal images succeed without a write and
        // without using up a history slot; a difference sets the flag and is written.
        if (std::memcmp(record.Buffer(), record.OldCopy(), record.RecordSize()) == 0) {
            undo_cursor = hist_ptr;
            record.ClearFlags();
            return true;
        }
        record.SetChanged(true);
    }
    // The old image is kept for the value 1 alone; a caller passing 2 updates without leaving the
    // old contents in the ring.
    if (history == 1)
        SaveRecord();
    if (!SaveTo(0))
        return false;
    undo_cursor = hist_ptr;
    record.ClearFlags();
    return true;
}

// A failure is reported but not returned, so Update() still writes the new data, just without an
// image to undo to.
void TPhysicalFile::SaveRecord() {
    if (slots == 0)
        return;
    if (!record.OldCopy()) {
        debug_msg(u"No old copy of record\n for:%s", Name().Str_ptr(), 1);
        return;
    }
    if (!AdvHistPtr() || !SetHistPos(hist_ptr) || !Put_block(record.OldCopy(), record.RecordSize()))
        debug_msg(u"Cannot save copy of record\n to:%s", Name().Str_ptr(), 1);
}

bool TPhysicalFile::SaveTo(int32_t n) {
    // A number of 1 or more becomes the current record; 0 writes to the place that is already
    // current.
    if (n >= 1)
        record.SetCurrent(n);
    if (record.Current() == 0 || !record.Buffer())
        return false;
    if (refuse_unread("TPF:SaveTo()"))
        return false;
    record.NewRecNum(record.Current());
    if (!SetRecPos(record.Current()))
        return false;
    return Put_block(record.Buffer(), record.RecordSize());
}

void TPhysicalFile::Init(char how) {
    record.Init();
    // With no current record, a following Update() takes its append path; any other value of how
    // keeps the place.
    if (how == 'A')
        record.SetCurrent(0);
}

bool TPhysicalFile::Insert() {
    if (mode == 'i')
        return true;
    if (!may_write("TPF:Insert()", false))
        return false;
    const int32_t k = record.Current();
    if (!Write())
        return false;
    // Without a current record there is no place to open: the new record stays last.
    if (k > 0) {
        int32_t n = NumRecs("TPF:Insert");
        std::vector<uint8_t> kept(record.RecordSize());
        while (n > k) {
            if (!Read(PREV_REC))
                return false;
            std::memcpy(kept.data(), record.Buffer(), kept.size());
            if (!Read(NEXT_REC))
                return false;
            std::memcpy(record.Buffer(), kept.data(), kept.size());
            if (!SaveTo(0) || !Read(PREV_REC))
                return false;
            n = record.Current();
        }
    }
    record.Init();
    return true;
}

bool TPhysicalFile::Delete() {
    if (mode == 'i')
        return true;
    const char* state = mode == ' ' || !record.Buffer() ? "closed"
                        : mode == 'I'                   ? "input-only"
                        : mode == 'O'                   ? "output-only"
                                                        : nullptr;
    if (state) {
        TString msg("File: ");
        msg << Name() << " is " << state << " in TPF::Delete()";
        debug_msg(msg.Str_ptr(), 1);
        return false;
    }
    if (record.Current() == 0 || refuse_unread("TPF::Delete()"))
        return false;
    record.Delete();
    // The block last read is the current record when Delete follows its read; otherwise
    // the record is written at its own place, never over another one.
    if (Last_read() == record_pos(record.Current()) && Last_block() == static_cast<int>(record.RecordSize()))
        return Replace_block(record.Buffer());
    return SetRecPos(record.Current()) && Put_block(record.Buffer(), record.RecordSize());
}

bool TPhysicalFile::UnDelete(int32_t n) {
    if (mode == 'i')
        return true;
    if (!may_write("TPF:UnDelete()", false))
        return false;
    if (n < 1 || n > NumRecs("TPF:UnDelete"))
        return false;
    // A successful read means the record is not deleted, so there is nothing to restore. After a
    // failed one, IsDeleted() tells a deleted record from one that failed for another reason.
    if (Read(n))
        return false;
    if (!record.IsDeleted()) {
        debug_msg(u"Record #%ld is not deleted", static_cast<unsigned long>(n), 0UL, 1);
        return false;
    }
    record.NewRecNum(n);
    if (!Replace_block(record.Buffer()))
        return false;
    // Otherwise refuse_unread() could turn away a later Update() or Delete() of the restored
    // record.
    unread = 0;
    return true;
}

// Brings back field values to the variables or the screen and leaves the record in the file as it
// is; an Update() has to store them. Each further call goes on to an older image of the same
// record, until the ring is used up.
bool TPhysicalFile::Undo(bool to_variables) {
    if (mode == 'i')
        return true;
    if (!may_write("TPF:Undo()", false))
        return false;
    if (slots == 0 || record.Current() == 0)
        return false;
    TRecord image(record);
    // The ring holds `slots` images; no walk needs more steps than that.
    for (int steps = 0; steps < slots; ++steps) {
        const int c = undo_cursor;
        if (c == 0 || c > slots)
            return false;
        if (!Set_pos(header_end + (c - 1) * static_cast<int>(record.RecordSize())) ||
            Get_block(image.Buffer(), image.RecordSize()) != image.RecordSize())
            return false;
        int back = c - 1;
        if (back == 0)
            back = slots;
        // The cursor moves before the image is judged, so skipped images are not met again. Slots
        // count from 1 and 0 means used up: with 3 slots and hist_ptr 2 the walk reads 2, 1, 3 and
        // then stops.
        undo_cursor = static_cast<uint8_t>(back == hist_ptr ? 0 : back);
        if (image.RecNumBuffer() != record.Current())
            continue;
        for (int i = image.NumFields(); i >= 1; --i) {
            if (to_variables)
                image.field(i).CopyFieldToVar();
            else
                record_hooks().copy_field_to_screen(image.field(i), nullptr);
        }
        return true;
    }
    undo_cursor = 0;
    return false;
}

bool TPhysicalFile::Changed(TString* names) {
    // Without a list, the variables are first copied into the record, so their present values are
    // compared; with a list, the buffer is taken as it stands.
    if (!names) {
        record.SaveCopy();
        record.CopyVarsToRec();
    }
    return record.Changed(names);
}

bool TPhysicalFile::VarChanged(const char* field_name) {
    // With no record read there is nothing to compare with, so the variable counts as changed; an
    // unknown field name below counts as unchanged.
    if (record.Current() == 0)
        return true;
    const int k = record.FieldNum(field_name);
    return k > 0 && record.field(k).VarChanged();
}
