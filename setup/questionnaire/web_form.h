#pragma once

// The post of the questionnaire's answers to the maker's web server: one form variable
// "answers" to https://<host>/cgi-bin/uninstall.cgi, where the host is a per-user setting.
// The post runs on the user-interface thread and blocks it; the hourglass shows meanwhile.

#include <string>

#include "foundation/text/tstring.h"
#include "platform/net/https_client.h"

class TForm;

// The questionnaire host of the per-user settings store (QUESTIONNAIRE_KEY) with an
// optional ":port"; empty when unset (the default: nothing is ever posted) or when it holds
// anything but a host name, an address and a port, so that a setting can never change the
// path that is posted to.
std::string question_post_host();
// "https://" + the host + "/cgi-bin/uninstall.cgi"; empty without a host.
std::string questionnaire_url();

// The request settings of every post: the time-out (90 seconds) and the authorities to
// trust (the system's). Tests shorten the one and name their own authority.
plat::net::TRequestOptions& question_post_options();

// How a post reaches the network; tests put a recorder in.
using TPostForm = plat::net::TReply (*)(const std::string& url, const std::string& name, const std::string& value,
                                        const plat::net::TRequestOptions& options);
extern TPostForm post_formP;

// The form-posting component: it collects one form variable, a time-out and an address,
// then posts them. Each step gives "" or an error text that starts with its code.
class TFormPoster {
public:
    explicit TFormPoster(TForm* owner) : owneR(owner) {}
    TForm* Owner() const { return owneR; }

    std::string AddFormVar(const std::string& name, const std::string& value);
    std::string SetTimeout(int seconds);
    std::string SetUrl(const std::string& url);
    std::string Submit();
    // The reply's body of the last submit.
    std::string TransferredData(std::string& data) const;

private:
    TForm* owneR;
    std::string namE;
    std::string valuE;
    std::string urL;
    int secondS = 0;
    std::string replY;
};

struct TWebForm {
    int step = 0;
    // 0 no error; 11004 a page that cannot be reached (reported as an invalid page
    // submission, never tried again); otherwise the code at the head of the error text, 999
    // for a text without one.
    int status = 0;
    TString error;
    bool success = false;
    TFormPoster* component = nullptr;

    // One post in five counted steps; true when the reply holds "Success".
    bool SubmitData(const char* url, const char* data);
    void SaveError(const char* text);
    // 1 no error, -1 an invalid page submission, 0 any other problem (each reported).
    signed char CheckResult();
    // Up to three posts, ending at the first success or at an unreachable page.
    bool TrySubmit(const char* url, const char* data);

private:
    void ShowProblem();
};

// Sends the report as the questionnaire does: wrapped, framed, as 8-bit text (a character
// above 255 goes as '?'), up to three tries under the hourglass. True when the maker's server
// took it; false without a host, after every problem has been shown.
bool send_answers(TForm* owner, const TString& report);
