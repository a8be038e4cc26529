#include "foundation/text/number_text.h"

#include <cstdio>

#include "foundation/text/text_primitives.h"

short DECIMALS = -1;
char16_t GROUPING_SYMBOL = u',';
char16_t GROUPING_SYMBOL_INT = 0;
char16_t DECIMAL_SYMBOL = u'.';
char16_t DECIMAL_SYMBOL_WTOF = u'.';

int append(char16_t* dst, long long v) {
    char16_t digits[32];
    int n = 0;
    unsigned long long u = v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    do {
        if (GROUPING_SYMBOL_INT && n % 4 == 3)
            digits[n++] = GROUPING_SYMBOL_INT;
        digits[n++] = static_cast<char16_t>(u'0' + u % 10);
        u /= 10;
    } while (u);
    if (v < 0)
        digits[n++] = u'-';
    char16_t text[32];
    for (int i = 0; i < n; ++i)
        text[i] = digits[n - 1 - i];
    text[n] = 0;
    return ::append(dst, static_cast<const char16_t*>(text));
}

int append(char16_t* dst, int v) { return append(dst, static_cast<long long>(v)); }
int append(char16_t* dst, long v) { return append(dst, static_cast<long long>(v)); }

void append(char16_t* dst, double x) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", DECIMALS < 0 ? -DECIMALS : DECIMALS, x);
    ::append(dst, static_cast<const char*>(buffer));
}
