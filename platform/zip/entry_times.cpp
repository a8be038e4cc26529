#include "platform/zip/entry_times.h"

#include <array>
#include <cstdint>
#include <limits>

namespace plat::zip {

namespace {

// The extended field begins with a byte of flags (1: a modification time follows) and holds
// the time as seconds since 1970 in 32 signed bits, least significant byte first.
constexpr unsigned char HAS_MTIME = 0x01;
constexpr size_t TIME_FIELD_SIZE = 5;

bool fits(time_t t) { return t >= std::numeric_limits<int32_t>::min() && t <= std::numeric_limits<int32_t>::max(); }

std::array<unsigned char, TIME_FIELD_SIZE> time_field(time_t t) {
    const auto v = static_cast<uint32_t>(static_cast<int32_t>(t));
    return {HAS_MTIME, static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
            static_cast<unsigned char>(v >> 16), static_cast<unsigned char>(v >> 24)};
}

std::optional<time_t> read_time(const zip_uint8_t* data, zip_uint16_t length, bool flagged) {
    const size_t at = flagged ? 1 : 0;
    if (!data || length < at + 4 || (flagged && !(data[0] & HAS_MTIME)))
        return std::nullopt;
    const uint32_t v =
        uint32_t{data[at]} | uint32_t{data[at + 1]} << 8 | uint32_t{data[at + 2]} << 16 | uint32_t{data[at + 3]} << 24;
    return static_cast<time_t>(static_cast<int32_t>(v));
}

} // namespace

bool store_entry_time(zip_t* archive, zip_uint64_t index, time_t mtime) {
    if (!fits(mtime))
        return true;
    const auto field = time_field(mtime);
    return zip_file_extra_field_set(archive, index, EXTENDED_TIME_FIELD_ID, ZIP_EXTRA_FIELD_NEW, field.data(),
                                    field.size(), ZIP_FL_LOCAL | ZIP_FL_CENTRAL) == 0;
}

time_t stored_entry_time(zip_t* archive, zip_uint64_t index, time_t fallback, time_t& step) {
    // The central copy is read, as the rest of the entry's record; a maker that put the field
    // only in the local header is read there.
    for (const zip_flags_t where : {ZIP_FL_CENTRAL, ZIP_FL_LOCAL}) {
        zip_uint16_t length = 0;
        const zip_uint8_t* data =
            zip_file_extra_field_get_by_id(archive, index, EXTENDED_TIME_FIELD_ID, 0, &length, where);
        if (const std::optional<time_t> t = read_time(data, length, true)) {
            step = EXTENDED_FIELD_TIME_STEP;
            return *t;
        }
    }
    step = OLD_FIELD_TIME_STEP;
    return fallback;
}

bool store_folder_time(zip_t* archive, zip_uint64_t first_entry, time_t mtime) {
    if (!fits(mtime))
        return true;
    const auto field = time_field(mtime);
    return zip_file_extra_field_set(archive, first_entry, FOLDER_TIME_FIELD_ID, ZIP_EXTRA_FIELD_NEW, field.data() + 1,
                                    field.size() - 1, ZIP_FL_CENTRAL) == 0;
}

std::optional<time_t> stored_folder_time(zip_t* archive) {
    if (zip_get_num_entries(archive, 0) < 1)
        return std::nullopt;
    zip_uint16_t length = 0;
    const zip_uint8_t* data =
        zip_file_extra_field_get_by_id(archive, 0, FOLDER_TIME_FIELD_ID, 0, &length, ZIP_FL_CENTRAL);
    return read_time(data, length, false);
}

} // namespace plat::zip
