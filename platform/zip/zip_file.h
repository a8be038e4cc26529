#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/os/last_error.h"

struct zip_source;
typedef struct zip_source zip_source_t;
struct zip;
typedef struct zip zip_t;

// Standard ZIP archives with deflate, UTF-8 names, folder entries (so that empty folders
// survive), modification times and, for the entries of a packed folder, Unix permission bits.
//
// Packing takes regular files and folders only: links, FIFOs, sockets and devices inside a
// folder are left out and named in the pack report, and a file that changes while it is packed
// fails the archive. Archives are marked as made on Unix, so that '\' in a name is read back as
// the byte it is; in an archive made elsewhere it separates folders, as its maker meant.
// Unpacking a folder gives the owner the permission bits stored for each entry and nobody else
// any; an entry without them gets 0600 (file) or 0700 (folder).
// Extraction never writes outside its destination: an absolute name, a ".." part, a link or a
// special file anywhere in the archive refuses the whole archive before anything is written,
// and everything is unpacked into a private folder first and moved into place only when the
// whole archive came out. An entry whose name the disk refuses (a character it cannot store, a
// name it takes for one already made in the same folder) is left out, and named in the result.
namespace plat::os {
class TFile;
class TFolderHandle;
struct TFolderEntry;
} // namespace plat::os

namespace plat::zip {

struct TPackReport;
struct TListedFile;
struct TNamesake;

// A disk found without room for an unpacking before a byte was written: what the archive's
// content needs, what is free, what must stay free there (all in bytes), and the folder it
// was to go into, as the user knows it.
struct TNoRoom {
    uint64_t needed = 0;
    uint64_t free = 0;
    uint64_t reserve = 0;
    std::string folder;
};

// An entry that an unpacking left out because the disk cannot hold its name: its path in the
// folder unpacked (a folder's ends with '/'; what it holds is left out with it), the errno of
// the create the disk refused and, where the disk took the name for one made before it in the
// same folder (a disk that folds case), that one's path.
struct TUnheldName {
    std::string path;
    int error = 0;
    std::string twin;
};

struct [[nodiscard]] TZipResult {
    bool ok = true;
    std::string message; // what failed, with the path concerned
    // A failure after the result took its own name (the disk did not confirm its folder's
    // entry): the result is the caller's, whole, and is not to be removed.
    bool placed = false;
    // The disk had no room left for what was being written.
    bool out_of_room = false;
    // A merge that failed could not put back all it had replaced: the private folder, which
    // holds it, stays with its journal lines for the next start to settle.
    bool left_for_next_start = false;
    // What was written lies on a disk that keeps no permissions (a FAT, exFAT or NTFS stick):
    // whoever holds the disk can read it.
    bool open_to_all = false;
    // The room that was lacking, when it was measured before the unpacking began.
    std::optional<TNoRoom> no_room;
    // Of a folder unpacked, what the disk could not hold and so was not written; the rest is
    // in place.
    std::vector<TUnheldName> unheld;
    explicit operator bool() const { return ok; }
    // `code`: the system's code for the cause, when one gave it.
    static TZipResult Fail(std::string text, unsigned code = 0) {
        TZipResult r;
        r.ok = false;
        r.message = std::move(text);
        r.out_of_room = code == plat::os::ERROR_DISK_FULL;
        return r;
    }
};

struct TZipEntry {
    std::string name; // the bytes stored: UTF-8, or a name's own bytes; a folder entry ends with '/'
    bool is_folder = false;
    bool is_link = false;    // marked as a symbolic link by the archive's maker
    bool is_special = false; // marked as a FIFO, socket or device
    bool is_encrypted = false;
    uint64_t size = 0;
    time_t mtime = 0;
    time_t mtime_step = 1; // the seconds between two times the archive can hold for the entry
    uint16_t method = 0;   // ZIP compression method number (8 deflate)
    uint32_t crc = 0;      // the checksum of the content, when crc_known
    bool crc_known = false;
    bool made_on_unix = false; // '\' is then part of a name, not a separator
    unsigned mode = 0;         // the permission bits a Unix maker stored (set-id too), 0 when none
};

// Removes one unpacked file that must not stay behind after a failed extraction. The callers
// that unpack plain text pass their secure erase here; by default the file is unlinked. When
// the file still exists afterwards it is unlinked anyway.
using TDiscardFile = std::function<void(const std::string& path)>;
// The same for an unpacked file met in a folder held by its descriptor: it is reached by that
// folder and its name there, never by a path that another user could make lead elsewhere.
using TDiscardEntry = std::function<void(const plat::os::TFolderEntry& entry)>;

struct TZipHandle; // the open archive of the library underneath
class TArchiveStore;
class TDeflateAhead;
struct TZipReadSource;
class TUnpackPlan;
class TUnheldTally;
class TWriteQueue;
struct TEntryPlace;
struct TSharedData;

class TZipFile {
public:
    enum class TMode { Read, Write };

    TZipFile();
    ~TZipFile(); // an archive still open for writing is abandoned: nothing is written
    TZipFile(const TZipFile&) = delete;
    TZipFile& operator=(const TZipFile&) = delete;

    // Write: a new archive that replaces an existing file of that name only when Close
    // succeeds; until then the old file stays as it was. Read: an existing archive.
    TZipResult Open(const std::string& archive, TMode mode);
    // Write: a new archive into the store (emptied first), complete there when Close
    // succeeds. label names the archive in messages.
    TZipResult Open(TArchiveStore& store, const std::string& label);
    // Read: the archive that the source delivers.
    TZipResult Open(const TZipReadSource& source, const std::string& label);
    // Adds a regular file under entry_name (empty: the file's own name), deflated.
    TZipResult Add(const std::string& file, const std::string& entry_name = {});
    // Adds a folder entry ("name/") with the folder's modification time.
    TZipResult AddFolder(const std::string& folder, const std::string& entry_name);
    // The same for a file or folder the caller listed itself (the packing of a folder, by
    // descriptor): its time and mode as listed; the file is read as listed_file.h says.
    TZipResult AddListed(const TListedFile& file, const std::string& entry_name, time_t mtime, unsigned mode);
    TZipResult AddFolderEntry(const std::string& shown, const std::string& entry_name, time_t mtime, unsigned mode);
    // Entries added from now on carry their permission bits (a file packed alone does not:
    // it comes back private whatever it was).
    void KeepModes() { keep_modeS = true; }
    // Write: reads the added files and writes the archive. Read: closes it.
    TZipResult Close();

    bool IsOpen() const { return handlE != nullptr; }
    const std::vector<TZipEntry>& Entries() const { return entrieS; }

    // What ExtractAll does with a name that dest has already.
    enum class TExisting {
        Refuse, // fails the extraction; nothing in dest is replaced
        Merge,  // the archive's entries replace only their namesakes; the rest of dest stays
    };
    // Unpacks every entry below the existing folder dest, held by its descriptor from where the
    // caller checked it: whatever another user does meanwhile to the names on the way, nothing
    // goes anywhere else (see tree_merge.h for the merge). dest gets the time of the folder the
    // archive was made of when the archive keeps it.
    TZipResult ExtractAll(const plat::os::TFolderHandle& dest, const TDiscardEntry& discard = {},
                          TExisting existing = TExisting::Refuse);
    // What a merge into dest would replace there, each namesake with what the user is to know
    // of it (merge_preview.h); nothing is written.
    TZipResult PreviewMerge(const plat::os::TFolderHandle& dest, std::vector<TNamesake>& namesakes);
    // The same into the folder at dest, opened here (a link on the way is the caller's choice).
    TZipResult ExtractAll(const std::string& dest, const TDiscardEntry& discard = {},
                          TExisting existing = TExisting::Refuse);
    // For the archive of a single file: it must hold exactly one entry, a file, which is
    // written as `name` (a new file) in the folder held, whatever the entry is called.
    // work_name tells that it is a work name the caller moves on from: the program's
    // journal then names the file there, so that the next start erases it after a kill.
    TZipResult ExtractSoleFile(const plat::os::TFolderHandle& folder, const std::string& name,
                               const TDiscardEntry& discard = {}, bool work_name = false);
    // The same for the path target, its folder opened here.
    TZipResult ExtractSoleFile(const std::string& target, const TDiscardEntry& discard = {}, bool work_name = false);

    // A new archive (replacing archive as Open does) of everything below folder, with names
    // relative to it. report, when given, gets what was packed and what was left out.
    static TZipResult ZipDirectoryContents(const std::string& archive, const std::string& folder,
                                           TPackReport* report = nullptr);
    static TZipResult ZipDirectoryContents(TArchiveStore& store, const std::string& folder,
                                           TPackReport* report = nullptr);

private:
    TZipResult OpenSource(zip_source_t* source, int flags, TMode mode, const std::string& label);
    // Every open starts from the same clean state, whatever the archive open before left.
    TZipResult Started(zip_t* za, TMode mode, const std::string& label);
    TZipResult ReadEntries();
    // Writes the entry as the new file path, or into `into` when it is given (an open file
    // that the caller names afterwards); durable: flushed to the disk before it returns.
    TZipResult Unpack(uint64_t index, const std::string& path, plat::os::TFile* into = nullptr, bool durable = true);
    // The entry's checked content into out, written while the next piece is read; durable:
    // flushed along the way too. Why it failed, or empty.
    plat::os::TOsResult CopyOut(uint64_t index, plat::os::TFile& out, bool durable);
    // Where the entry's data lies for the threads that inflate its segments to read it
    // themselves; none when they cannot.
    TSharedData SharedData(uint64_t index);
    TZipResult UnpackTree(TUnpackPlan& tree, const plat::os::TFolderHandle& root, TUnheldTally& left);
    TZipResult WriteUnpacked(uint64_t index, plat::os::TFile& out, bool whole, std::vector<unsigned char> packed,
                             TWriteQueue& writes);
    TZipResult CheckApart();
    TZipResult StoreMode(uint64_t index, unsigned type, unsigned mode);
    TZipResult KeepFolderTime(time_t mtime);
    void Abandon();
    TZipResult Discard(TZipResult why);

    std::unique_ptr<TZipHandle> handlE;
    TMode modE = TMode::Read;
    std::string archivE;
    TArchiveStore* storE = nullptr; // where a written archive goes, when not to archivE
    std::vector<TZipEntry> entrieS;
    size_t addeD = 0;
    bool keep_modeS = false;
    std::shared_ptr<std::string> source_faileD;  // what a file source could not read, for Close
    std::shared_ptr<TZipReadSource> read_sourcE; // the caller's archive, when read from one
    // Its entries as its own directory places them, read when first needed.
    std::vector<TEntryPlace> placeS;
    bool places_reaD = false;
    // Entries whose segment starts go into their record once the archive is written.
    struct TSegmentsOf {
        std::string name;
        uint64_t segments;
        std::shared_ptr<std::vector<uint64_t>> starts;
    };
    std::vector<TSegmentsOf> segmenteD;
    // Small files of an archive being written are deflated on every core ahead of it.
    std::shared_ptr<TDeflateAhead> aheaD;
};

} // namespace plat::zip
