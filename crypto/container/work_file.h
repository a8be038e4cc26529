#pragma once

// A file that the container is writing: it has a fresh work name in the folder of its
// target, so it never meets a file of the user, and it becomes the target only when it is
// complete. Abandoned, it is removed; when it holds plain text, through the secure erase.

#include "foundation/files/disk_file.h"
#include "foundation/text/tstring.h"

class TWorkFile {
public:
    explicit TWorkFile(bool plain) : plain_(plain) {}
    ~TWorkFile() { Discard(); }
    TWorkFile(const TWorkFile&) = delete;
    TWorkFile& operator=(const TWorkFile&) = delete;

    // Creates the work file beside `target` (mode 0600) and opens it for writing.
    bool Create(const TString& target, const char* suffix);
    bool Write(const unsigned char* data, unsigned n) { return file_.Put_block(data, n); }
    TDiskFile& File() { return file_; }
    // Closes the file and flushes it to the disk.
    bool Finish();
    // Moves the finished file to target; an existing target (the user agreed) is replaced.
    bool Publish(const TString& target);
    // Closes and removes the work file (erased when it holds plain text).
    void Discard();
    // The work file is someone else's business from now on.
    void Release() { path_ = u""; }
    bool Created() const { return path_.Length() > 0; }
    const TString& Path() const { return path_; }

private:
    bool plain_;
    TString path_;
    TDiskFile file_;
};
