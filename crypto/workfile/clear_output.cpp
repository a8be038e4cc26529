#include "crypto/workfile/clear_output.h"

#include <sys/stat.h>

#include "crypto/erase/erase_plain.h"
#include "crypto/erase/secure_erase.h"
#include "crypto/names/random_names.h"
#include "crypto/workfile/work_journal.h"
#include "foundation/diag/messages.h"
#include "foundation/files/file_utils.h"
#include "foundation/files/native_path.h"
#include "platform/os/file_ops.h"
#include "platform/os/folder_at.h"

bool TClearOutput::Create(const TString& target) {
    target_ = target;
    TString folder, label;
    get_dir(folder, target.Str_ptr());
    // The name it would have as a work file is what messages and faults of the layer see.
    temp_file_name(label, target, "tmp");
    bool unsupported = false;
    if (plat::os::open_unnamed(native_path(folder.Length() > 0 ? folder : TString(u".")), native_path(label), unnamed_,
                               unsupported)) {
        // Unbuffered: a full disk is met by the write that meets it.
        unnamed_.set_buffer_size(0);
        unnamed_.set_write_behind(true);
        return true;
    }
    if (!unsupported)
        return false;
    work_ = std::make_unique<TWorkFile>(true, told_);
    return work_->Create(target, "tmp");
}

bool TClearOutput::Write(const unsigned char* data, unsigned n) {
    if (work_)
        return work_->Write(data, n);
    if (unnamed_.write(data, n) == n)
        return true;
    out_of_room_ = plat::os::last_error() == plat::os::ERROR_DISK_FULL;
    return false;
}

bool TClearOutput::Finish() {
    if (work_)
        return work_->Finish();
    if (plat::os::TOsResult r = unnamed_.sync(); !r) {
        out_of_room_ = out_of_room_ || r.code == plat::os::ERROR_DISK_FULL;
        return false;
    }
    return true;
}

bool TClearOutput::Publish(const TString& target) {
    if (work_)
        return work_->Publish(target);
    const std::string native = native_path(target);
    if (!plat::os::path_exists(native)) {
        // Named only now that it is complete; a name that appeared meanwhile is not replaced.
        if (!plat::os::link_unnamed(unnamed_, native))
            return false;
        (void)unnamed_.close();
        return true;
    }
    // The finished file gets a work name first, in the journal as this very file, and then
    // takes the target's place as a work file would.
    struct stat st {};
    if (::fstat(unnamed_.fd(), &st) != 0)
        return false;
    TString work;
    temp_file_name(work, target, "tmp");
    const std::string native_work = native_path(work);
    note_work_entry(native_work, st.st_dev, st.st_ino);
    if (!plat::os::link_unnamed(unnamed_, native_work)) {
        drop_work_path(native_work);
        return false;
    }
    (void)unnamed_.close();
    if (!replace_target(work, target)) {
        if (!erase_known(native_work, st.st_dev, st.st_ino))
            (void)discard_left(native_work, st.st_dev, st.st_ino);
        drop_work_path(native_work);
        return false;
    }
    drop_work_path(native_work);
    return true;
}

void TClearOutput::Discard() {
    if (work_) {
        work_->Discard();
        work_.reset();
    }
    if (!unnamed_.is_open())
        return;
    // An unnamed file would go with its descriptor, but its blocks would keep the clear text:
    // what was written gets a work name, in the journal as this very file, and goes through
    // the secure erase.
    struct stat st {};
    if (::fstat(unnamed_.fd(), &st) == 0 && st.st_size > 0) {
        TString work;
        temp_file_name(work, target_, "tmp");
        const std::string native = native_path(work);
        note_work_entry(native, st.st_dev, st.st_ino);
        if (plat::os::link_unnamed(unnamed_, native)) {
            (void)unnamed_.close();
            TString told;
            if (!erase_plain(work, told)) {
                if (told_)
                    *told_ << (told_->Length() > 0 ? u"\n" : u"") << told;
                else
                    info_box(told.Str_ptr(), nullptr);
            }
        }
        drop_work_path(native);
    }
    if (unnamed_.is_open())
        (void)unnamed_.close();
}

bool TClearOutput::OutOfRoom() const { return work_ ? work_->OutOfRoom() : out_of_room_; }
