#pragma once

// A file that the container is writing: it has a fresh work name in the folder of its
// target, so it never meets a file of the user, and it becomes the target only when it is
// complete. It is made exclusively in the folder held open by its descriptor and written
// through the descriptor that made it, never opened again by its name; it takes the target's
// name only while that name is still this very file, so a name swapped meanwhile (for a link
// or another file, in a folder others may write to) is never written, published or erased.
// Abandoned, it is removed; when it holds plain text, through the secure erase, and a copy
// that could not be overwritten is told. Its name is in the work journal while it exists, so
// that the next start erases it when a kill left it.

#include <string>

#include "foundation/files/disk_file.h"
#include "foundation/text/tstring.h"
#include "platform/os/folder_handle.h"

// How a finished file's move to its name ended.
enum class TPlaced {
    Placed,     // under its name, and its folder's entry on the disk
    Refused,    // nothing of the user's changed: the file keeps its work name
    NotFlushed, // under its name, the user's file now; the disk did not confirm the folder's entry
};

class TWorkFile {
public:
    // told: where a plain copy that could not be overwritten is told (null: an "Info:" box).
    explicit TWorkFile(bool plain, TString* told = nullptr) : plain_(plain), told_(told) {}
    ~TWorkFile() { Discard(); }
    TWorkFile(const TWorkFile&) = delete;
    TWorkFile& operator=(const TWorkFile&) = delete;

    // Creates the work file beside `target` (mode 0600) and opens it for writing; unbuffered,
    // every write goes to the descriptor at once.
    bool Create(const TString& target, const char* suffix, bool buffered = true);
    bool Write(const unsigned char* data, unsigned n);
    TDiskFile& File() { return file_; }
    // Flushes the whole file to the disk; it stays open until it is published or dropped.
    bool Finish();
    // Moves the finished file to target; an existing target (the user agreed) is replaced.
    // Refused, with nothing replaced, when the work name is no longer this file, and when the
    // name target is not this file once it got it: the caller then keeps its source. Once the
    // file has its name it is never touched again, whatever fails after.
    TPlaced Publish(const TString& target);
    // Closes and removes the work file (erased when it holds plain text).
    void Discard();
    bool Created() const { return path_.Length() > 0; }
    // Why Create failed, when it knows more than the system's last error.
    const TString& Why() const { return why_; }
    const TString& Path() const { return path_; }
    // Whether the disk had no room left for the file: to make it, or for a write or the
    // flush through Write, File() or Finish.
    bool OutOfRoom() const { return no_rooM || file_.Ran_out_of_room(); }
    // The system's words for why Create or Publish failed ("File name too long", "Permission
    // denied"); for a file that took its name but whose folder the disk did not confirm, the
    // flush's failure, which names the folder. Empty when it gave none.
    const std::string& Failure() const { return failure_; }
    // Whether Publish was refused because the disk cannot hold the target's name.
    bool NameRefused() const { return name_refused_; }

private:
    void OverwriteOrphan();

    bool plain_;
    TString* told_;
    std::string failure_;
    TString path_;
    std::string name_; // in folder_
    TString why_;
    bool no_rooM = false; // when it was made
    bool name_refused_ = false;
    plat::os::TFolderHandle folder_;
    plat::os::TEntryId id_;
    TDiskFile file_;
};

// Moves the complete new file or folder `fresh` to `target`, which the user agreed may be
// replaced: the old one is set aside first (in the work journal, so that the next start puts
// it back when a kill came before the new one arrived) and removed only once the new one is
// in place, and the folder's entries are flushed to the disk before it returns true.
bool replace_target(const TString& fresh, const TString& target);
// The same for two names of the folder held open, telling how it ended; `why` (when given)
// gets the reason: the system's words for a rename refused, the flush's failure (naming the
// folder) for a result not flushed.
TPlaced replace_target_in(const plat::os::TFolderHandle& folder, const std::string& fresh, const std::string& target,
                          std::string* why = nullptr);

// The text for a decrypt refused because the work journal cannot be written.
void journal_failed_text(TString& err, const std::string& why);

// The text for a result that took its name but whose folder's entry the disk did not confirm,
// followed by the disk's reason (when it gave one) on a line of its own.
void not_flushed_text(TString& err, const TString& target, const std::string& reason);

// The text for a file or folder the disk had no room for, naming it and the folder it was for;
// FIGURES, when the sizes are known, follows the folder's line as they are to be shown.
void out_of_room_text(TString& err, const TString& target, const TString& figures = {});

// Asks whether the existing file at path may be over-written ("File Exists:"), with No the
// default: true on yes.
bool agree_to_overwrite(const TString& path);
// Asks whether the file a link of the user's leads to may be over-written, naming both ("File
// Exists:"), with No the default: true on yes.
bool agree_to_replace_link_target(const TString& link, const TString& target);

enum class TOverLink {
    NotALink, // target is what it names
    Agreed,   // target is now the file the link leads to, which the user agreed to replace
    Declined, // the user said no
    Refused,  // a link that is not followed; err says why
};
// A single file's target where a link stands: the file it leads to in the same folder takes
// the content once the user agrees, never the link; a link leading anywhere else is refused.
TOverLink agree_over_link(TString& target, TString& err);
