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
    // Hands over the last reply's body. max 0: all of it, unless it reaches MAX_WEB_PAGE
    // characters (then false, page untouched). max > 0: a body over max adds its first max
    // characters to page; a body up to max takes page's place.
    bool GetData(TString& page, int max) const;
    int BodyLength() const { return static_cast<int>(bodY.size()); }

private:
    plat::net::TRequestOptions optionS;
    std::string bodY;
};

// One HTTPS request: the body lands in page (cut to max characters when max > 0), the reason
// of a failure in err, which the caller passes empty. A redirect that still left text in page
// counts as a success, as does any page that came back.
bool get_url(TString& page, TString& err, TString& url, int max);
// Whether a URL answers at all (text, or a redirect); not used by the program itself.
bool connection_ok(const char* url, TString* err);
