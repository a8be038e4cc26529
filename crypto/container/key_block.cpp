// The container's calls into the key wrap.
#include "crypto/container/key_block.h"

#include "crypto/pubkey/wrap/key_wrap.h"
#include "foundation/text/tstring.h"

// The count from append_epw is passed on unchanged, so callers must test for below 1, not just for
// zero.
int append_key_block(TString& file_key, TDiskFile& out, TString& public_key_path) {
    return append_epw(file_key, out, public_key_path.Str_ptr());
}

char read_key_block(TDiskFile& in, TString& file_key) { return read_epw(in, nullptr, file_key); }
