#include "platform/zip/zip_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/os/atomic_file.h"
#include "platform/os/folder_handle.h"
#include "platform/os/folder_listing.h"
#include "platform/zip/block_deflate.h"
#include "platform/zip/deflate_ahead.h"
#include "platform/zip/entry_extents.h"
#include "platform/zip/entry_times.h"
#include "platform/zip/listed_file.h"
#include "platform/zip/pack_scan.h"
#include "platform/zip/zip_handle.h"
#include "platform/zip/zip_store.h"

namespace plat::zip {

namespace {

std::string error_text(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

std::string base_name(const std::string& path) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    const size_t slash = p.rfind('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

// Names that are valid UTF-8 are stored as such, with the format's UTF-8 flag. A Linux file
// name may be any bytes; such a name is stored as it is rather than failing the archive, and
// names are read back as stored, so every name comes out exactly as it went in.
constexpr zip_flags_t NAME_ENCODING = ZIP_FL_ENC_GUESS;

// The entry's data comes deflated at the default level; the archive is told so, and copies
// it. Inflating does not depend on the level, so archives made at any level unpack alike.
constexpr zip_uint32_t DEFLATE_LEVEL = 6;

// The 22 bytes of an archive without entries, which the library underneath would not write.
constexpr char EMPTY_ARCHIVE[22] = {'P', 'K', 5, 6};

TZipResult write_empty_archive(const std::string& archive) {
    const std::string_view bytes(EMPTY_ARCHIVE, sizeof EMPTY_ARCHIVE);
    if (plat::os::TOsResult r = plat::os::atomic_write(archive, bytes); !r)
        return TZipResult::Fail("cannot write the ZIP file " + archive + ": " + r.message);
    return {};
}

TPackedItem packed_item(const std::string& path, const struct stat& st, bool folder) {
    return {path, folder, st.st_dev, st.st_ino, st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

plat::os::TEntryId id_of(const struct stat& st) {
    return {static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)};
}

// What is below the root as it is packed: the root held by its descriptor, shared with every
// file source, which opens its file again from there when the archive is written.
struct TTreeRoot {
    std::shared_ptr<const plat::os::TFolderHandle> folder;
    TPackReport* report = nullptr;
};

// Adds what lies in the folder held open (its path relative to the root in prefix) in name
// order, so that the same folder always gives the same archive. Only folders and regular files
// are taken; report (when given) gets both what was taken and what was not. Each folder is
// opened from the one that holds it, never through a link, and only while it is the entry
// listed; a folder that cannot be listed whole fails the archive.
TZipResult add_tree(TZipFile& zip, const TTreeRoot& root, const plat::os::TFolderHandle& folder,
                    const std::string& prefix) {
    std::vector<std::string> names;
    if (plat::os::TOsResult r = plat::os::list_names_at(folder.fd(), folder.path(), names); !r)
        return TZipResult::Fail("cannot read the folder " + folder.path() + ": " + r.message);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string path = folder.shown(name);
        struct stat st;
        if (::fstatat(folder.fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            return TZipResult::Fail("cannot read " + path + ": " + std::strerror(errno));
        if (TLeftOutKind kind; left_out_kind(st.st_mode, name, kind)) {
            if (root.report)
                root.report->left_out.push_back({prefix + name, kind});
            continue;
        }
        if (root.report)
            root.report->packed.push_back(packed_item(prefix + name, st, S_ISDIR(st.st_mode)));
        if (!S_ISDIR(st.st_mode)) {
            if (TZipResult r =
                    zip.AddListed({root.folder, prefix + name, path, id_of(st), static_cast<uint64_t>(st.st_size)},
                                  prefix + name, st.st_mtime, st.st_mode);
                !r)
                return r;
            continue;
        }
        if (TZipResult r = zip.AddFolderEntry(path, prefix + name, st.st_mtime, st.st_mode); !r)
            return r;
        plat::os::TFolderHandle sub;
        if (plat::os::TOsResult r = sub.open_in(folder.fd(), name, path); !r)
            return TZipResult::Fail("cannot read the folder " + path + ": " + r.message);
        if (sub.id() != id_of(st))
            return TZipResult::Fail("cannot read the folder " + path + ": it changed while it was packed");
        if (TZipResult r = add_tree(zip, root, sub, prefix + name + "/"); !r)
            return r;
    }
    return {};
}

// Packs everything below the folder at path into the open archive: the folder itself is the
// caller's choice (the way to it may go through links the user made), but not a link itself.
TZipResult add_folder_contents(TZipFile& zip, const std::string& folder, TPackReport* report, time_t& mtime) {
    auto held = std::make_shared<plat::os::TFolderHandle>();
    struct stat st;
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || !held->open(folder) || held->id() != id_of(st))
        return TZipResult::Fail("not a folder: " + folder);
    mtime = st.st_mtime;
    if (report)
        *report = {};
    return add_tree(zip, {held, report}, *held, "");
}

} // namespace

TZipFile::TZipFile() = default;

TZipFile::~TZipFile() {
    if (handlE)
        zip_discard(handlE->archive);
}

void TZipFile::Abandon() {
    if (handlE)
        zip_discard(handlE->archive);
    handlE.reset();
    entrieS.clear();
    segmenteD.clear();
    aheaD.reset();
}

TZipResult TZipFile::Discard(TZipResult why) {
    Abandon();
    return why;
}

TZipResult TZipFile::Open(const std::string& archive, TMode mode) {
    if (handlE)
        return TZipResult::Fail("an archive is already open: " + archivE);
    int code = 0;
    const int flags = mode == TMode::Write ? ZIP_CREATE | ZIP_TRUNCATE : ZIP_RDONLY | ZIP_CHECKCONS;
    zip_t* za = zip_open(archive.c_str(), flags, &code);
    if (!za)
        return TZipResult::Fail("cannot open the ZIP file " + archive + ": " + error_text(code));
    return Started(za, mode, archive);
}

TZipResult TZipFile::Started(zip_t* za, TMode mode, const std::string& label) {
    handlE = std::make_unique<TZipHandle>();
    handlE->archive = za;
    modE = mode;
    archivE = label;
    storE = nullptr;
    read_sourcE.reset();
    placeS.clear();
    places_reaD = false;
    addeD = 0;
    keep_modeS = false;
    entrieS.clear();
    segmenteD.clear();
    source_faileD = std::make_shared<std::string>();
    aheaD = mode == TMode::Write ? std::make_shared<TDeflateAhead>() : nullptr;
    return mode == TMode::Read ? ReadEntries() : TZipResult{};
}

TZipResult TZipFile::OpenSource(zip_source_t* source, int flags, TMode mode, const std::string& label) {
    if (!source)
        return TZipResult::Fail("cannot open the ZIP file " + label);
    zip_error_t error;
    zip_error_init(&error);
    zip_t* za = zip_open_from_source(source, flags, &error);
    if (!za) {
        const std::string why = zip_error_strerror(&error);
        zip_error_fini(&error);
        zip_source_free(source);
        return TZipResult::Fail("cannot open the ZIP file " + label + ": " + why);
    }
    zip_error_fini(&error);
    return Started(za, mode, label);
}

TZipResult TZipFile::Open(TArchiveStore& store, const std::string& label) {
    if (handlE)
        return TZipResult::Fail("an archive is already open: " + archivE);
    store.Clear();
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = make_store_source(store, &error);
    zip_error_fini(&error);
    if (TZipResult r = OpenSource(source, ZIP_CREATE | ZIP_TRUNCATE, TMode::Write, label); !r)
        return r;
    storE = &store;
    return {};
}

TZipResult TZipFile::Open(const TZipReadSource& source, const std::string& label) {
    if (handlE)
        return TZipResult::Fail("an archive is already open: " + archivE);
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* src = make_read_source(source, &error);
    zip_error_fini(&error);
    TZipResult r = OpenSource(src, ZIP_RDONLY | ZIP_CHECKCONS, TMode::Read, label);
    if (r)
        read_sourcE = std::make_shared<TZipReadSource>(source);
    return r;
}

TZipResult TZipFile::Add(const std::string& file, const std::string& entry_name) {
    if (!handlE || modE != TMode::Write)
        return TZipResult::Fail("no archive is open for writing");
    struct stat st;
    if (lstat(file.c_str(), &st) != 0)
        return TZipResult::Fail("cannot read " + file + ": " + std::strerror(errno));
    if (!S_ISREG(st.st_mode))
        return TZipResult::Fail("not a regular file: " + file);
    return AddListed({nullptr, file, file, id_of(st), static_cast<uint64_t>(st.st_size)},
                     entry_name.empty() ? base_name(file) : entry_name, st.st_mtime, st.st_mode);
}

TZipResult TZipFile::AddListed(const TListedFile& file, const std::string& name, time_t mtime, unsigned mode) {
    if (!handlE || modE != TMode::Write)
        return TZipResult::Fail("no archive is open for writing");
    // The file is opened only when the archive is written: the source then refuses a link or
    // anything but the very file of the size seen here, instead of packing something else.
    // In an archive of our own, a file of several segments is told where they begin.
    const uint64_t segments = segments_of(file.size);
    const std::vector<unsigned char> field = storE ? segments_field(segments, {}) : std::vector<unsigned char>();
    auto starts = field.empty() ? nullptr : std::make_shared<std::vector<uint64_t>>();
    const bool small = aheaD && file.size <= DEFLATE_BLOCK_BYTES;
    const size_t ahead_index = small ? aheaD->Add(file) : 0;
    zip_source_t* zs = block_deflate_source(handlE->archive, file, mtime, source_faileD, starts, storE,
                                            small ? aheaD : nullptr, ahead_index);
    if (!zs)
        return TZipResult::Fail("cannot add " + file.shown + ": " + zip_strerror(handlE->archive));
    const zip_int64_t index = zip_file_add(handlE->archive, name.c_str(), zs, NAME_ENCODING);
    if (index < 0) {
        zip_source_free(zs);
        return TZipResult::Fail("cannot add " + file.shown + ": " + zip_strerror(handlE->archive));
    }
    const auto i = static_cast<zip_uint64_t>(index);
    if (zip_set_file_compression(handlE->archive, i, ZIP_CM_DEFLATE, DEFLATE_LEVEL) != 0 ||
        zip_file_set_mtime(handlE->archive, i, mtime, 0) != 0 || !store_entry_time(handlE->archive, i, mtime) ||
        !StoreMode(i, S_IFREG, mode))
        return TZipResult::Fail("cannot add " + file.shown + ": " + zip_strerror(handlE->archive));
    if (starts) {
        if (zip_file_extra_field_set(handlE->archive, i, SEGMENTS_FIELD_ID, ZIP_EXTRA_FIELD_NEW, field.data(),
                                     static_cast<zip_uint16_t>(field.size()), ZIP_FL_CENTRAL) != 0)
            return TZipResult::Fail("cannot add " + file.shown + ": " + zip_strerror(handlE->archive));
        segmenteD.push_back({name, segments, starts});
    }
    ++addeD;
    return {};
}

TZipResult TZipFile::AddFolder(const std::string& folder, const std::string& entry_name) {
    struct stat st;
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return TZipResult::Fail("not a folder: " + folder);
    return AddFolderEntry(folder, entry_name, st.st_mtime, st.st_mode);
}

TZipResult TZipFile::AddFolderEntry(const std::string& shown, const std::string& entry_name, time_t mtime,
                                    unsigned mode) {
    if (!handlE || modE != TMode::Write)
        return TZipResult::Fail("no archive is open for writing");
    std::string name = entry_name;
    if (name.empty() || name.back() != '/')
        name += '/';
    const zip_int64_t index = zip_dir_add(handlE->archive, name.c_str(), NAME_ENCODING);
    if (index < 0 || zip_file_set_mtime(handlE->archive, static_cast<zip_uint64_t>(index), mtime, 0) != 0 ||
        !store_entry_time(handlE->archive, static_cast<zip_uint64_t>(index), mtime) ||
        !StoreMode(static_cast<zip_uint64_t>(index), S_IFDIR, mode))
        return TZipResult::Fail("cannot add the folder " + shown + ": " + zip_strerror(handlE->archive));
    ++addeD;
    return {};
}

// The folder the archive is made of comes back with its own time: it goes with the first
// entry, as there is none of the folder itself. An empty archive has nowhere to keep it.
TZipResult TZipFile::KeepFolderTime(time_t mtime) {
    if (addeD == 0 || store_folder_time(handlE->archive, 0, mtime))
        return {};
    return TZipResult::Fail("cannot add the time of the folder " + archivE + ": " + zip_strerror(handlE->archive));
}

// The archive's own marks are the library's: made on Unix, and what it stores by default.
// With KeepModes the entry's type and permission bits go into its external attributes too.
TZipResult TZipFile::StoreMode(uint64_t index, unsigned type, unsigned mode) {
    if (!keep_modeS)
        return {};
    const zip_uint32_t attributes = static_cast<zip_uint32_t>(type | (mode & 07777)) << 16;
    if (zip_file_set_external_attributes(handlE->archive, index, 0, ZIP_OPSYS_UNIX, attributes) != 0)
        return TZipResult::Fail(zip_strerror(handlE->archive));
    return {};
}

TZipResult TZipFile::Close() {
    if (!handlE)
        return TZipResult::Fail("no archive is open");
    if (modE == TMode::Read)
        return Discard({});
    if (addeD == 0) {
        Abandon();
        if (storE) {
            storE->Clear();
            if (!storE->WriteAt(0, EMPTY_ARCHIVE, sizeof EMPTY_ARCHIVE))
                return TZipResult::Fail("cannot write the ZIP file " + archivE + ": " + storE->Error());
            return {};
        }
        return write_empty_archive(archivE);
    }
    if (zip_close(handlE->archive) != 0) {
        std::string why = source_faileD->empty() ? std::string(zip_strerror(handlE->archive)) : *source_faileD;
        if (storE && !storE->Error().empty() && source_faileD->empty())
            why = storE->Error();
        return Discard(TZipResult::Fail("cannot write the ZIP file " + archivE + ": " + why));
    }
    handlE.reset();
    aheaD.reset();
    for (const TSegmentsOf& s : segmenteD)
        if (!write_segment_starts(*storE, s.name, segments_field(s.segments, *s.starts)))
            return TZipResult::Fail(
                "cannot write the ZIP file " + archivE + ": " +
                (storE->Error().empty() ? "its record of " + s.name + " is missing" : storE->Error()));
    segmenteD.clear();
    return {};
}

TZipResult TZipFile::ReadEntries() {
    const zip_int64_t count = zip_get_num_entries(handlE->archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        zip_stat_t st;
        if (zip_stat_index(handlE->archive, index, ZIP_FL_ENC_RAW, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            return Discard(TZipResult::Fail("damaged entry " + std::to_string(i) + " in " + archivE));
        TZipEntry entry;
        entry.name = st.name;
        entry.size = st.valid & ZIP_STAT_SIZE ? st.size : 0;
        entry.mtime =
            stored_entry_time(handlE->archive, index, st.valid & ZIP_STAT_MTIME ? st.mtime : 0, entry.mtime_step);
        entry.method = st.valid & ZIP_STAT_COMP_METHOD ? st.comp_method : 0;
        entry.crc_known = st.valid & ZIP_STAT_CRC;
        entry.crc = entry.crc_known ? st.crc : 0;
        entry.is_encrypted = (st.valid & ZIP_STAT_ENCRYPTION_METHOD) && st.encryption_method != ZIP_EM_NONE;
        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        const bool attributes_known =
            zip_file_get_external_attributes(handlE->archive, index, 0, &opsys, &attributes) == 0;
        entry.made_on_unix = attributes_known && opsys == ZIP_OPSYS_UNIX;
        entry.is_folder =
            !entry.name.empty() && (entry.name.back() == '/' || (!entry.made_on_unix && entry.name.back() == '\\'));
        if (attributes_known) {
            if (opsys == ZIP_OPSYS_UNIX && (attributes >> 16) != 0) {
                const mode_t mode = attributes >> 16;
                entry.mode = mode & 07777;
                entry.is_link = S_ISLNK(mode);
                entry.is_folder = entry.is_folder || S_ISDIR(mode);
                // Many makers store only the permission bits; no type bits means a plain entry.
                entry.is_special = (mode & S_IFMT) != 0 && !S_ISLNK(mode) && !S_ISDIR(mode) && !S_ISREG(mode);
            } else if (opsys == ZIP_OPSYS_DOS && (attributes & 0x10) != 0) {
                entry.is_folder = true;
            }
        }
        entrieS.push_back(std::move(entry));
    }
    return {};
}

TZipResult TZipFile::ZipDirectoryContents(TArchiveStore& store, const std::string& folder, TPackReport* report) {
    TZipFile zip;
    if (TZipResult r = zip.Open(store, folder); !r)
        return r;
    zip.KeepModes();
    time_t mtime = 0;
    if (TZipResult r = add_folder_contents(zip, folder, report, mtime); !r)
        return r;
    if (TZipResult r = zip.KeepFolderTime(mtime); !r)
        return r;
    return zip.Close();
}

TZipResult TZipFile::ZipDirectoryContents(const std::string& archive, const std::string& folder, TPackReport* report) {
    struct stat st;
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return TZipResult::Fail("not a folder: " + folder);
    TZipFile zip;
    if (TZipResult r = zip.Open(archive, TMode::Write); !r)
        return r;
    zip.KeepModes();
    time_t mtime = 0;
    if (TZipResult r = add_folder_contents(zip, folder, report, mtime); !r)
        return r; // the destructor abandons the archive; an old file of that name stays
    if (TZipResult r = zip.KeepFolderTime(mtime); !r)
        return r;
    return zip.Close();
}

} // namespace plat::zip
