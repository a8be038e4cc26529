// Unpacking an archive of any bytes: a damaged one is refused with a message, an intact one
// comes out whole, and nothing is ever written outside the destination. Invariant: after any
// run nothing exists outside the destination that was not there before (two folder levels up
// and the scratch folder), and an archive that unpacks packs again into the same file names
// with the same sizes and contents (checksums), and at least the same folders.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "platform/zip/entry_names.h"
#include "platform/zip/zip_file.h"
#include "platform/zip/zip_store.h"

namespace fs = std::filesystem;

namespace {

struct TListing {
    std::map<std::string, const plat::zip::TZipEntry*> files;
    std::set<std::string> folders;
};

bool same_content(const plat::zip::TZipEntry& a, const plat::zip::TZipEntry& b) {
    return a.size == b.size && (!a.crc_known || !b.crc_known || a.crc == b.crc);
}

// The entries by the names they unpack under, as the extractor splits them.
TListing listing_of(const std::vector<plat::zip::TZipEntry>& entries) {
    TListing out;
    for (const plat::zip::TZipEntry& entry : entries) {
        std::vector<std::string> parts;
        std::string why;
        FUZZ_CHECK(plat::zip::confined_parts(entry.name, parts, why, !entry.made_on_unix));
        const std::string name = plat::zip::join_parts(parts, parts.size());
        if (entry.is_folder)
            out.folders.insert(name);
        else
            out.files[name] = &entry;
    }
    return out;
}

// The names directly in the folder the target's own folder lies in.
std::set<std::string> scratch_names() {
    std::set<std::string> names;
    std::error_code ec;
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(fuzz_folder()).parent_path(), ec))
        names.insert(entry.path().filename().string());
    return names;
}

// What a run may leave beside the destination: the folders it lies in and the report log.
void check_nothing_outside(const std::string& dest) {
    static const std::set<std::string> scratch_before = scratch_names();
    FUZZ_CHECK(scratch_names() == scratch_before);
    const std::string inside = fs::path(dest).lexically_relative(fuzz_folder()).string();
    for (const std::string& path : tree_of(fuzz_folder()))
        FUZZ_CHECK(path == "Debug.txt" || path == "outer" || path == inside || path.starts_with(inside + "/"));
}

// Entries may be unpacked with no permission for their owner; the repack has to read them.
void open_up(const std::string& folder) {
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (!it->is_symlink())
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
}

void check_repacks(const std::string& dest, const std::vector<plat::zip::TZipEntry>& entries) {
    const std::string again = fuzz_folder() + "/again.zip";
    open_up(dest);
    FUZZ_CHECK(plat::zip::TZipFile::ZipDirectoryContents(again, dest).ok);
    plat::zip::TZipFile repacked;
    FUZZ_CHECK(repacked.Open(again, plat::zip::TZipFile::TMode::Read).ok);
    const TListing before = listing_of(entries), after = listing_of(repacked.Entries());
    FUZZ_CHECK(before.files.size() == after.files.size());
    for (const auto& [name, entry] : before.files)
        FUZZ_CHECK(after.files.count(name) == 1 && same_content(*entry, *after.files.at(name)));
    for (const std::string& folder : before.folders)
        FUZZ_CHECK(after.folders.count(folder) == 1);
    (void)repacked.Close();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    clear_fuzz_folder();
    const std::string dest = fuzz_folder() + "/outer/dest";
    fs::create_directories(dest);
    check_nothing_outside(dest);
    plat::zip::TZipReadSource source;
    source.size = size;
    source.read_at = [data](uint64_t offset, void* to, size_t n) {
        std::memcpy(to, data + offset, n);
        return true;
    };
    plat::zip::TZipFile zip;
    if (!zip.Open(source, "fuzz.zip"))
        return 0;
    const bool unpacked = zip.ExtractAll(dest).ok;
    check_nothing_outside(dest);
    if (unpacked)
        check_repacks(dest, zip.Entries());
    return 0;
}
