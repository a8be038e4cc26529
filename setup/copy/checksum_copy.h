#pragma once

// The installer's copy of one package file: in blocks, checked against the manifest's
// checksum, and written so that the destination only ever holds its old content or the
// complete, checked new one.

#include <cstdint>

#include "records/copy/file_copy.h"

// The checksum code handed to copy_file and convert_data.
inline constexpr int COPY_UNCHECKED = 0x10001; // copy without checksum; unchanged
inline constexpr int COPY_MEASURE = 0x10000;   // receives the checksum (0..0xFFFF)
inline constexpr int COPY_DAMAGED = 0x10002;   // set on return when the expected value differs
// Codes 0..0xFFFF: the expected checksum, unchanged when it matches.

// The package checksum: two bytes, both 0xFF at the start; the k-th byte of the file,
// rotated by k mod 8 within its 8 bits, enters the high one rotated left and the low one
// rotated right. The rotation runs on over the whole file.
class TSetupChecksum {
public:
    void add(const unsigned char* bytes, unsigned n);
    int value() const { return high_ * 256 + low_; }

private:
    unsigned high_ = 0xFF;
    unsigned low_ = 0xFF;
    uint64_t count_ = 0;
};

// The checksum of a whole file; false when it cannot be read.
bool file_checksum(const char16_t* path, int& checksum);

// Copies src to dest under the checksum code. The copy keeps the source's times and is the
// user's only: 0700 when the source is executable by its owner, else 0600. Failures are shown
// to the user and leave dest as it was; a copy stopped by `progress` answers true.
[[nodiscard]] bool copy_file(const char16_t* dest, const char16_t* src, int& code, TCopyProgress progress = nullptr);
// Brings the installed record file dest to the layout of the package's src, keeping its
// records: 1 converted or copied, 0 failed, -1 not record files (the caller copies them).
[[nodiscard]] signed char convert_data(const char16_t* dest, const char16_t* src, int& code,
                                       TCopyProgress progress = nullptr);
