// Field values by a comma-separated list of names: the keys of the hash index and of the
// merge are built from them.

#include <cstring>
#include <string>

#include "foundation/diag/debug_msg.h"
#include "foundation/text/tstring.h"
#include "records/physical_file.h"

// Position is the index where the next name starts, not that of a comma: for "A,B" it goes 0, 2,
// 3. It moves on, and `name` is filled, even when the lookup then fails.
bool TPhysicalFile::GetNextField(TString& value, const char* names, int& position, TString* name) {
    value = u"";
    const char* list = names ? names : "";
    const int n = static_cast<int>(std::strlen(list));
    if (position < 0)
        position = 0;
    int end = position;
    while (end < n && list[end] != ',')
        ++end;
    TString field_name;
    field_name.Set_string(list + (position < n ? position : n), end - (position < n ? position : n));
    position = end < n ? end + 1 : n;
    if (name)
        *name = field_name;
    const char* wanted = field_name.Chr_ptr('8');
    std::string wanted_name(wanted ? wanted : "");
    if (wanted_name == "ADDR#") {
        // Stands for the two address lines together.
        TString second;
        // Both lines must be read: if either fails, control drops to the message below, and value
        // may already hold the first line.
        if (record.GetField(value, "ADDR1", u"YYYYMMDD", 0) && record.GetField(second, "ADDR2", u"YYYYMMDD", 0)) {
            value << u' ' << second;
            return true;
        }
    } else if (record.GetField(value, wanted_name.c_str(), u"YYYYMMDD", 0)) {
        return true;
    }
    TString msg(u"Field: ");
    msg << field_name << u" is not in the file:\n" << Name();
    debug_msg(msg.Str_ptr(), 1);
    return false;
}

bool TPhysicalFile::GetAllFields(TString& value, const char* names) {
    value = u"";
    const int n = names ? static_cast<int>(std::strlen(names)) : 0;
    int position = 0;
    TString part;
    bool first = true;
    // The body runs once even for a null or empty list, which then asks for a field with an empty
    // name. A trailing comma adds no part: after "A," position is 2, the length, and the loop
    // ends.
    do {
        if (!GetNextField(part, names, position, nullptr))
            return false;
        if (!first)
            value << u'-';
        value << part;
        first = false;
    } while (position < n);
    return true;
}
