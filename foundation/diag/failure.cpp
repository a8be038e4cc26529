/*
 * Builds error texts by appending to what the caller already holds, so earlier words stay in
 * front; both forms of fail return false for the caller to pass on.
 */
#include "foundation/diag/failure.h"

#include "foundation/files/native_path.h"
#include "foundation/text/tstring.h"

bool fail(TString& err, const char16_t* text) {
    err << text;
    return false;
}

bool fail(TString& err, const char16_t* text, const TString& reason) {
    err << text;
    if (reason.Length() > 0)
        err << u": " << reason;
    return false;
}

TString& append_reason(TString& text, const std::string& reason) {
    if (reason.empty())
        return text;
    text << u"\n   ";
    return append_native(text, reason);
}

std::string system_words(const std::string& reason) {
    // The search runs from the end, so a ": " inside an earlier file name is passed over.
    const size_t said = reason.rfind(": ");
    return said == std::string::npos ? reason : reason.substr(said + 2);
}
