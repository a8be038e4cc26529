#pragma once

#include <zip.h>

#include <ctime>
#include <optional>

// Modification times to the second. The format's own time field keeps only even seconds (and
// nothing before 1980), so each entry also carries the standard extended-timestamp field,
// which other readers use or skip. The packed folder's own time has no entry to go with: it
// rides in a field of our own on the first entry, which other readers skip.
namespace plat::zip {

inline constexpr zip_uint16_t EXTENDED_TIME_FIELD_ID = 0x5455;
inline constexpr zip_uint16_t FOLDER_TIME_FIELD_ID = 0x7466;
// The old field counts seconds in twos; the extended field counts every second.
inline constexpr time_t OLD_FIELD_TIME_STEP = 2;
inline constexpr time_t EXTENDED_FIELD_TIME_STEP = 1;

// Gives entry `index` of an archive being written its time in the extended field, local and
// central. A time the field cannot hold (outside 32 signed bits) is left to the old field alone.
bool store_entry_time(zip_t* archive, zip_uint64_t index, time_t mtime);
// The time the entry's extended field gives, or `fallback` (the old field's) without one;
// `step` is then the seconds between two times the entry can hold (1 with the field, 2 without).
time_t stored_entry_time(zip_t* archive, zip_uint64_t index, time_t fallback, time_t& step);

// The time of the folder the archive was made of, kept with its first entry.
bool store_folder_time(zip_t* archive, zip_uint64_t first_entry, time_t mtime);
std::optional<time_t> stored_folder_time(zip_t* archive);

} // namespace plat::zip
