// Reading and writing the header of a record file.

#include "records/phf_header.h"

#include <cstring>

#include "foundation/diag/debug_msg.h"
#include "foundation/text/tstring.h"
#include "records/record.h"

namespace {

void report(bool show, const char16_t* format, const TString& name) {
    if (show)
        debug_msg(format, name.Str_ptr() ? name.Str_ptr() : u"", 1);
}

// One byte of a refused magic as the report shows it.
void append_id_byte(TString& msg, uint8_t b) {
    const uint8_t low = b & 0x7F;
    if (b >= 32 && b <= 122) {
        msg << static_cast<char16_t>(b);
    } else if (low >= 32 && low <= 122) {
        msg << " [" << static_cast<char16_t>(low) << "] ";
    } else {
        msg << " <" << static_cast<int>(b) << "> ";
    }
}

bool get_uint16(TPhfByteSource& source, unsigned& v) {
    uint8_t lo = 0;
    uint8_t hi = 0;
    if (!source.get_byte(lo) || !source.get_byte(hi))
        return false;
    v = static_cast<unsigned>(lo) | (static_cast<unsigned>(hi) << 8);
    return true;
}

// The magic: "QJX" and a NUL, or the single letter 'P' of the oldest files.
bool read_magic(TPhfByteSource& source, const TString& file_name, bool show) {
    uint8_t id[4] = {0, 0, 0, 0};
    if (!source.get_byte(id[0])) {
        report(show, u"File: %s has no data\n  It may be damaged", file_name);
        return false;
    }
    if (id[0] == 'P')
        return true;
    int got = 0;
    for (int k = 1; k < 4 && source.get_byte(id[k]); ++k)
        ++got;
    if (got == 0) {
        report(show, u"File: %s has no data\n  It may be damaged", file_name);
        return false;
    }
    if (std::memcmp(id, "QJX", 4) == 0)
        return true;
    if (show) {
        TString msg("File: ");
        msg << file_name << "\nis not a physical file   ID=";
        for (uint8_t b : id)
            append_id_byte(msg, b);
        debug_msg(msg.Str_ptr(), 1);
    }
    return false;
}

// The version: 1 to 4 are read; 0 is a format to convert first, 5 and later are newer than
// this program. Version 1 records begin with two header bytes, later ones with three.
bool read_version(TPhfByteSource& source, const TString& file_name, bool show, TPhfHeader& header) {
    if (!source.get_byte(header.version)) {
        report(show, u"Unknown file format in: %s", file_name);
        return false;
    }
    if (header.version == 0) {
        report(show, u"Convert this old data file (%s) to a new one", file_name);
        return false;
    }
    if (header.version >= 5) {
        report(show, u"Upgrade this old program version to a new one\n  to access this new data file (%s)", file_name);
        return false;
    }
    header.header_width = header.version == 1 ? 2 : 3;
    return true;
}

// Record size and field count: a record holds more than its header bytes and one field at
// least.
bool read_sizes(TPhfByteSource& source, const TString& file_name, bool show, int header_width, unsigned& size,
                uint8_t& count) {
    const bool have_size = get_uint16(source, size);
    const bool have_count = have_size && source.get_byte(count);
    if (!have_size || !have_count || size <= static_cast<unsigned>(header_width) || count == 0) {
        report(show, u"Missing record size or # of fields in: %s", file_name);
        return false;
    }
    return true;
}

// One entry of the field table: the name, the type letter (lower case for an array, which
// brings its element count next) and the field size, added to the layout.
bool read_field(TPhfByteSource& source, const TString& file_name, bool show, int name_width, TRecord& layout) {
    char name[13] = {};
    bool ok = true;
    for (int k = 0; k < name_width && ok; ++k) {
        uint8_t b = 0;
        ok = source.get_byte(b);
        name[k] = static_cast<char>(b);
    }
    uint8_t letter = 0;
    if (!ok || !source.get_byte(letter)) {
        report(show, u"Cannot get field name/type for: %s", file_name);
        return false;
    }
    uint8_t elements = 0;
    if (letter >= 'a' && letter <= 'z') {
        if (!source.get_byte(elements) || elements == 0) {
            report(show, u"Cannot get # of elements for: %s", file_name);
            return false;
        }
    }
    uint8_t field_size = 0;
    if (!source.get_byte(field_size)) {
        report(show, u"Cannot get field size for: %s", file_name);
        return false;
    }
    if (!layout.AddField(name, static_cast<char>(letter), elements, field_size)) {
        if (show) {
            TString msg("Cannot add field: ");
            msg << name;
            debug_msg(msg.Str_ptr(), 1);
        }
        return false;
    }
    return true;
}

// The history area: its slot count and pointer; the records follow it.
bool read_history(TPhfByteSource& source, bool show, unsigned size, TPhfHeader& header) {
    if (!source.get_byte(header.slots) || !source.get_byte(header.pointer)) {
        if (show)
            debug_msg(u"Cannot get history buffer size", 1);
        return false;
    }
    // A pointer past the last slot would send the history writer and the undo walk
    // outside the history area; it is taken as the last slot.
    if (header.pointer > header.slots)
        header.pointer = header.slots;
    header.header_end = source.position();
    header.first_record = header.header_end + header.slots * static_cast<int>(size);
    return true;
}

} // namespace

bool TPhfSpanSource::get_byte(uint8_t& b) {
    if (at_ >= bytes_.size())
        return false;
    b = bytes_[at_++];
    return true;
}

bool read_phf_header(TPhfByteSource& source, const TString& file_name, bool show, TRecord& layout, TPhfHeader& header) {
    if (!read_magic(source, file_name, show) || !read_version(source, file_name, show, header))
        return false;
    const int name_width = header.version <= 2 ? 6 : 12;
    unsigned size = 0;
    uint8_t count = 0;
    if (!read_sizes(source, file_name, show, header.header_width, size, count))
        return false;
    layout.Setup(count, size, header.header_width);
    for (int i = 1; i <= count; ++i)
        if (!read_field(source, file_name, show, name_width, layout))
            return false;
    return read_history(source, show, size, header);
}

bool encode_phf_header(TRecord& layout, int slots, std::vector<uint8_t>& out) {
    const int count = layout.NumFields();
    // The oldest format's records start with a 2-byte header; a format-4 reader places every
    // field behind a 3-byte one, so such a layout would not fit the size written here.
    if (count < 1 || count > 255 || layout.RecordSize() > 65535 || slots < 0 || slots > 255 ||
        layout.HeaderWidth() != 3)
        return false;
    out.clear();
    const unsigned size = layout.RecordSize();
    out.insert(out.end(), {'Q', 'J', 'X', 0, 4, static_cast<uint8_t>(size & 0xFF), static_cast<uint8_t>(size >> 8),
                           static_cast<uint8_t>(count)});
    for (int i = 1; i <= count; ++i) {
        const TPhfField& f = layout.field(i);
        size_t n = std::strlen(f.name);
        for (size_t k = 0; k < 12; ++k)
            out.push_back(k < n ? static_cast<uint8_t>(f.name[k]) : static_cast<uint8_t>(' '));
        if (f.elements > 1) {
            out.push_back(static_cast<uint8_t>(f.type - 'A' + 'a'));
            out.push_back(static_cast<uint8_t>(f.elements));
        } else {
            out.push_back(static_cast<uint8_t>(f.type));
        }
        const bool number = f.type == 'N' || f.type == 'B';
        out.push_back(static_cast<uint8_t>(number ? f.digits * 16 + f.decimals : f.width));
    }
    out.push_back(static_cast<uint8_t>(slots));
    out.push_back(0);
    return true;
}

bool phf_fuzz(std::span<const uint8_t> bytes) {
    TPhfSpanSource source(bytes);
    TRecord layout;
    TPhfHeader header;
    TString name("fuzz.phf");
    if (!read_phf_header(source, name, false, layout, header))
        return false;
    // A header that passes must give a layout every later step can rely on.
    return layout.Buffer() != nullptr && layout.RecordSize() > static_cast<unsigned>(header.header_width);
}
