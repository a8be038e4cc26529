#pragma once

// The field lists of the main program's three record files, as the installed files carry
// them, and the making of a new record file from such a list.

#include <cstdint>
#include <span>

class TPhysicalFile;
class TString;

struct TFieldSpec {
    const char* name;
    char type;    // 'A' text, 'N' number, 'B' yes/no, 'D' date; lower case: an array
    int elements; // arrays only
    uint8_t size; // text: bytes; numbers: digits * 16 + decimals; dates: 4
};

// The widest text cell the record format can describe (its size is one byte); paths get it.
inline constexpr uint8_t PATH_WIDTH = 255;
// Room for the verifier of the longest master password (20 characters and the salt the
// cipher puts in front).
inline constexpr uint8_t MASTER_PW_WIDTH = 32;
// The verse order: its cursor and one entry per verse.
inline constexpr int VERSE_ORDER_ELEMENTS = 51;

// "Zelvane.phf": VERSION_NUM, then the settings fields in binding order.
std::span<const TFieldSpec> settings_layout();
// "Profile.phf": NAME to SMTP_ENCRYPT.
std::span<const TFieldSpec> profile_layout();
// "History.phf": DATE, TIME, ACTION, PATH, KEY.
std::span<const TFieldSpec> history_layout();

// History slots of each file: enough for the copy the profile keeps when it is saved.
inline constexpr int RECORD_HISTORY_SLOTS = 2;

// Creates the record file `path` with the fields and no record, and leaves it open for
// appending; false (reported by the record store) when it cannot be made.
bool create_record_file(TPhysicalFile& file, TString& path, std::span<const TFieldSpec> fields);
