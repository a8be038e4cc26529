#pragma once

// One HTTPS GET with the checks of the random source: a certificate that does not verify,
// a time-out, an HTTP error and a redirect (which is reported, never followed) all come back
// as an error text with its code first, upper-cased, as the callers test it ("151:" with
// "302 FOUND" marks a redirect).

#include <string>

#include "foundation/text/tstring.h"
#include "platform/net/https_client.h"

// Longest reply body that fits the text capacity with room to spare.
inline constexpr int MAX_WEB_PAGE = 72'990;

// How the random source's requests are made: the 10-second time-out, the system's
// certificate authorities. Tests shorten the time-out and name their own authority.
plat::net::TRequestOptions& web_page_options();

class TWebPage {
public:
    TWebPage();

    // Fetches url. On failure err receives the error text in upper case and false comes back.
    bool Get(TString& url, TString& err);
    // The reply body of the last request: with max 0 the whole body, refused (false, page
    // unchanged) from MAX_WEB_PAGE characters on; with max > 0 a longer body contributes its
    // first max characters appended to page, a shorter one replaces page.
    bool GetData(TString& page, int max) const;
    int BodyLength() const { return static_cast<int>(bodY.size()); }

private:
    plat::net::TRequestOptions optionS;
    std::string bodY;
};

// Fetches a page over HTTPS; page receives the reply body (at most max characters when
// max > 0) and err the failure text (err must be empty on entry). True when a page came
// back, or when page holds text and the failure was a redirect.
bool get_url(TString& page, TString& err, TString& url, int max);
// Whether a URL answers at all (text, or a redirect); not used by the program itself.
bool connection_ok(const char* url, TString* err);
