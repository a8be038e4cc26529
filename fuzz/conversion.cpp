// The field-conversion parser: a conversion text compiled between two record files.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "records/physical_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    reset_for_run();
    static const std::string source = fixture_copy("records/four_records.phf");
    static const TString source_path = wide_path(source);
    const std::string text(reinterpret_cast<const char*>(data), size);
    TPhysicalFile from, to;
    if (!from.Open(source_path.Str_ptr(), 'I') || !to.Open(source_path.Str_ptr(), 'I'))
        return 0;
    (void)to.ChangeConv(from, text.c_str());
    to.Close();
    from.Close();
    return 0;
}
