// TPhysicalFile: reading records forward, backward and by number, with the recovery of
// damaged records and the damaged-record report.

#include <cstring>

#include "foundation/build_variant.h"
#include "foundation/diag/debug_log.h"
#include "foundation/diag/debug_msg.h"
#include "foundation/diag/message_table.h"
#include "foundation/diag/messages.h"
#include "foundation/diag/reseller.h"
#include "foundation/text/tstring.h"
#include "records/physical_file.h"

namespace {
// The message that a read needed a second attempt.
constexpr int READ_RETRY_MSG = 311;
} // namespace

bool TPhysicalFile::whole_block(bool* touched) {
    const unsigned size = record.RecordSize();
    const unsigned got = size > 0 ? Get_block(record.Buffer(), size) : 0;
    // The flag is raised here and not lowered, so it can gather over several tries. A read that
    // brought no bytes does not raise it. With record size 0 nothing is read and the answer is
    // false.
    if (touched && got > 0 && got < size)
        *touched = true;
    return size > 0 && got == size;
}

bool TPhysicalFile::Read(int32_t n, bool* at_end, const char* caller) {
    if (at_end)
        *at_end = false;
    if (mode == 'O')
        return state_report("output-only", "TPF::Read()");
    if (mode == ' ' || !record.Buffer()) {
        TString place("TPF:Read(");
        if (n == NEXT_REC)
            place << "NEXT_REC";
        else if (n == PREV_REC)
            place << "PREV_REC";
        else
            place << static_cast<int>(n);
        place << ")";
        if (caller)
            place << "\n   called from " << caller;
        return state_report("closed", place);
    }
    read_place = u"Read(";
    read_place << (caller ? caller : "") << ")";
    if (is_installer_build())
        return read_installer(n, at_end);
    const int32_t c = record.Current();
    // r numbers the tries from 1 and f keeps the record that last gave trouble; read_done() uses
    // both to tell the user of a read that needed another try.
    int r = 1;
    int32_t f = 0;
    bool ok = false;
    if (n == NEXT_REC)
        ok = read_forward(c, at_end, r, f);
    else if (n == PREV_REC)
        ok = read_backward(c, at_end, r, f);
    else
        ok = read_numbered(n, at_end, r, f);
    if (!ok) {
        // A read that left another record current left its bytes in the buffer as well.
        if (record.Current() > 0 && record.Current() != c)
            unread = record.Current();
        return false;
    }
    return read_done(r, f);
}

// At the top of each pass Current() is one below t: a deleted record moves both up, a damaged one
// sets Current() back. Running past the last record ends without a damage report.
bool TPhysicalFile::read_forward(int32_t c, bool* at_end, int& r, int32_t& f) {
    const char* place = read_place.Chr_ptr('8');
    const int correction_before = correction;
    int32_t t = c + 1;
    auto give_up = [&] {
        // A re-synchronisation that found nothing leaves the positions as they were.
        correction = correction_before;
        if (c > 0)
            (void)read_numbered_again(c);
        // NumRecs() depends on correction, so the end is judged after the former value is back.
        if (at_end)
            *at_end = t > NumRecs(place);
        return false;
    };
    // The user ended the read: the record that was current comes back all the same.
    auto stop = [&] {
        correction = correction_before;
        if (c > 0)
            (void)read_numbered_again(c);
        return false;
    };
    for (;;) {
        if (!SetRecPos(t)) {
            if (at_end)
                *at_end = t > NumRecs(place);
            return false;
        }
        const bool whole = whole_block();
        if (r > 4)
            return give_up();
        if (!whole) {
            // Beyond the last record a short read is the normal end; inside the file the third try
            // is the last.
            if (r > 2 || t > NumRecs(place))
                return give_up();
            if (!DamagedMsg(t, 'N'))
                return stop();
            ++r;
            record.SetCurrent(t - 1);
            f = t;
            continue;
        }
        record.SetCurrent(record.Current() + 1);
        if (!record.IsDeleted() && record.RecNumBuffer() == t)
            return true;
        if (record.IsDeleted()) {
            ++t;
            continue;
        }
        // Offsets widen on alternate sides. From correction 0, r = 1 adds 0, r = 2 adds 1 and r =
        // 3 subtracts 2, so the record is looked for at 0, 0, +1 and -1 bytes before the fifth
        // pass gives up. An offset that works is kept for later positions. It changes before
        // DamagedMsg(), whose text names the offset to be tried next.
        const int step = r - 1;
        correction += step * (step % 2 == 1 ? 1 : -1);
        if (!DamagedMsg(t, 'n'))
            return stop();
        ++r;
        record.SetCurrent(t - 1);
        f = t;
    }
}

// Walks down without searching for an offset, so correction needs no restoring. Short reads and
// wrong numbers share r, and two bad tries end the read. From record 5 with 4 deleted, 3 becomes
// current. After a failure record c is read again, and a true at_end means the start of the file
// was passed.
bool TPhysicalFile::read_backward(int32_t c, bool* at_end, int& r, int32_t& f) {
    int32_t t = c - 1;
    auto stop = [&] {
        if (c > 0)
            (void)read_numbered_again(c);
        return false;
    };
    for (;;) {
        if (r > 2 || t < 1) {
            if (c > 0)
                (void)read_numbered_again(c);
            if (at_end)
                *at_end = t < 1;
            return false;
        }
        if (!SetRecPos(t) || !whole_block()) {
            if (!DamagedMsg(t, 'P'))
                return stop();
            ++r;
            record.SetCurrent(t + 1);
            f = t;
            continue;
        }
        record.SetCurrent(record.Current() - 1);
        if (!record.IsDeleted() && record.RecNumBuffer() == t)
            return true;
        if (record.IsDeleted()) {
            --t;
            continue;
        }
        if (!DamagedMsg(t, 'p'))
            return stop();
        ++r;
        record.SetCurrent(t + 1);
        f = t;
    }
}

bool TPhysicalFile::read_numbered(int32_t n, bool* at_end, int& r, int32_t& f) {
    const char* place = read_place.Chr_ptr('8');
    if (!SetRecPos(n)) {
        if (at_end)
            *at_end = n <= 0 || n > NumRecs(place);
        return false;
    }
    // Whether the buffer now holds bytes of record n that did not read as a good record.
    bool touched = false;
    // A record marked unread is not written back, so the mark is set when bytes of record n
    // reached the buffer; a read past the end that brought nothing leaves it alone.
    auto fail = [&] {
        if (touched)
            unread = n;
        return false;
    };
    for (;;) {
        const bool whole = whole_block(&touched);
        if (r > 2) {
            if (at_end)
                *at_end = n > NumRecs(place);
            return fail();
        }
        if (!whole) {
            if (n > NumRecs(place)) {
                if (at_end)
                    *at_end = true;
                return fail();
            }
            f = n;
            if (!DamagedMsg(n, 'R'))
                return fail();
        } else {
            record.SetCurrent(n);
            // The number decides before the deleted mark: a deleted record with another number
            // fails without a damage report. No neighbour is tried, unlike in the forward and
            // backward walks.
            if (record.RecNumBuffer() == n)
                return true;
            touched = true;
            if (record.IsDeleted())
                return fail();
            ++r;
            f = n;
            if (!DamagedMsg(n, 'r'))
                return fail();
        }
        if (!SetRecPos(n))
            return fail();
    }
}

// Goes round Read() so that the outer read's place name, r, f and at_end stay untouched; success
// copies record n to the variables again and clears unread.
bool TPhysicalFile::read_numbered_again(int32_t n) {
    int r = 1;
    int32_t f = 0;
    if (!read_numbered(n, nullptr, r, f))
        return false;
    return read_done(r, f);
}

// Successful reads end here, so this is where variables, undo cursor and unread mark come into
// step with the buffer. The bounds test keeps the message index inside the loaded table.
bool TPhysicalFile::read_done(int r, int32_t f) {
    if (r >= 2 && damaged <= 5 && emsG.Lower() <= READ_RETRY_MSG && emsG.Upper() >= READ_RETRY_MSG) {
        TString msg(emsG[READ_RETRY_MSG]);
        msg.Replace(u"*1", static_cast<int>(f));
        msg.Replace(u"*2", static_cast<int>(record.Current()));
        append_debug(msg.Str_ptr());
        info_box(msg.Str_ptr(), nullptr);
    }
    record.CopyRecToVars();
    undo_cursor = hist_ptr;
    unread = 0;
    return true;
}

// Works without damage reports, retries or offsets. After a failed walk Current() stays where the
// walk got to instead of returning to c.
bool TPhysicalFile::read_installer(int32_t n, bool* at_end) {
    const char* place = read_place.Chr_ptr('8');
    const int32_t c = record.Current();
    if (n == NEXT_REC || n == PREV_REC) {
        const int step = n == NEXT_REC ? 1 : -1;
        for (int32_t t = c + step;; t += step) {
            if (t < 1 || !SetRecPos(t) || !whole_block()) {
                if (at_end)
                    *at_end = t < 1 || t > NumRecs(place);
                return false;
            }
            record.SetCurrent(t);
            // A record whose stored number is wrong is passed over like a deleted one.
            if (!record.IsDeleted() && record.RecNumBuffer() == t)
                return read_done(1, 0);
        }
    }
    if (!SetRecPos(n) || !whole_block()) {
        if (at_end)
            *at_end = n <= 0 || n > NumRecs(place);
        return false;
    }
    record.SetCurrent(n);
    // A wrong number is a plain failure here: at_end keeps the false that Read() gave it.
    if (record.RecNumBuffer() != n)
        return false;
    return read_done(1, 0);
}

// True tells the caller to try again: the first five reports give true, the sixth and later ones
// false, which ends the read. Capital kinds stand for a record that could not be read whole, small
// ones for a whole record with a wrong number, so for those the number found in the buffer is
// shown.
bool TPhysicalFile::DamagedMsg(int32_t n, char kind) {
    ++damaged;
    const int count = NumRecs(read_place.Chr_ptr('8'));
    TString msg;
    if (damaged < 6) {
        msg << "Damaged"
            << " record #" << static_cast<int>(n) << " (type: " << kind << ") in file:\n   " << Name()
            << " (size: " << count << ")";
        if (kind >= 'a' && kind <= 'z')
            msg << "\n(Is really = " << static_cast<int>(record.RecNumBuffer()) << " in TPF::Read)";
        msg << "\nWill try to read the record again";
        if (correction != 0)
            msg << " with offset " << correction;
        msg << "!";
        append_debug(msg.Str_ptr());
        info_box(msg.Str_ptr(), nullptr);
        return true;
    }
    msg << "Since there is a problem (type: " << kind << ") reading record# " << static_cast<int>(n)
        << " in the file:\n   " << Name() << " (size: " << count
        << "),\nthe action you are trying to do may be incomplete.\n\nPlease contact *SELLER at *TEL[\nor send an "
           "email to: *EMAIL]";
    set_reseller(msg, nullptr);
    append_debug(msg.Str_ptr());
    info_box(msg.Str_ptr(), nullptr);
    return false;
}
