// The record-file (".phf") header reader. Invariant: a header that is accepted gives a
// layout with room for its records behind the header, and the header the writer makes of
// that layout is accepted again and gives the same layout (written again, the same bytes);
// a layout of the oldest format, which a new header cannot describe, is refused by the writer.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "foundation/text/tstring.h"
#include "fuzz/fuzz_support.h"
#include "records/phf_header.h"
#include "records/record.h"

namespace {

bool read_header(std::span<const uint8_t> bytes, TRecord& layout, TPhfHeader& header) {
    TPhfSpanSource source(bytes);
    const TString name("fuzz.phf");
    return read_phf_header(source, name, false, layout, header);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    reset_for_run();
    const std::span<const uint8_t> bytes(data, size);
    TRecord layout;
    TPhfHeader header;
    const bool accepted = read_header(bytes, layout, header);
    FUZZ_CHECK(phf_fuzz(bytes) == accepted);
    if (!accepted)
        return 0;
    std::vector<uint8_t> written, again;
    // The oldest format lays records out behind a shorter header than a new file has.
    if (layout.HeaderWidth() != 3) {
        FUZZ_CHECK(!encode_phf_header(layout, header.slots, written));
        return 0;
    }
    FUZZ_CHECK(encode_phf_header(layout, header.slots, written));
    TRecord layout2;
    TPhfHeader header2;
    FUZZ_CHECK(read_header(written, layout2, header2));
    FUZZ_CHECK(layout2.NumFields() == layout.NumFields() && layout2.RecordSize() == layout.RecordSize());
    FUZZ_CHECK(header2.slots == header.slots);
    FUZZ_CHECK(encode_phf_header(layout2, header2.slots, again) && again == written);
    return 0;
}
