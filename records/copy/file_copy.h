#pragma once

// Copying one file safely, and the reports shared by the record-file copy routines.

#include <cstdint>

class TString;
namespace plat::os {
struct TFileInfo;
}

// Called after every block with that block's byte count; false stops the copy.
using TCopyProgress = bool (*)(int32_t bytes);

// What a copy that checks its content adds: it sees every block as read and may refuse
// the finished copy before it takes the destination's place (the installer's checksum).
class TCopyCheck {
public:
    virtual ~TCopyCheck() = default;
    virtual void block(const unsigned char* bytes, unsigned n) = 0;
    // False, with the text to show, refuses the copy.
    virtual bool accept(TString& error) = 0;
};

enum class TCopyEnd : char {
    copied,
    stopped,      // by the progress function; nothing was written
    failed,       // `error` says why; nothing was written
    not_replaced, // the existing destination may not be replaced (it is read-only, or its place
                  // was refused once the copy was complete); it is as it was
};

// The block copy behind copy_file, without its boxes. The copy is written beside dest and
// takes its place only once complete, so dest holds either its old or its new content at
// every moment. An empty dest reads the source through and writes nothing. A mode other
// than 0 gives the copy those permissions; 0 keeps the old file's, or the layer's rule.
[[nodiscard]] TCopyEnd copy_blocks(const char16_t* dest, const char16_t* src, TCopyProgress progress, TCopyCheck* check,
                                   TString& error, unsigned mode = 0);

// Copies src to dest and gives dest the source's access and modification times. An
// existing dest is replaced only by a complete copy; a failed or stopped copy leaves dest
// as it was. Failures are shown to the user. A copy stopped by `progress` answers true,
// since that callback is the caller's and it already knows; naming the same file twice does
// nothing and answers true. A mode other than 0 gives the copy those permissions.
[[nodiscard]] bool copy_file(const char16_t* dest, const char16_t* src, TCopyProgress progress,
                             TCopyCheck* check = nullptr, unsigned mode = 0);

// How a copy of copy_blocks ends for the user: a complete one takes the source's times when
// they are given, a refused replacement or a failure is shown. True for a copy or a stop.
[[nodiscard]] bool copy_ended(TCopyEnd end, const char16_t* dest, const plat::os::TFileInfo* times,
                              const TString& error);

// Whether the path ends in "phf", in any letter case.
bool has_phf_suffix(const char16_t* path);
// The same, with a wrong suffix reported as a program problem.
bool is_phf(const char16_t* path);

// Tells the user that the file could not be deleted in that function, with the last error.
void delete_msg(const char16_t* path, const char* where);
