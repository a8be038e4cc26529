#pragma once

// The header of a record file: magic, version, record size, field table, history slot
// count and pointer. Reading takes bytes from any source (the open file, or bytes in
// memory), so the same checks guard every header; writing gives the bytes of a new file's
// header.

#include <cstdint>
#include <span>
#include <vector>

class TRecord;
class TString;

// Where the header bytes come from.
class TPhfByteSource {
public:
    virtual ~TPhfByteSource() = default;
    virtual bool get_byte(uint8_t& b) = 0;
    // Offset of the next byte.
    virtual int position() = 0;
};

// Bytes held in memory.
class TPhfSpanSource : public TPhfByteSource {
public:
    explicit TPhfSpanSource(std::span<const uint8_t> bytes) : bytes_(bytes) {}
    bool get_byte(uint8_t& b) override;
    int position() override { return static_cast<int>(at_); }

private:
    std::span<const uint8_t> bytes_;
    size_t at_ = 0;
};

// What the header says beside the layout.
struct TPhfHeader {
    uint8_t version = 0;
    uint8_t slots = 0;
    uint8_t pointer = 0;
    int header_end = 0;
    int first_record = 0;
    int header_width = 3;
};

// Reads and checks a header from the source (at its start) into an empty layout. Reports
// name the file and are made only when `show` is set; the layout's own checks report
// through the field and record reports. False for every refusal.
bool read_phf_header(TPhfByteSource& source, const TString& file_name, bool show, TRecord& layout, TPhfHeader& header);

// The header of a new file of that layout and history slot count (format version 4,
// history pointer 0). False when the layout cannot be written: no fields or more than 255,
// a record larger than 65,535 bytes, or a record laid out behind the oldest format's 2-byte
// record header.
bool encode_phf_header(TRecord& layout, int slots, std::vector<uint8_t>& out);

// The header reader on arbitrary bytes, silent; the whole of a fuzz target's work.
bool phf_fuzz(std::span<const uint8_t> bytes);
