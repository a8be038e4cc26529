// The expander of compressed files (".zvc").
#include <cstddef>
#include <cstdint>

#include "crypto/compress/compressed_file.h"
#include "foundation/files/disk_file.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    reset_for_run();
    clear_fuzz_folder();
    const TString in_path = wide_path(put_input("input.zvc", data, size));
    const TString out_path = wide_path(fuzz_folder() + "/output.bin");
    TDiskFile in, out;
    if (!in.Open(in_path.Str_ptr(), u"rb") || !out.Open(out_path.Str_ptr(), u"wb"))
        return 0;
    (void)decompress_file(in, out, nullptr);
    return 0;
}
