#pragma once

// Archives that are not simply a file of their own.
//
// TArchiveStore holds an archive being written: in memory up to a cap, so a small archive
// never reaches the disk, and past the cap in a file the caller named (made then, mode 0600,
// never over an existing file, written through the file layer). The file holds the archive
// enciphered under a key that only the store knows (see spill_cipher.h): no byte of the
// archive reaches the disk in the clear. The file goes through the caller's discard function
// when the store ends.
//
// TArchiveWatcher is told of the archive's bytes as they become final, so that they can be
// taken on while the rest of the archive is still being made.
//
// TZipReadSource is an archive that the caller delivers piece by piece from wherever it lies,
// e.g. deciphered from inside another file; the archive class may ask for any offset.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/os/file.h"
#include "platform/zip/spill_cipher.h"
#include "platform/zip/zip_file.h"

namespace plat::zip {

// The bytes of an entry's data are final as they are written: the archive's writer goes back
// only over the record in front of the data, to fill in its sizes. Those records and the
// directory at the end are final once the archive is complete, and are read from the store
// then. A writer that goes back over bytes told final after all is told too, so that what
// was taken of them is taken again from the complete archive.
class TArchiveWatcher {
public:
    virtual ~TArchiveWatcher() = default;
    // n bytes at offset that nothing will write again.
    virtual void Final(uint64_t offset, const unsigned char* data, size_t n) = 0;
    // The bytes from offset on may no longer be as they were told.
    virtual void Rewritten(uint64_t offset) = 0;
};

class TArchiveStore {
public:
    TArchiveStore(uint64_t cap, std::string spill_path, TDiscardFile discard);
    ~TArchiveStore();
    TArchiveStore(const TArchiveStore&) = delete;
    TArchiveStore& operator=(const TArchiveStore&) = delete;

    uint64_t Size() const { return sizE; }
    bool Spilled() const { return filE.is_open(); }
    const std::string& SpillPath() const { return spill_patH; }
    // What the last failed write or read met, with the path concerned.
    const std::string& Error() const { return erroR; }
    // Whether a write of the spill file failed for lack of room on the disk.
    bool OutOfRoom() const { return out_of_rooM; }

    // n bytes at offset; the store grows as needed (a gap reads as zeros).
    bool WriteAt(uint64_t offset, const void* data, size_t n);
    // The archive is expected to grow to about `size` bytes: one that will pass the cap goes
    // to the file at once, before memory it would soon leave is filled. False when that fails.
    bool Expect(uint64_t size) {
        likelY = size;
        return filE.is_open() || size <= caP || Spill();
    }
    // What the archive was last expected to grow to (0 before anything was expected).
    uint64_t Likely() const { return likelY; }
    // Told of the bytes that become final (see TArchiveWatcher), or of none with null.
    void Watch(TArchiveWatcher* watcher) { watcheR = watcher; }
    // The bytes written at the end from now on are an entry's data, until the writer next
    // goes back.
    void DataFollows() {
        in_datA = true;
        told_froM = sizE;
    }
    // n bytes at offset, all within the size.
    bool ReadAt(uint64_t offset, void* to, size_t n);
    // Empties the store; a spill file is discarded.
    void Clear();

private:
    bool Spill();
    bool Put(uint64_t offset, const void* data, size_t n);
    bool Settle(uint64_t offset, size_t n);
    bool Place(uint64_t offset, const void* data, size_t n);

    uint64_t caP;
    std::string spill_patH;
    TDiscardFile discarD;
    std::vector<unsigned char> memorY;
    // Through the file layer: its faults can be injected like those of any other file.
    plat::os::TFile filE;
    TSpillCipher cipheR;
    std::vector<unsigned char> scratcH; // enciphered bytes on their way to the file
    bool out_of_rooM = false;
    uint64_t sizE = 0;
    uint64_t likelY = 0;
    std::string erroR;
    // What of the archive is final (see Settle): every byte below settleD, and every byte
    // from told_froM to the end (an entry's data, told while in_datA).
    TArchiveWatcher* watcheR = nullptr;
    uint64_t settleD = 0;
    uint64_t told_froM = UINT64_MAX;
    bool in_datA = false;
    bool going_bacK = false; // the writer went back over a record, not yet forward again
};

class TArchiveReadAt;

struct TZipReadSource {
    uint64_t size = 0;
    // Fills `to` with the n bytes at offset (offset + n <= size); false when it cannot.
    std::function<bool(uint64_t offset, void* to, size_t n)> read_at;
    // The same bytes for several threads at once, when the caller has such a reader (it
    // outlives the archive); the library's reads still go through read_at.
    const TArchiveReadAt* shared = nullptr;
};

} // namespace plat::zip
