#pragma once

// Number text: the integer and floating-point formatters, steered by process-wide settings.
// Texts are appended to caller-supplied buffers, which must have room for them.

class TString;

extern short DECIMALS;
extern char16_t GROUPING_SYMBOL;
extern char16_t GROUPING_SYMBOL_INT;
extern char16_t DECIMAL_SYMBOL;
extern char16_t DECIMAL_SYMBOL_WTOF;

int append(char16_t* dst, long long v);
int append(char16_t* dst, int v);
int append(char16_t* dst, long v);
void append(char16_t* dst, double x);
