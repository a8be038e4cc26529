/*
 * Splits a text by scanning from one past position and stopping on the delimiter: for "a,b" split
 * at commas, position goes from -1 to 1, then 3.
 */
#include "records/convert/next_token.h"

#include <cstring>

#include "foundation/text/tstring.h"

bool next_token(TString& token, const char* text, int& position, const char* delimiters) {
    token = u"";
    if (!text)
        return false;
    const int n = static_cast<int>(std::strlen(text));
    if (position >= n)
        return false;
    const int start = position < -1 ? 0 : position + 1;
    int end = start;
    while (end < n && !(delimiters && std::strchr(delimiters, text[end])))
        ++end;
    position = end;
    // Between two delimiters position stays below the length; at the end of the text it equals it.
    if (end == start)
        return false;
    token.Set_string(text + start, end - start);
    return true;
}
