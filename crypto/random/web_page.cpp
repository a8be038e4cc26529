/*
 * Fetches a page over HTTPS and decides whether the reply is usable. get_url drives a temporary
 * TWebPage: Get keeps the body or leaves an upper-cased error, then GetData applies the size limit
 * and fills the page. connection_ok builds on get_url but accepts a redirect without text as an
 * answer. Each TWebPage copies the shared options when it is constructed, so a later change to
 * them does not reach it.
 */
#include "crypto/random/web_page.h"

#include <algorithm>
#include <cstddef>

namespace {

bool is_redirect(const TString& err) {
    return err.Contains("151:") && (err.Contains("302 FOUND") || err.Contains("301 MOVED"));
}

} // namespace

plat::net::TRequestOptions& web_page_options() {
    static plat::net::TRequestOptions optionS = [] {
        plat::net::TRequestOptions options;
        options.timeout = plat::net::RANDOM_GET_TIMEOUT;
        // Larger bodies are refused here already; the size check below names the length.
        options.max_body = 4 * static_cast<std::size_t>(MAX_WEB_PAGE);
        return options;
    }();
    return optionS;
}

TWebPage::TWebPage() : optionS(web_page_options()) {}

bool TWebPage::Get(TString& url, TString& err) {
    // Emptied first, so that after a failed request GetData cannot hand over the previous reply.
    bodY.clear();
    const std::string address = url.Chr_ptr('U');
    plat::net::TReply reply = plat::net::https_get(address, optionS);
    if (reply.ok()) {
        bodY = std::move(reply.body);
        return true;
    }
    err = reply.error.c_str();
    err.ToUpper();
    return false;
}

bool TWebPage::GetData(TString& page, int max) const {
    const int length = BodyLength();
    if (max <= 0) {
        if (length >= MAX_WEB_PAGE)
            return false;
        page.Set_string(bodY.data(), length);
        return true;
    }
    if (length > max)
        page.Append(bodY.data(), max);
    else
        page.Set_string(bodY.data(), length);
    return true;
}

bool get_url(TString& page, TString& err, TString& url, int max) {
    TWebPage web;
    if (web.Get(url, err) && !web.GetData(page, max))
        err << "Webpage is too big (" << web.BodyLength() << " bytes) - update this software!";
    return !page.IsEmpty() && (err.IsEmpty() || is_redirect(err));
}

bool connection_ok(const char* url, TString* err) {
    TString page;
    TString e = "No Error";
    TString address = url;
    // The result is ignored because e starts out non-empty, which get_url counts as an error; the
    // page and the error text decide instead.
    get_url(page, e, address, 80);
    if (!page.IsEmpty())
        return true;
    if (is_redirect(e))
        return true;
    if (err)
        *err = e;
    return false;
}
