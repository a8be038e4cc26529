// The field-conversion parser: a conversion text compiled between two record files.
// Invariant: whatever the text, the compiled form reads as a list of items, each a
// destination field of the file converted to, its parts (a field of the source after 'F',
// 'L' or 'R', a literal between quotes with a quote inside doubled, '!' or '*') and ';',
// with no zero byte, so that the copy that runs it never reads past its end.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/fuzz_support.h"
#include "records/physical_file.h"

namespace {

bool field_number(const std::string& form, size_t at, int fields) {
    const int f = static_cast<unsigned char>(form[at]);
    return f >= 1 && f <= fields && f <= 127;
}

// The end of the literal whose opening quote is at `at`, or npos when it has none.
size_t literal_end(const std::string& form, size_t at) {
    for (size_t i = at + 1; i < form.size(); ++i) {
        if (form[i] != '\'')
            continue;
        if (i + 1 < form.size() && form[i + 1] == '\'')
            ++i;
        else
            return i;
    }
    return std::string::npos;
}

// The position behind the part at `at`, or npos when no part starts there.
size_t part_end(const std::string& form, size_t at, int source_fields) {
    switch (form[at]) {
    case '!':
    case '*': return at + 1;
    case '\'': {
        const size_t end = literal_end(form, at);
        return end == std::string::npos ? end : end + 1;
    }
    case 'F':
    case 'L':
    case 'R': return at + 1 < form.size() && field_number(form, at + 1, source_fields) ? at + 2 : std::string::npos;
    default: return std::string::npos;
    }
}

void check_compiled(const std::string& form, int fields, int source_fields) {
    FUZZ_CHECK(form.find('\0') == std::string::npos);
    for (size_t at = 0; at < form.size();) {
        FUZZ_CHECK(field_number(form, at, fields));
        ++at;
        while (at < form.size() && form[at] != ';') {
            at = part_end(form, at, source_fields);
            FUZZ_CHECK(at != std::string::npos);
        }
        FUZZ_CHECK(at < form.size());
        ++at;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    reset_for_run();
    static const std::string source = fixture_copy("records/four_records.phf");
    static const TString source_path = wide_path(source);
    const std::string text(reinterpret_cast<const char*>(data), size);
    TPhysicalFile from, to;
    if (!from.Open(source_path.Str_ptr(), 'I') || !to.Open(source_path.Str_ptr(), 'I'))
        return 0;
    const std::string compiled = to.ChangeConv(from, text.c_str());
    check_compiled(compiled, to.record.NumFields(), from.record.NumFields());
    to.Close();
    from.Close();
    return 0;
}
