#include "platform/zip/entry_extents.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace plat::zip {

namespace {

constexpr uint32_t LOCAL_SIG = 0x04034b50;
constexpr uint32_t CENTRAL_SIG = 0x02014b50;
constexpr uint32_t END_SIG = 0x06054b50;
constexpr uint32_t END64_SIG = 0x06064b50;
constexpr uint32_t LOCATOR64_SIG = 0x07064b50;
constexpr size_t END_SIZE = 22;
constexpr uint64_t LOCAL_SIZE = 30;
constexpr size_t MAX_COMMENT = 0xffff;

uint64_t le(const unsigned char* p, int bytes) {
    uint64_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

struct TExtent {
    uint64_t start = 0; // the local header
    uint64_t end = 0;   // where the entry's data ends at the least
};

struct TDirectory {
    uint64_t entries = 0;
    uint64_t size = 0;
    uint64_t offset = 0;
};

bool read(const TZipReadSource& a, uint64_t at, uint64_t n, std::vector<unsigned char>& out) {
    if (at > a.size || n > a.size - at)
        return false;
    out.resize(static_cast<size_t>(n));
    return n == 0 || a.read_at(at, out.data(), out.size());
}

// The central directory's place, from the end record (and its 64-bit form when the fields
// overflowed).
bool find_directory(const TZipReadSource& a, TDirectory& dir) {
    const uint64_t tail = std::min<uint64_t>(a.size, END_SIZE + MAX_COMMENT);
    std::vector<unsigned char> t;
    if (tail < END_SIZE || !read(a, a.size - tail, tail, t))
        return false;
    for (size_t i = t.size() - END_SIZE + 1; i-- > 0;) {
        const unsigned char* e = t.data() + i;
        // The record whose comment reaches exactly to the end of the archive.
        if (le(e, 4) != END_SIG || i + END_SIZE + le(e + 20, 2) != t.size())
            continue;
        dir = {le(e + 10, 2), le(e + 12, 4), le(e + 16, 4)};
        if (dir.entries != 0xffff && dir.size != 0xffffffff && dir.offset != 0xffffffff)
            return true;
        const uint64_t end_at = a.size - tail + i;
        std::vector<unsigned char> loc, e64;
        if (end_at < 20 || !read(a, end_at - 20, 20, loc) || le(loc.data(), 4) != LOCATOR64_SIG)
            return false;
        if (!read(a, le(loc.data() + 8, 8), 56, e64) || le(e64.data(), 4) != END64_SIG)
            return false;
        dir = {le(e64.data() + 32, 8), le(e64.data() + 40, 8), le(e64.data() + 48, 8)};
        return true;
    }
    return false;
}

// The 64-bit values of the fields that hold all ones, in the order the format keeps them.
void widen(const unsigned char* extra, size_t n, uint64_t& size, uint64_t& packed, uint64_t& offset) {
    for (size_t at = 0; at + 4 <= n;) {
        const uint64_t id = le(extra + at, 2), len = le(extra + at + 2, 2);
        if (at + 4 + len > n)
            return;
        if (id == 0x0001) {
            const unsigned char* f = extra + at + 4;
            size_t used = 0;
            for (uint64_t* field : {&size, &packed, &offset})
                if (*field == 0xffffffff && used + 8 <= len) {
                    *field = le(f + used, 8);
                    used += 8;
                }
            return;
        }
        at += 4 + len;
    }
}

} // namespace

bool entry_places(const TZipReadSource& a, std::vector<TEntryPlace>& places) {
    places.clear();
    TDirectory dir;
    std::vector<unsigned char> cd;
    if (!find_directory(a, dir) || !read(a, dir.offset, dir.size, cd))
        return false;
    size_t at = 0;
    for (uint64_t k = 0; k < dir.entries; ++k) {
        if (at + 46 > cd.size() || le(cd.data() + at, 4) != CENTRAL_SIG)
            return false;
        const unsigned char* c = cd.data() + at;
        uint64_t packed = le(c + 20, 4), size = le(c + 24, 4), offset = le(c + 42, 4);
        const size_t name = le(c + 28, 2), extra = le(c + 30, 2), comment = le(c + 32, 2);
        if (at + 46 + name + extra + comment > cd.size())
            return false;
        widen(c + 46 + name, extra, size, packed, offset);
        places.push_back({offset, packed, std::string(reinterpret_cast<const char*>(c + 46), name)});
        at += 46 + name + extra + comment;
    }
    return true;
}

bool entry_data_at(const TZipReadSource& a, const TEntryPlace& place, uint64_t& data_at) {
    std::vector<unsigned char> local;
    if (!read(a, place.local_at, LOCAL_SIZE + place.name.size(), local) || le(local.data(), 4) != LOCAL_SIG ||
        le(local.data() + 26, 2) != place.name.size() ||
        std::memcmp(local.data() + LOCAL_SIZE, place.name.data(), place.name.size()) != 0)
        return false;
    data_at = place.local_at + LOCAL_SIZE + place.name.size() + le(local.data() + 28, 2);
    return data_at <= a.size && place.packed <= a.size - data_at;
}

TZipResult check_entries_apart(const TZipReadSource& archive, const std::string& label) {
    std::vector<TEntryPlace> places;
    if (!entry_places(archive, places))
        return TZipResult::Fail("damaged archive " + label + ": its directory cannot be read");
    // The local header repeats the name (the library checks that it does) and may carry
    // extra fields of its own, which only move the data further on: the entry reaches at
    // least this far. Reading the local headers here would mean another pass through the
    // whole archive where it is deciphered as it is read.
    std::vector<TExtent> extents;
    extents.reserve(places.size());
    for (const TEntryPlace& p : places)
        extents.push_back({p.local_at, p.local_at + LOCAL_SIZE + p.name.size() + p.packed});
    std::sort(extents.begin(), extents.end(), [](const TExtent& x, const TExtent& y) { return x.start < y.start; });
    for (size_t i = 1; i < extents.size(); ++i)
        if (extents[i].start < extents[i - 1].end)
            return TZipResult::Fail("damaged archive " + label + ": its entries overlap each other");
    return {};
}

} // namespace plat::zip
