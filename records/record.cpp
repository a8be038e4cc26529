// TRecord: building a layout, the record-number header and values by field name.

#include "records/record.h"

#include <cstring>

#include "foundation/build_variant.h"
#include "foundation/diag/debug_msg.h"
#include "foundation/diag/messages.h"
#include "foundation/text/tstring.h"

TRecord::TRecord() : FNumber("FNumber"), Field("Field") {}

// Starts from an empty record because Setup refuses one in use. A source without a buffer is
// reported and leaves the copy empty.
TRecord::TRecord(const TRecord& other) : TRecord() { Setup(other); }

TRecord::~TRecord() = default;

// Prepares field_count empty slots, which AddField must then fill in record order. With a size,
// the buffer is made here and the fields must fill it exactly; with size 0 it is made by AddField
// at the last field, once the lengths are known. A record in use is reported and left as it is
// until Close.
void TRecord::Setup(int field_count, unsigned size, int header) {
    if (fields_set_up > 0 || NumFields() > 0 || buffer) {
        TString msg("Record is already being used\n   #fields=");
        msg << NumFields() << " pBuffer=" << (buffer ? "OK" : "null");
        debug_msg(msg.Str_ptr(), 1);
        return;
    }
    Field.Stretch(field_count, 1);
    // Slots that an earlier layout used keep their old contents until cleared.
    for (int i = 1; i <= NumFields(); ++i)
        Field[i].Clear();
    record_size = size;
    header_width = header;
    if (size != 0) {
        buffer = std::make_unique<uint8_t[]>(size);
        std::memset(buffer.get(), 0, size);
    }
    // The first field's cells start right behind the record-number header.
    setup_offset = static_cast<unsigned>(header);
    fields_set_up = 0;
    current = 0;
}

// Duplicates the layout, the record bytes and the current number into an empty record. The old
// copy, the changed flags and FNumber are not taken over.
void TRecord::Setup(const TRecord& other) {
    if (NumFields() > 0 || buffer) {
        TString msg("Record is already being used\n   #fields=");
        msg << NumFields() << " pBuffer=" << (buffer ? "OK" : "null");
        debug_msg(msg.Str_ptr(), 1);
        return;
    }
    if (!other.buffer) {
        debug_msg(u"pBuffer=null in TRecord::Setup()", 1);
        return;
    }
    record_size = other.record_size;
    header_width = other.header_width;
    current = other.current;
    buffer = std::make_unique<uint8_t[]>(record_size);
    std::memcpy(buffer.get(), other.buffer.get(), record_size);
    const int count = other.Field.Num_ele();
    Field.Stretch(count, 1);
    auto& theirs = const_cast<TListN<TPhfField>&>(other.Field);
    for (int i = 1; i <= count; ++i) {
        TPhfField& mine = Field[i];
        const TPhfField& src = theirs[i];
        mine.Clear();
        uint8_t scratch = 0;
        // Field pointers must lead into this record's own buffer, so each keeps only its distance
        // from the start: a field at byte 4 there is at byte 4 here. A field without data is set
        // up on a scratch byte, and its pointer is made null again before that byte goes out of
        // scope.
        uint8_t* at = src.data ? buffer.get() + (src.data - other.buffer.get()) : &scratch;
        mine.Setup(src, at);
        if (!src.data)
            mine.data = nullptr;
        mine.linked_control = src.linked_control;
    }
    fields_set_up = other.fields_set_up;
    setup_offset = other.setup_offset;
}

// An empty record takes over the whole layout; one already set up keeps its own and receives only
// bytes. In that case just the field counts are compared, not names or types, and the shorter
// record size limits the copy. The header bytes come along, while current stays as it was.
TRecord& TRecord::operator=(const TRecord& other) {
    if (&other == this)
        return *this;
    if (!buffer && NumFields() == 0) {
        Setup(other);
        return *this;
    }
    if (NumFields() != other.NumFields()) {
        TString msg("# fields don't match when copying records\n   ");
        msg << other.NumFields() << " to " << NumFields();
        debug_msg(msg.Str_ptr(), 1);
        return *this;
    }
    if (buffer && other.buffer)
        std::memcpy(buffer.get(), other.buffer.get(),
                    record_size < other.record_size ? record_size : other.record_size);
    return *this;
}

// Fills the next free slot, so the order of calls fixes where each field lies in the record. A
// name already in use is refused before a slot is taken.
bool TRecord::AddField(const char* field_name, char type_letter, int element_count, uint8_t size) {
    if (!buffer && NumFields() == 0) {
        debug_msg(u"TRecord not setup in AddField()", 1);
        return false;
    }
    for (int i = 1; i <= fields_set_up && i <= NumFields(); ++i) {
        if (field_name && std::strcmp(Field[i].name, field_name) == 0) {
            TString msg("Field name: ");
            msg << field_name << " is already used";
            info_box(msg.Str_ptr(), nullptr);
            return false;
        }
    }
    // The counter goes back to the slot count on refusal, so it cannot run past the list: with 3
    // slots, a fourth call raises it to 4 and resets it to 3.
    if (++fields_set_up > NumFields()) {
        fields_set_up = NumFields();
        debug_msg(u"Too many fields in file", 1);
        return false;
    }
    TPhfField& f = Field[fields_set_up];
    const int length = TPhfField::entry_length(type_letter, element_count, size);
    // A field whose cells would lie beyond the buffer gets no data at all, so nothing can
    // reach past the record; the size check at the last field refuses the layout.
    const bool fits = buffer && setup_offset + static_cast<unsigned>(length) <= record_size;
    // While the buffer is still to be made, no field fits, so each is set up on the scratch byte
    // and stays without data until the last field is added.
    uint8_t* cursor = fits ? buffer.get() + setup_offset : nullptr;
    uint8_t scratch = 0;
    if (!cursor)
        cursor = &scratch;
    if (!f.Setup(field_name, type_letter, element_count, size, cursor))
        return false;
    if (!fits)
        f.data = nullptr;
    setup_offset += static_cast<unsigned>(length);
    // The last field completes the layout. Without a buffer, the sum of the lengths becomes the
    // record size: a 4-byte header and fields of 10 and 6 bytes give starts at 4 and 14 and a size
    // of 20.
    if (fields_set_up == NumFields()) {
        if (!buffer) {
            record_size = setup_offset;
            buffer = std::make_unique<uint8_t[]>(record_size);
            std::memset(buffer.get(), 0, record_size);
            unsigned at = static_cast<unsigned>(header_width);
            for (int i = 1; i <= NumFields(); ++i) {
                Field[i].data = buffer.get() + at;
                at += static_cast<unsigned>(Field[i].TotalLen());
            }
        } else if (setup_offset != record_size) {
            // Fields that end short of the given size are refused as well as those that pass it.
            debug_msg(u"Invalid record size=%d but should be=%d", static_cast<int>(record_size),
                      static_cast<int>(setup_offset), 1);
            return false;
        }
    }
    return true;
}

// Returns the record to the state Setup accepts. Unlinking and clearing come first because they
// need the fields still in the list.
void TRecord::Close() {
    UnLinkAll();
    for (int i = 1; i <= NumFields(); ++i)
        Field[i].Clear();
    Field.Stretch(0, 1);
    FNumber.Stretch(0, 1);
    buffer.reset();
    old_copy.reset();
    InitVars();
}

void TRecord::UnLinkAll() {
    for (int i = 1; i <= NumFields(); ++i)
        Field[i].UnLink();
}

// Resets numbers and flags only; the buffers and the field list are left to Close.
void TRecord::InitVars() {
    fields_set_up = 0;
    header_width = 0;
    current = 0;
    record_size = 0;
    setup_offset = 0;
    copy_saved = changed = false;
}

void TRecord::Init() {
    for (int i = 1; i <= NumFields(); ++i)
        if (Field[i].data)
            Field[i].Init(1);
}

// Gives the 1-based position of a field, or 0. An unknown name gives 0 silently; an empty name or
// a record without fields is reported too.
int TRecord::FieldNum(const char* field_name) {
    if (!field_name || !field_name[0]) {
        debug_msg(u"No field name given in FieldNum() or LinkVar()", 1);
        return 0;
    }
    if (NumFields() < 1) {
        debug_msg(u"No fields linked to file in FieldNum() or LinkVar()", 1);
        return 0;
    }
    for (int i = NumFields(); i >= 1; --i)
        if (std::strcmp(Field[i].name, field_name) == 0)
            return i;
    return 0;
}

TPhfField* TRecord::named(const char* field_name) {
    if (!field_name || !field_name[0] || NumFields() < 1)
        return nullptr;
    for (int i = NumFields(); i >= 1; --i)
        if (std::strcmp(Field[i].name, field_name) == 0)
            return &Field[i];
    return nullptr;
}

// Takes a field name of up to 12 characters, ending at '[' or '|', from the start of a message and
// moves text past the first '|'. From "IDLE_TIME|Too long" it finds IDLE_TIME and leaves "Too
// long". Without a '|', or with an unknown name, text stays where it was.
TControl* TRecord::FieldId(const char16_t*& text, int* element) {
    if (element)
        *element = 1;
    char id[13] = {};
    int n = 0;
    while (text && n < 12 && text[n] && text[n] != u'[' && text[n] != u'|') {
        id[n] = static_cast<char>(text[n] & 0x7F);
        ++n;
    }
    TPhfField* f = named(id);
    if (!f) {
        debug_msg(u"Field name not found at start of message:\n %s", text ? text : u"", 1);
        return NO_SCREEN_FIELD;
    }
    for (int k = n; text && text[k]; ++k)
        if (text[k] == u'|') {
            text += k + 1;
            break;
        }
    return f->screen_field;
}

// --- record-number header

bool TRecord::IsDeleted() {
    if (!buffer) {
        debug_msg(u"TRecord not setup in IsDeleted()", 1);
        return false;
    }
    // A header of zero bytes marks a deleted record. With a header width of 0 there is nothing to
    // test and the answer is true.
    for (int k = 0; k < header_width; ++k)
        if (buffer[static_cast<size_t>(k)] != 0)
            return false;
    return true;
}

void TRecord::Delete() {
    if (!buffer) {
        debug_msg(u"TRecord not setup in Delete()", 1);
        return;
    }
    // Only the header in memory is cleared; the field cells and current keep their values.
    std::memset(buffer.get(), 0, static_cast<size_t>(header_width));
}

// Moves current without touching the buffer. The result tells whether the buffer already holds
// that record, so false means its contents belong to another number.
bool TRecord::SetRecNum(int32_t n) {
    if (!buffer) {
        debug_msg(u"TRecord not setup in SetRecNum()", 1);
        return false;
    }
    if (n == NEXT_REC)
        ++current;
    else if (n == PREV_REC)
        --current;
    else
        current = n;
    return RecNumBuffer() == current;
}

// Reads the header with its lowest byte first.
int32_t TRecord::RecNumBuffer() const {
    if (!buffer || header_width < 1)
        return 0;
    uint32_t u = 0;
    for (int k = header_width - 1; k >= 0; --k)
        u = (u << 8) | buffer[static_cast<size_t>(k)];
    // A narrow header is sign-extended: the two bytes FE FF read as FFFE and become -2. Four bytes
    // need no extension, and a shift by 32 would be undefined.
    if (header_width < 4 && (buffer[static_cast<size_t>(header_width - 1)] & 0x80))
        u |= ~uint32_t{0} << (8 * header_width);
    return static_cast<int32_t>(u);
}

void TRecord::NewRecNum(int32_t n) {
    if (!buffer) {
        debug_msg(u"TRecord not setup in NewRecNum()", 1);
        return;
    }
    current = n;
    auto u = static_cast<uint32_t>(n);
    // Writes the lowest byte first, as RecNumBuffer reads it: 300 in two bytes is 2C 01. Bits
    // beyond the header width are dropped.
    for (int k = 0; k < header_width; ++k) {
        buffer[static_cast<size_t>(k)] = static_cast<uint8_t>(u & 0xFF);
        u >>= 8;
    }
}

// Stamps the header with n, or with current when n is below 1. A result of 0 means nothing was
// stamped, for want of a number or a buffer.
int32_t TRecord::SaveTo(int32_t n) {
    if (n >= 1)
        current = n;
    if (current == 0)
        return 0;
    if (!buffer) {
        debug_msg(u"TRecord not setup in NewRecNum()", 1);
        return 0;
    }
    NewRecNum(current);
    return current;
}

// --- values by field name

bool TRecord::GetField(TString& text, const char* field_name, const char16_t* format, int element) {
    TPhfField* f = named(field_name);
    if (!f)
        return false;
    f->GetField(text, format, element);
    return true;
}

// Only types B, D and N are read as numbers; for others value is left untouched.
bool TRecord::GetNumericField(double& value, const char* field_name, int element) {
    TPhfField* f = named(field_name);
    if (!f || (f->type != 'B' && f->type != 'D' && f->type != 'N'))
        return false;
    value = f->GetNum(element);
    return true;
}

bool TRecord::GetDate(TLong& date, const char* field_name, int element) {
    TPhfField* f = named(field_name);
    if (!f)
        return false;
    // The installer's build leaves the conversion to the field, whatever its type; the main
    // program accepts type D only.
    if (is_installer_build()) {
        date = f->GetDate(element);
        return true;
    }
    if (f->type != 'D')
        return false;
    if (!f->data) {
        f->ErrMsg("is not setup in GetDate()");
        date = 0;
        return true;
    }
    const auto d = static_cast<int32_t>(f->GetNum(element));
    // A stored value of 0 or below is given out as 15000101, so the caller gets a date in the
    // usual digit form.
    date = d > 0 ? d : 15000101;
    return true;
}

bool TRecord::ChangeField(const char* field_name, int element, const char16_t* text, char how) {
    TPhfField* f = named(field_name);
    if (!f)
        return false;
    const bool ok = f->ChangeField(element, text, how);
    // A refused change leaves the flag as it was, so an earlier change stays noted.
    if (ok)
        changed = true;
    return ok;
}

// Compares fields pairwise by position. The header lies outside the fields, so records with
// different numbers can be equal.
bool TRecord::operator==(TRecord& other) {
    if (NumFields() != other.NumFields())
        return false;
    for (int i = NumFields(); i >= 1; --i)
        if (!(Field[i] == other.Field[i]))
            return false;
    return true;
}
