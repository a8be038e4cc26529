// TPhysicalFile: opening, the header and history area, positions, binding by name.

#include "records/physical_file.h"

#include <climits>
#include <cstring>
#include <vector>

#include "foundation/build_variant.h"
#include "foundation/diag/debug_msg.h"
#include "foundation/diag/messages.h"
#include "foundation/text/tstring.h"
#include "platform/os/last_error.h"
#include "records/phf_header.h"

namespace {

// The open file as the header reader's byte source.
class TFileSource : public TPhfByteSource {
public:
    explicit TFileSource(TDiskFile& file) : file_(file) {}
    bool get_byte(uint8_t& b) override { return file_.Get_byte(b); }
    int position() override { return file_.Get_pos(); }

private:
    TDiskFile& file_;
};

// Both input modes map to "rb"; 'U' and 'O' map to "r+b", which keeps an existing file's contents,
// so opening for output empties nothing.
const char16_t* open_mode(char mode) { return mode == 'I' || mode == 'i' ? u"rb" : u"r+b"; }

} // namespace

TPhysicalFile::TPhysicalFile() { CalcLimits(); }

TPhysicalFile::TPhysicalFile(const char16_t* name, char file_mode) : TPhysicalFile() {
    (void)Open(name, file_mode, nullptr);
}

TPhysicalFile::~TPhysicalFile() {
    record.Close();
    TDiskFile::Close();
    mode = ' ';
}

void TPhysicalFile::CalcLimits() {
    PHF_BIG_ENDIAN = false;
    MAX_FLOAT = 9999999;
}

TString TPhysicalFile::shown_name() const {
    if (!Name().IsEmpty())
        return Name();
    TString shown;
    if (!Prev_name().IsEmpty())
        shown << u'[' << Prev_name() << u']';
    else
        shown = u"?Name?";
    return shown;
}

bool TPhysicalFile::state_report(const char* state, const TString& place) {
    TString msg("File: ");
    msg << shown_name() << " is " << state << " in " << place << "\n   IM=" << input_modE << " UM=" << update_modE;
    debug_msg(msg.Str_ptr(), 1);
    return false;
}

bool TPhysicalFile::state_report(const char* state, const char* place) { return state_report(state, TString(place)); }

bool TPhysicalFile::ShowError(const char* state, const char* place) { return state_report(state, place); }

// Mode 'i' answers true for a missing field, so link() reports success although the variable is
// bound to nothing; true is no proof of a binding there.
bool TPhysicalFile::NotFound(const char* field_name) {
    if (mode == 'i')
        return true;
    TString msg("Field: ");
    msg << (field_name ? field_name : "") << " not found in file\n   " << Name();
    debug_msg(msg.Str_ptr(), 1);
    return false;
}

// A file still open is closed before the new mode is checked, so even an invalid mode leaves the
// object closed. An installer build lets damaged run on from file to file.
bool TPhysicalFile::Open(const char16_t* name, char file_mode, const char* caller) {
    if (!is_installer_build())
        damaged = 0;
    if (mode != ' ') {
        record.Close();
        TDiskFile::Close();
        mode = ' ';
    }
    correction = 0;
    unread = 0;
    if (file_mode != 'I' && file_mode != 'i' && file_mode != 'U' && file_mode != 'O') {
        debug_msg(u"Invalid mode while opening file: %s", name ? name : u"", 1);
        return false;
    }
    if (!TDiskFile::Open(name, open_mode(file_mode), caller))
        return false;
    // Set before ReadHeader(), which looks at the mode to decide whether to ask about an empty
    // history.
    mode = file_mode;
    if (ReadHeader(!(caller && std::strcmp(caller, "copy_data") == 0)))
        return true;
    refuse_file();
    return false;
}

void TPhysicalFile::refuse_file() {
    // A file whose header was refused is not a record file this program can use: nothing
    // may be written into it on the strength of a half-built layout.
    record.Close();
    TDiskFile::Close();
    mode = ' ';
}

void TPhysicalFile::Close(const char* caller) {
    record.Close();
    TDiskFile::Close(caller);
    mode = ' ';
}

// The mode survives so that Resume(' ') can carry on with it; the record is closed because
// Resume() reads the header again, into an empty layout.
bool TPhysicalFile::Hold() {
    record.Close();
    return TDiskFile::Hold();
}

bool TPhysicalFile::Resume(char file_mode) {
    const char16_t* open = nullptr;
    if (file_mode != ' ') {
        mode = file_mode;
        open = open_mode(file_mode);
    }
    if (!TDiskFile::Resume(open, 'B'))
        return false;
    if (ReadHeader(false))
        return true;
    refuse_file();
    return false;
}

bool TPhysicalFile::Flush() { return mode == 'i' ? true : TDiskFile::Flush(); }

bool TPhysicalFile::ReadHeader(bool show) {
    TFileSource source(*this);
    TPhfHeader header;
    if (!read_phf_header(source, Name(), show, record, header))
        return false;
    version = header.version;
    slots = header.slots;
    hist_ptr = header.pointer;
    undo_cursor = hist_ptr;
    header_end = header.header_end;
    first_record = header.first_record;
    correction = 0;
    // A new header holds pointer 0 and InitHist() ends with 1, so 0 means the history was not set
    // up. Yes deletes every record through InitHist(); another answer keeps them and moves the
    // pointer to 1. The question appears even when show is false.
    if (hist_ptr == 0 && mode != 'I' && mode != 'i') {
        TString question("Delete all info from file:\n    ");
        question << Name() << " ?";
        const short answer =
            msg_box(main_wiN, question.Str_ptr(), u"History buffer is empty:", mb::YESNO | mb::ICONINFORMATION);
        if (answer == mb::IDYES) {
            if (!InitHist()) {
                if (show)
                    debug_msg(u"Cannot InitHist()", 1);
                return false;
            }
        } else if (!AdvHistPtr()) {
            if (show)
                debug_msg(u"Cannot AdvHistPtr()", 1);
            return false;
        }
    }
    return true;
}

// The pointer byte is written after the slots are filled: if filling fails on a file whose stored
// pointer is 0, it stays 0 and the next opening for writing asks again.
bool TPhysicalFile::InitHist() {
    if (!Set_pos(header_end)) {
        debug_msg(u"Cannot initialize history buffer for\n file: %s", Name().Str_ptr(), 1);
        return false;
    }
    TRecord blank(record);
    blank.Init();
    blank.Delete();
    for (int k = 0; k < slots; ++k) {
        if (!Put_block(blank.Buffer(), blank.RecordSize())) {
            debug_msg(u"Cannot add record to history buffer for\n file: %s", Name().Str_ptr(), 1);
            return false;
        }
    }
    hist_ptr = 0;
    if (!AdvHistPtr()) {
        debug_msg(u"Cannot advance history pointer for\n file: %s", Name().Str_ptr(), 1);
        return false;
    }
    if (!Truncate(first_record)) {
        info_box(u"Cannot initialize empty file\n\nIf you are trying to make a backup\ntry using a different media",
                 nullptr);
        return false;
    }
    return true;
}

// With 3 slots the pointer runs 0, 1, 2, 3, 1. It lives in the header's last byte. The members
// change before the write, so after a failure they are a step ahead of the file. The file position
// ends just past that byte, so a caller must set its own before writing a record.
bool TPhysicalFile::AdvHistPtr() {
    // Counted in int: a byte-wide sum would wrap past 255 to 0.
    int next = hist_ptr + 1;
    if (next > slots)
        next = 1;
    hist_ptr = static_cast<uint8_t>(next);
    undo_cursor = hist_ptr;
    const unsigned char byte = hist_ptr;
    if (!Set_pos(header_end - 1) || !Put_block(&byte, 1)) {
        debug_msg(u"Cannot update history pointer for\n file: %s", Name().Str_ptr(), 1);
        return false;
    }
    return true;
}

// The tail is appended to the caller's own string. On success the mode stays 'O', which Read()
// refuses. The layout must not be this object's own record, which is closed before Setup() takes
// the layout over.
bool TPhysicalFile::Create(TRecord& layout, int slot_count, TString& name, const char16_t* tail) {
    if (tail)
        name << tail;
    if (mode != ' ')
        Close();
    // A layout the header cannot describe would give a file that no reader accepts: it is
    // refused before a file of that name is touched.
    std::vector<uint8_t> header;
    if (!encode_phf_header(layout, slot_count, header)) {
        debug_msg(u"Cannot write a header for this record layout:\n   %s\n   in TPF::Create()", name.Str_ptr(), 1);
        return false;
    }
    if (!TDiskFile::Open(name.Str_ptr(), u"wb", nullptr)) {
        TString msg("Cannot create file:\n");
        msg << name << "\nin TPF::Create"
            << " (error code=" << static_cast<int>(plat::os::last_error()) << ")";
        info_box(msg.Str_ptr(), nullptr);
        return false;
    }
    mode = 'O';
    damaged = 0;
    correction = 0;
    unread = 0;
    record.Close();
    record.Setup(layout);
    if (!Put_block(header.data(), static_cast<unsigned>(header.size())))
        return false;
    version = 4;
    slots = static_cast<uint8_t>(slot_count);
    hist_ptr = 0;
    undo_cursor = 0;
    header_end = static_cast<int>(header.size());
    // With a 120-byte header, 10 slots and 50-byte records, record 1 starts at 120 + 10 * 50 =
    // 620.
    first_record = header_end + slots * static_cast<int>(record.RecordSize());
    // The base class is called directly because this class's Close() would also close the record,
    // which InitHist() needs for the blank slots. "r+b" keeps the header just written, where "wb"
    // would empty the file.
    TDiskFile::Close();
    if (!TDiskFile::Open(name.Str_ptr(), u"r+b", nullptr)) {
        debug_msg(u"Cannot re-open file:\n   %s\n   in TPF::Create()", name.Str_ptr(), 1);
        return false;
    }
    return InitHist();
}

bool TPhysicalFile::Create(TPhysicalFile& model, TString& name, const char16_t* tail) {
    if (!Create(model.record, model.slots, name, tail))
        return false;
    // The name already carries the tail here, and InitHist() has stored pointer 1, so opening for
    // update asks nothing about the history.
    return Open(name.Str_ptr(), 'U', nullptr);
}

// --- positions

int64_t TPhysicalFile::record_pos(int32_t n) const {
    // Records count from 1 and correction shifts them all by some bytes. With first_record 620,
    // 50-byte records and correction -1, record 3 starts at 620 - 1 + 2 * 50 = 719. The product is
    // taken in 64 bits, so a large n gives -1 instead of a wrapped position.
    const int64_t pos = static_cast<int64_t>(first_record) + correction +
                        (static_cast<int64_t>(n) - 1) * static_cast<int64_t>(record.RecordSize());
    return pos > INT32_MAX ? -1 : pos;
}

// Leaves record.Current() alone and does not compare n with NumRecs(), so true is no promise that
// record n exists.
bool TPhysicalFile::SetRecPos(int32_t n) {
    if (n < 1)
        return false;
    if (!IsOpen())
        return state_report(mode == ' ' ? "closed" : "open", "SetRecPos()");
    const int64_t pos = record_pos(n);
    return pos >= 0 && Set_pos(static_cast<long>(pos));
}

// Slot 0 stands for the one hist_ptr names; slots count from 1. The correction is left out because
// it shifts the data records, not the ring.
bool TPhysicalFile::SetHistPos(int slot) {
    const int s = slot == 0 ? hist_ptr : slot;
    return Set_pos(header_end + (s - 1) * static_cast<int>(record.RecordSize()));
}

int TPhysicalFile::NumRecs(const char* caller) {
    if (mode == ' ' || !IsOpen()) {
        TString place("NumRecs(");
        place << (caller ? caller : "") << ")";
        state_report(mode == ' ' ? "closed" : "open", place);
        return 0;
    }
    const unsigned size = record.RecordSize();
    if (size == 0)
        return 0;
    // A cut-off record at the end is not counted: 1000 bytes with first_record 620 and 50-byte
    // records leave 380, so 7. The count depends on correction and can change while read_forward()
    // searches for an offset.
    const int bytes = Size() - first_record - correction;
    return bytes > 0 ? bytes / static_cast<int>(size) : 0;
}

int TPhysicalFile::CurrRecNum() {
    if (record.Buffer())
        record.NewRecNum(record.Current());
    return record.Current();
}

// Deleted records may be all that follows, so the next record is read on trial. Success makes that
// record current, hence the second read, of c. These reads copy into the bound variables, so
// values not yet saved from them are lost.
bool TPhysicalFile::At_end() {
    if (TDiskFile::At_end() == 1)
        return true;
    const int32_t c = record.Current();
    if (!Read(NEXT_REC, nullptr, nullptr))
        return true;
    (void)Read(c, nullptr, nullptr);
    return false;
}

bool TPhysicalFile::TruncateToEnd() {
    if (!IsOpen()) {
        debug_msg(u"File not open in TruncateToEnd()", 1);
        return false;
    }
    // Without a current record there is nothing to cut from; the history area stays.
    if (record.Current() < 1)
        return false;
    // The cut is at the start of the current record, so that record goes too. The lower bound
    // refuses both -1 from record_pos() and a negative correction that would put record 1 inside
    // the history area.
    const int64_t pos = record_pos(record.Current());
    return pos >= first_record && Truncate(static_cast<long>(pos));
}

// Read(NEXT_REC) tries the record after the current one, so n - 1 makes n the next. The result of
// SetRecPos() can be dropped because the read sets the position itself.
void TPhysicalFile::SetBefore(int32_t n) {
    record.SetCurrent(n - 1);
    (void)SetRecPos(n);
}

// Prepares reading backward: after SetAfter(3) the current number is 4 and Read(PREV_REC) tries 3.
// PREV_REC as n means behind the last record: with 7 records the current number becomes 8.
bool TPhysicalFile::SetAfter(int32_t n, const char* caller) {
    if (mode == ' ' || !IsOpen()) {
        TString place("SetAfter()");
        if (caller)
            place << "\n   called from " << caller;
        return state_report(mode == ' ' ? "closed" : "open", place);
    }
    if (n == PREV_REC) {
        TString place("TPF:SetAfter(");
        place << (caller ? caller : "") << ")";
        record.SetCurrent(NumRecs(place.Chr_ptr('8')) + 1);
        return Set_pos(Size());
    }
    record.SetCurrent(n + 1);
    return SetRecPos(n + 1);
}

// --- binding by name

template <class V, class... A> bool TPhysicalFile::link(V& v, const char* field_name, A... args) {
    return record.LinkVar(v, field_name, args...) || NotFound(field_name);
}

bool TPhysicalFile::LinkVar(double& v, const char* n, TControl* c) { return link(v, n, c); }
bool TPhysicalFile::LinkVar(float& v, const char* n, TControl* c) { return link(v, n, c); }
bool TPhysicalFile::LinkVar(long long& v, const char* n, TControl* c) { return link(v, n, c); }
bool TPhysicalFile::LinkVar(TLong& v, const char* n, TControl* c) { return link(v, n, c); }
bool TPhysicalFile::LinkVar(int& v, const char* n, TControl* c) { return link(v, n, c); }
bool TPhysicalFile::LinkVar(short& v, const char* n, TControl* c) { return link(v, n, c); }
bool TPhysicalFile::LinkVar(bool& v, const char* n, TControl* c) { return link(v, n, c); }
bool TPhysicalFile::LinkVar(char& v, const char* n, TControl* c, TAttributeList* list) { return link(v, n, c, list); }
bool TPhysicalFile::LinkVar(TString& v, const char* n, TControl* c, TAttributeList* list, const char* context) {
    return link(v, n, c, list, context);
}
bool TPhysicalFile::LinkVar(TListN<TString>& v, const char* n, TControl* c) { return link(v, n, c); }
bool TPhysicalFile::LinkVar(TListN<int>& v, const char* n, TControl* c) { return link(v, n, c); }
bool TPhysicalFile::LinkVar(TListN<TLong>& v, const char* n, TControl* c) { return link(v, n, c); }
bool TPhysicalFile::LinkVar(TListN<float>& v, const char* n, TControl* c) { return link(v, n, c); }
bool TPhysicalFile::LinkVar(TListN<double>& v, const char* n, TControl* c) { return link(v, n, c); }
bool TPhysicalFile::LinkVar(TListN<bool>& v, const char* n, TControl** controls) { return link(v, n, controls); }

// Printable bytes appear as characters, others as two hexadecimal digits, with a new line at each
// change of kind. "AB", five spaces, "C", 0x00, 0x1f gives "AB B5 C" and, on the next line, "00
// 1f". The dump stops after the 16th change.
void show_buffer(const uint8_t* bytes, int32_t position, unsigned size) {
    TString text("Record data at position; ");
    text << static_cast<int>(position) << " (Size=" << static_cast<int>(size) << ")\n";
    static const char16_t hex[] = u"0123456789abcdef";
    int lines = 0;
    int last_kind = 0; // 1 characters, 2 hexadecimal bytes
    unsigned k = 0;
    while (k < size && lines < 16) {
        const uint8_t b = bytes[k];
        if (b == ' ') {
            unsigned run = 0;
            while (k < size && bytes[k] == ' ') {
                ++run;
                ++k;
            }
            // Blanks that run to the end of the record are left out; the size in the title still
            // includes them.
            if (k >= size)
                break;
            if (run <= 2)
                text << (run == 1 ? " " : "  ");
            else
                text << " B" << static_cast<int>(run) << " ";
            continue;
        }
        const int kind = b >= 33 && b <= 126 ? 1 : 2;
        if (last_kind != 0 && kind != last_kind) {
            text << u'\n';
            ++lines;
        } else if (kind == 2 && last_kind == 2) {
            text << u' ';
        }
        if (kind == 1) {
            text << static_cast<char16_t>(b);
        } else {
            text << hex[b >> 4] << hex[b & 15];
        }
        last_kind = kind;
        ++k;
    }
    test_box(text.Str_ptr());
}
