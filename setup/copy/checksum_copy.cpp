// The installer's checked copy of package files.

#include "setup/copy/checksum_copy.h"

#include <vector>

#include "foundation/diag/messages.h"
#include "foundation/diag/reseller.h"
#include "foundation/files/disk_file.h"
#include "foundation/files/file_utils.h"
#include "foundation/files/native_path.h"
#include "foundation/text/tstring.h"
#include "foundation/ui/program_hooks.h"
#include "platform/os/file_ops.h"
#include "records/copy/record_upgrade.h"

namespace {

// Rotates within 8 bits for r from 0 to 7. The mask with 7 turns the counter-shift for r = 0 into
// 0 instead of 8, which gives b back unchanged. Example: 0x81 by 1 is 0x102 | 0x01, cut to 0x03.
unsigned rotate_left(unsigned b, unsigned r) { return ((b << r) | (b >> ((8 - r) & 7))) & 0xFF; }
// The mirror of rotate_left: 0x81 by 1 is 0x40 | 0x4080, cut to 0xC0.
unsigned rotate_right(unsigned b, unsigned r) { return ((b >> r) | (b << ((8 - r) & 7))) & 0xFF; }

const char16_t* const DAMAGED_TAIL = u"\n\nObtain another copy of this file:\nby [downloading it from:  *WWW\nor by "
                                     u"]calling *SELLER at:\n    *TEL";

// What the checksum code asks of a copy: every block also lets the installer's window
// breathe, and the finished copy is measured or compared.
class TCodeCheck : public TCopyCheck {
public:
    // code_ refers to the caller's variable, so what accept stores there is what the caller of
    // copy_file or convert_data reads afterwards.
    TCodeCheck(int& code, const char16_t* src) : code_(code), src_(src ? src : u"") {}
    void block(const unsigned char* bytes, unsigned n) override {
        tslice();
        sum_.add(bytes, n);
    }
    bool accept(TString& error) override {
        // When measuring there is nothing to compare with, so the copy is accepted and the sum
        // replaces the request code.
        if (code_ == COPY_MEASURE) {
            code_ = sum_.value();
            return true;
        }
        if (sum_.value() == code_)
            return true;
        // This overwrites the expected checksum, so a caller that tries again must set the code
        // anew.
        code_ = COPY_DAMAGED;
        error = u"File: ";
        error << src_ << u"\nhas been damaged" << DAMAGED_TAIL;
        set_reseller(error, nullptr);
        return false;
    }

private:
    int& code_;
    TString src_;
    TSetupChecksum sum_;
};

bool named(const char16_t* path) { return path && path[0]; }

} // namespace

// count_ lives on between calls, so the result does not depend on how the file is cut into blocks.
// Example: bytes 0x01, 0x01 from the start make both halves 0xFE, then high 0xFC and low 0x7E, so
// value() is 0xFC7E.
void TSetupChecksum::add(const unsigned char* bytes, unsigned n) {
    for (unsigned i = 0; i < n; ++i, ++count_) {
        const unsigned r = static_cast<unsigned>(count_ % 8);
        high_ ^= rotate_left(bytes[i], r);
        low_ ^= rotate_right(bytes[i], r);
    }
}

bool file_checksum(const char16_t* path, int& checksum) {
    plat::os::TFileInfo info;
    if (!named(path) || !plat::os::file_info(native_path(path), info) || !info.is_regular)
        return false;
    TDiskFile in;
    if (!in.Open(path, u"rb"))
        return false;
    TSetupChecksum sum;
    std::vector<unsigned char> buffer(10240);
    int64_t total = 0;
    for (unsigned n; (n = in.Get_block(buffer.data(), static_cast<unsigned>(buffer.size()))) > 0; total += n)
        sum.add(buffer.data(), n);
    // A read error also ends the loop, so the total is compared with the file's size, which is
    // asked for before closing. The checksum is stored even when the answer is false.
    const bool whole = total == in.Size();
    in.Close();
    checksum = sum.value();
    return whole;
}

bool copy_file(const char16_t* dest, const char16_t* src, int& code, TCopyProgress progress) {
    // A file copied onto itself counts as done: code stays as it came in and no checksum is taken.
    if (named(dest) && named(src) && plat::os::same_file(native_path(dest), native_path(src)))
        return true;
    plat::os::TFileInfo source;
    const bool found = named(src) && plat::os::file_info(native_path(src), source) && source.exists;
    TString error;
    if (!found || source.is_folder) {
        // A folder is no file to copy, whatever opening it for reading says.
        error << u"Missing or cannot open:\n   " << (src ? src : u"");
        info_box(error.Str_ptr(), nullptr);
        return false;
    }
    TCodeCheck check(code, src);
    // Without a check object nothing is summed, and the tslice call in block does not happen
    // either.
    TCopyCheck* const checking = code == COPY_UNCHECKED ? nullptr : &check;
    const unsigned mode = source.owner_exec ? 0700 : 0600;
    return copy_ended(copy_blocks(dest, src, progress, checking, error, mode), dest, &source, error);
}

signed char convert_data(const char16_t* dest, const char16_t* src, int& code, TCopyProgress progress) {
    if (!has_phf_suffix(dest) || !has_phf_suffix(src))
        return -1;
    if (!file_exists(src))
        return 0;
    // With no installed file there are no records to keep, so a plain checked copy does.
    if (!file_exists(dest))
        return copy_file(dest, src, code, progress) ? 1 : 0;
    TCodeCheck check(code, src);
    return convert_data(dest, src, progress, code == COPY_UNCHECKED ? nullptr : &check);
}
