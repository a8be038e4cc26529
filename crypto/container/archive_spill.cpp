// The work store of an archive being encrypted, and what is told when its work file stays.
#include "crypto/container/archive_spill.h"

#include "crypto/names/random_names.h"
#include "crypto/workfile/work_journal.h"
#include "foundation/diag/messages.h"
#include "foundation/files/file_utils.h"
#include "foundation/files/native_path.h"
#include "foundation/text/tstring.h"
#include "platform/os/file_ops.h"

namespace {

// The largest archive held in memory; a larger one goes on in a work file beside the source.
constexpr uint64_t ARCHIVE_CAP = 64ull << 20;

} // namespace

plat::zip::TArchiveStore& TArchiveSpill::Open(const TString& source) {
    TString spill;
    temp_file_name(spill, source, "zip");
    noted_ = native_path(spill);
    note_work_path(noted_);
    store_ = std::make_unique<plat::zip::TArchiveStore>(
        ARCHIVE_CAP, noted_, [](const std::string& path) { (void)plat::os::remove_file(path); });
    return *store_;
}

TArchiveSpill::~TArchiveSpill() {
    store_.reset();
    if (noted_.empty())
        return;
    plat::os::TFileInfo left;
    if (!plat::os::file_info(noted_, left, false) || !left.exists) {
        drop_work_path(noted_);
        return;
    }
    TString told(u"A work file could not be removed: ");
    append_native(told, noted_);
    told << u"\nIt holds only enciphered bytes that nobody can read; the next start removes it.";
    if (done_)
        info_box(told.Str_ptr(), nullptr);
    else
        err_ << u'\n' << told;
}
