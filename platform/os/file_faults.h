#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The seam where tests make the file layer fail as a full disk, a file held by another
// process or a refused rename would. The layer asks the installed faults before each open,
// write, flush to disk, rename and remove; without any installed, it asks nothing.
namespace plat::os {

// The moments at which another user who may write into the same folder could swap a name for
// a link, or exchange two names: tests stand in for that user here.
enum class TSwapPoint {
    WorkFolderMade,   // an unpacking's work folder was just made (path: the work folder)
    BeforeFirstEntry, // nothing unpacked into it yet (path: the folder the entries go into)
    BeforeMove,       // all is unpacked, nothing moved into place (path: the target)
    MergeTarget,      // the user agreed to merge into the folder (path: that folder)
    PackBeforeWrite,  // a folder was listed for packing, its files not read yet (path: a file)
};

// How the disk that holds a path answers what not every file system can do: tests stand in
// here for sticks, network and FUSE mounts. The default is a disk that can do everything.
struct TDiskAnswers {
    int folder_flush_errno = 0;   // a folder's flush fails with this errno (EINVAL: it has none)
    bool no_rename_flags = false; // a rename that asks not to replace, or to exchange, is refused (EINVAL)
    bool no_links = false;        // a hard link is refused (EPERM)
    unsigned fixed_mode = 0;      // every entry shows this mode whatever is asked (0777), 0 for none
};

class TFileFaults {
public:
    virtual ~TFileFaults() = default;
    // A code other than 0 makes the open fail with it.
    virtual unsigned before_open(const std::string& /*path*/, std::string_view /*mode*/) { return 0; }
    // How many of n bytes the disk takes; fewer make the write fail as a full disk.
    virtual size_t before_write(const std::string& /*path*/, size_t n) { return n; }
    virtual unsigned before_sync(const std::string& /*path*/) { return 0; }
    virtual unsigned before_rename(const std::string& /*from*/, const std::string& /*to*/) { return 0; }
    virtual unsigned before_remove(const std::string& /*path*/) { return 0; }
    // An errno value other than 0 makes the listing of the folder fail with it part way, as a
    // failing disk does.
    virtual int during_listing(const std::string& /*folder*/) { return 0; }
    // Whatever the test does to the names there; nothing by default.
    virtual void at_swap_point(TSwapPoint /*point*/, const std::string& /*path*/) {}
    // How the disk that holds `path` answers.
    virtual TDiskAnswers disk_answers(const std::string& /*path*/) { return {}; }
};

// How the disk that holds `path` answers, as the faults in force say.
TDiskAnswers disk_answers(const std::string& path);

// Tells the faults in force, if any, that the point has come.
void swap_point(TSwapPoint point, const std::string& path);

// The faults in force, null when none. Installing returns the ones replaced.
TFileFaults* file_faults();
TFileFaults* set_file_faults(TFileFaults* faults);

// The failing file double: each failure is armed once and spent when it strikes. A path part,
// when given, limits a failure to paths that contain it.
class TFailingFiles : public TFileFaults {
public:
    TFailingFiles();
    ~TFailingFiles() override;
    TFailingFiles(const TFailingFiles&) = delete;
    TFailingFiles& operator=(const TFailingFiles&) = delete;

    // The next `count` opens fail with `code` (32: in use by another process).
    void fail_next_open(unsigned code, int count = 1, std::string path_part = {});
    // From now on the disk takes `bytes` more bytes, then reports itself full.
    void disk_full_after(size_t bytes, std::string path_part = {});
    void fail_next_sync(unsigned code = 5, std::string path_part = {});
    // The path part is looked for in the old name.
    void fail_next_rename(unsigned code = 5, std::string path_part = {});
    // The next listing of a folder whose path holds the part fails part way with errno `err`.
    void fail_next_listing(int err, std::string path_part = {});
    // From now on the disk answers as given, for paths that hold the part.
    void answer_as(const TDiskAnswers& disk, std::string path_part = {});

    int opens() const { return opens_; }
    int failed_opens() const { return failed_opens_; }
    size_t bytes_written() const { return written_; }

    unsigned before_open(const std::string& path, std::string_view mode) override;
    size_t before_write(const std::string& path, size_t n) override;
    unsigned before_sync(const std::string& path) override;
    unsigned before_rename(const std::string& from, const std::string& to) override;
    int during_listing(const std::string& folder) override;
    TDiskAnswers disk_answers(const std::string& path) override;

private:
    TFileFaults* previous_ = nullptr;
    unsigned open_code_ = 0;
    int open_count_ = 0;
    std::string open_part_;
    bool disk_limited_ = false;
    size_t disk_room_ = 0;
    std::string disk_part_;
    unsigned sync_code_ = 0;
    std::string sync_part_;
    unsigned rename_code_ = 0;
    std::string rename_part_;
    int listing_errno_ = 0;
    std::string listing_part_;
    TDiskAnswers disk_;
    std::string disk_answers_part_;
    int opens_ = 0;
    int failed_opens_ = 0;
    size_t written_ = 0;
};

} // namespace plat::os
