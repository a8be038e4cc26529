/*
 * Posts the finished report to the questionnaire host over HTTPS and tells the user about problems
 * on the way. send_answers builds the address, wraps a copy of the report and hands both to
 * TWebForm, which drives a TFormPoster step by step and repeats the whole run if needed. The steps
 * report failure as text; SaveError turns that into a status, and the status decides whether a run
 * goes on and whether another follows. The network itself is reached through post_formP.
 */
#include "setup/questionnaire/web_form.h"

#include "foundation/diag/messages.h"
#include "platform/net/plain_host.h"
#include "platform/os/settings_store.h"
#include "platform/os/state_resets.h"
#include "setup/questionnaire/question_report.h"
#include "setup/questionnaire/questionnaire_seam.h"

TPostForm post_formP = plat::net::https_post_form;
[[maybe_unused]] const bool post_reset = plat::os::keep_initial(post_formP);

namespace {

constexpr char QUESTION_PATH[] = "/cgi-bin/uninstall.cgi";
constexpr int NET_INVALID_PAGE = plat::net::NET_HOST_NOT_FOUND;
constexpr int MAX_TRIES = 3;

} // namespace

std::string question_post_host() {
    std::string host;
    bool found = false;
    if (!plat::os::read_setting(QUESTIONNAIRE_KEY, QUESTIONNAIRE_HOST_NAME, host, found) || !found)
        return {};
    // A setting that is not a plain host counts as unset, so questionnaire_url gives no address
    // and send_answers stops before posting.
    return plat::net::is_plain_host(host) ? host : std::string();
}

std::string questionnaire_url() {
    const std::string host = question_post_host();
    return host.empty() ? std::string() : "https://" + host + QUESTION_PATH;
}

plat::net::TRequestOptions& question_post_options() {
    // Created on the first call, so it is ready when options_reset below asks for it during static
    // initialisation. Callers get the one shared object: a change to it applies to later posts,
    // while Submit works on a copy.
    static plat::net::TRequestOptions optionS = [] {
        plat::net::TRequestOptions options;
        options.timeout = plat::net::FORM_POST_TIMEOUT;
        return options;
    }();
    return optionS;
}
// Made here, so that the options a test sets go back to these.
[[maybe_unused]] const bool options_reset = plat::os::keep_initial(question_post_options());

// ---- the component

std::string TFormPoster::AddFormVar(const std::string& name, const std::string& value) {
    // There is room for one variable; a second call replaces the first.
    namE = name;
    valuE = value;
    return {};
}

std::string TFormPoster::SetTimeout(int seconds) {
    secondS = seconds;
    return {};
}

std::string TFormPoster::SetUrl(const std::string& url) {
    urL = url;
    return {};
}

std::string TFormPoster::Submit() {
    // Cleared first, so that after a failed post TransferredData gives an empty text and not the
    // body of an earlier reply.
    replY.clear();
    plat::net::TRequestOptions options = question_post_options();
    // The component's own time-out applies unless the request settings ask for less.
    const std::chrono::milliseconds own{static_cast<long long>(secondS) * 1000};
    // With 90 seconds set here and 200 ms in the shared options, 200 ms stays. A value of 0
    // seconds or less leaves the shared time-out as it is.
    if (secondS > 0 && own < options.timeout)
        options.timeout = own;
    plat::net::TReply reply = post_formP(urL, namE, valuE, options);
    // A failure must never return an empty text, since SubmitData would take that for success.
    if (!reply.ok())
        return reply.error.empty() ? std::string("999: The post failed") : reply.error;
    replY = std::move(reply.body);
    return {};
}

std::string TFormPoster::TransferredData(std::string& data) const {
    data = replY;
    return {};
}

// ---- one post

void TWebForm::SaveError(const char* text) {
    error = text ? text : "";
    status = 999;
    const int colon = error.FindChar(':');
    // The limit leaves room for five digits, so code cannot overflow. "11004: x" has its colon at
    // 5 and gives 11004; a colon further on leaves the status at 999.
    if (colon < 0 || colon > 5)
        return;
    // A head that is no number names no code: the text stays a problem of its own.
    int code = 0;
    for (int i = 0; i < colon; ++i) {
        const char16_t c = error.Str_ptr()[i];
        if (c < u'0' || c > u'9')
            return;
        code = code * 10 + (c - u'0');
    }
    // A head of 0 keeps 999, because status 0 means no error.
    if (code > 0)
        status = code;
}

void TWebForm::ShowProblem() {
    TString text(u"Problem:\n    ");
    text << error << u"\n(at step# " << step << u")";
    info_box(text.Str_ptr(), component ? component->Owner() : nullptr);
}

bool TWebForm::SubmitData(const char* url, const char* data) {
    step = 0;
    status = 0;
    success = false;
    std::string reply;
    const std::string address = url ? url : "";
    const std::string answers = data ? data : "";
    // An unreachable page is told once, at the step that met it; the steps still go on.
    bool told_invalid = false;
    auto after = [&](const std::string& failure) {
        if (!failure.empty())
            SaveError(failure.c_str());
        // Counted before any message, so a problem names its step from 1 on; Submit is step 4.
        ++step;
        // The status is not cleared between steps, so after an unreachable page the later ones
        // also pass through here. The run then ends without "Success" and shows the message below
        // as well.
        if (status == NET_INVALID_PAGE) {
            if (!told_invalid)
                info_box(u"Invalid page submission", component ? component->Owner() : nullptr);
            told_invalid = true;
            return true;
        }
        if (status != 0) {
            ShowProblem();
            return false;
        }
        return true;
    };
    if (!component) {
        SaveError("999: No form-posting component");
        ShowProblem();
        return false;
    }
    TFormPoster& poster = *component;
    if (!after(poster.AddFormVar("answers", answers)))
        return false;
    const int seconds = static_cast<int>(plat::net::FORM_POST_TIMEOUT.count() / 1000);
    if (!after(poster.SetTimeout(seconds)))
        return false;
    if (!after(poster.SetUrl(address)))
        return false;
    if (!after(poster.Submit()))
        return false;
    if (!after(poster.TransferredData(reply)))
        return false;
    // A post that went through is not enough: the body must contain this word, in this spelling,
    // anywhere in it.
    success = reply.find("Success") != std::string::npos;
    if (!success)
        info_box(u"The website did not respond!", component->Owner());
    return success;
}

signed char TWebForm::CheckResult() {
    if (status == 0)
        return 1;
    if (status == NET_INVALID_PAGE) {
        info_box(u"Invalid page submission", component ? component->Owner() : nullptr);
        return -1;
    }
    ShowProblem();
    return 0;
}

bool TWebForm::TrySubmit(const char* url, const char* data) {
    // A reply without "Success" is tried again just like a failed post, and each run shows its own
    // messages. SubmitData resets success at its start, so the value returned belongs to the last
    // run.
    for (int i = 0; i < MAX_TRIES; ++i)
        if (SubmitData(url, data) || status == NET_INVALID_PAGE)
            break;
    return success;
}

bool send_answers(TForm* owner, const TString& report) {
    const std::string url = questionnaire_url();
    if (url.empty())
        return false;
    show_hourglass();
    // Wrapping changes the text in place, so it works on a copy and the caller's report keeps its
    // line ends.
    TString sent = report;
    wrap_for_sending(sent);
    const char* bytes = sent.Chr_ptr('8');
    TFormPoster poster(owner);
    TWebForm web;
    web.component = &poster;
    const bool ok = web.TrySubmit(url.c_str(), bytes ? bytes : "");
    remove_hourglass();
    return ok;
}
