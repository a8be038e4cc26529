#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/os/file.h"
#include "platform/os/folder_handle.h"
#include "platform/os/last_error.h"

// Writing a file as a whole: the content goes to a temporary file in the destination's
// folder, is flushed to the disk and only then renamed over the destination. Until commit
// succeeds the destination keeps its old content; a failure or an abandoned object leaves
// no temporary file behind. This and replace_file are the only places in the layer that
// replace a file.
namespace plat::os {

class TAtomicFile {
public:
    TAtomicFile() = default;
    ~TAtomicFile(); // abandons an uncommitted file
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;

    // mode 0 takes the old file's permissions, or the layer's rule for new files.
    TOsResult begin(const std::string& destination, unsigned mode = 0);
    TOsResult write(const void* data, size_t n);
    TOsResult write(std::string_view text) { return write(text.data(), text.size()); }
    TOsResult commit();
    void abandon();

    const std::string& temporary_path() const { return temp_; }
    // The last commit wrote the whole file but could not put it in the destination's place.
    bool rename_refused() const { return rename_refused_; }
    // The last commit put the new content in the destination's place, but the disk did not
    // confirm the folder's entry: the save may not survive a power cut, and commit failed.
    bool not_flushed() const { return not_flushed_; }

private:
    TFile file_;
    TFolderHandle folder_; // the destination's folder, held from begin to the flush after the rename
    std::string destination_;
    std::string dest_name_;
    std::string temp_;
    std::string temp_name_;
    TOsResult failure_;
    bool rename_refused_ = false;
    bool not_flushed_ = false;
    // The temporary file as made (device, inode): only that file is renamed or removed.
    uint64_t made_device_ = 0;
    uint64_t made_inode_ = 0;
    bool temporary_is_made() const;
};

TOsResult atomic_write(const std::string& destination, std::string_view content, unsigned mode = 0);

// Moves a finished file over another in the same folder in one step: at every moment the
// destination is either the old file or the new one. Over a symbolic link the file it points
// to is replaced, and that file must lie in the folder of `from`. A read-only destination is
// refused; a missing one is simply the new file's name. The folder is flushed after the move:
// when the disk does not confirm it, the call fails and `in_place` (when given) tells that the
// new file has the destination's name all the same.
TOsResult replace_file(const std::string& from, const std::string& destination, bool* in_place = nullptr);

} // namespace plat::os
