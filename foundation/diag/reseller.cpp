/*
 * Fills the placeholders of message texts with the product's and the seller's values. set_reseller
 * works through the plain ones on a copy, passes the text to replace_reseller for the two
 * bracketed phrases, and finally takes the star off "*organization". The values are globals, so
 * the result depends on what they hold at the time of the call.
 */
#include "foundation/diag/reseller.h"

#include <string>

#include "foundation/diag/debug_msg.h"
#include "platform/os/state_resets.h"

const char16_t* const MAKER_NAME = u"Quenor Software";
const char16_t* const MAKER_TEL = u"+1 555 0142";
const char16_t* const MAKER_EMAIL = u"support@zelvane.example";
const char16_t* const MAKER_WWW = u"www.zelvane.example";

TString product_NAME;
TString reseller_NAME(MAKER_NAME);
TString reseller_TEL(MAKER_TEL);
TString reseller_EMAIL(MAKER_EMAIL);
TString reseller_WWW(MAKER_WWW);
[[maybe_unused]] const bool state_reset =
    plat::os::keep_initial(product_NAME, reseller_NAME, reseller_TEL, reseller_EMAIL, reseller_WWW);

namespace {

std::u16string text_of(const TString& s) { return s.Str_ptr() ? s.Str_ptr() : u""; }

// Plain replacements: placeholders are matched exactly, never as numbers, and no article
// in front of them is touched.
void replace_first(std::u16string& text, std::u16string_view what, const std::u16string& with) {
    const auto p = text.find(what);
    if (p != std::u16string::npos)
        text.replace(p, what.size(), with);
}

void replace_every(std::u16string& text, std::u16string_view what, const std::u16string& with) {
    // The search goes on behind the inserted value, so a value that itself holds the placeholder
    // cannot cause an endless loop.
    for (auto p = text.find(what); p != std::u16string::npos; p = text.find(what, p + with.size()))
        text.replace(p, what.size(), with);
}

} // namespace

void set_reseller(TString& text, const char16_t* source) {
    if (source && source[0])
        text = source;
    else if (text.FindChar('*') < 0)
        return;
    std::u16string s = text_of(text);
    replace_every(s, u"*PROD", text_of(product_NAME));
    replace_first(s, u"*TEL", text_of(reseller_TEL));
    replace_first(s, u"*SELLER", text_of(reseller_NAME));
    text = s.c_str();
    replace_reseller(text, u"*WWW", reseller_WWW);
    replace_reseller(text, u"*EMAIL", reseller_EMAIL);
    s = text_of(text);
    replace_every(s, u"*organization", u"organization");
    text = s.c_str();
}

void replace_reseller(TString& text, const char16_t* placeholder, const TString& value) {
    std::u16string s = text_of(text);
    const std::u16string_view what(placeholder ? placeholder : u"");
    if (what.empty())
        return;
    const auto p = s.find(what);
    if (p == std::u16string::npos)
        return;
    // At p = 0 nothing can stand in front, and p - 1 would wrap round and make rfind search the
    // whole text.
    const auto open = p == 0 ? std::u16string::npos : s.rfind(u'[', p - 1);
    const auto close = s.find(u']', p);
    const std::u16string v = text_of(value);
    if (!v.empty()) {
        // The later bracket goes first, since erasing the earlier one would shift it. With "Visit
        // [at *WWW] now" and the value X, positions 14 and then 6 are erased, giving "Visit at X
        // now".
        if (close != std::u16string::npos)
            s.erase(close, 1);
        if (open != std::u16string::npos)
            s.erase(open, 1);
        replace_first(s, what, v);
        text = s.c_str();
        return;
    }
    if (open != std::u16string::npos && close != std::u16string::npos) {
        // In the same example 14 - 6 + 1 = 9 characters go, and the blanks on both sides stay.
        s.erase(open, close - open + 1);
        text = s.c_str();
        return;
    }
    TString report(u"Missing phrase delimiters [ ] in:\n   ");
    report << text << u"\n   first=" << (open == std::u16string::npos ? -1 : static_cast<int>(open)) << u" last="
           << (close == std::u16string::npos ? -1 : static_cast<int>(close)) << u" (item is empty)";
    // The text is left as it was, placeholder included. Mode 1 gives the report a Cancel button,
    // which posts the quit message.
    debug_msg(report.Str_ptr(), 1);
}
