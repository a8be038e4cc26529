#pragma once
// The text form shared by the polynomial classes: terms like "3x^2 -x +5", in rising order
// for the styles 'A' and 'I', else falling; a fraction is written a/b and keeps its 1.
#include <functional>

#include "foundation/text/tstring.h"

struct TTermValue {
    long long num = 0;
    long long den = 1;
};

// term(i) gives coefficient i; upper is the highest index in use (-1 for none).
void append_terms(TString& s, int upper, char style, const std::function<TTermValue(int)>& term);
