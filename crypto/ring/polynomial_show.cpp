// TPolynomial: the developer's view of a polynomial.
#include "crypto/ring/polynomial.h"
#include "foundation/diag/messages.h"
#include "foundation/text/tstring.h"

void TPolynomial::Show(const char* title) {
    // The terms are formed on their own, so the first one gets no separating blank.
    TString terms;
    if (Order() < 0)
        terms = u"0";
    else
        Append(terms, 'D');
    TString text(title);
    text << u": " << terms;
    info_box(text.Str_ptr(), nullptr);
}
