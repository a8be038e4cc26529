// Sending the questionnaire's answers: to a TLS server on 127.0.0.1 with its own authority,
// or to a recorder where the number of tries matters, never to a real host.

#include <gmock/gmock.h>

#include "tests/platform/net/test_tls_server.h"
#include "tests/setup/question_fixture.h"

namespace {

using namespace std::chrono_literals;
using nettest::http_reply;
using testing::HasSubstr;
using testing::StartsWith;

// The form body back to the bytes that were posted.
std::string form_value(const std::string& body, const std::string& name) {
    const std::string head = name + "=";
    // A wrong body gives a marker in angle brackets, so the caller's comparison fails with a
    // readable text.
    if (body.rfind(head, 0) != 0)
        return "<no " + name + ">";
    std::string out;
    for (size_t i = head.size(); i < body.size(); ++i) {
        // A bare & separates form variables, while one inside the answer arrives as %26, so
        // meeting a bare one means that something follows the first variable.
        if (body[i] == '&')
            return "<a second variable>";
        // For %E9 the two digits give 233, one byte, and the index then skips them. A percent sign
        // without two characters after it is copied as it stands.
        if (body[i] == '%' && i + 2 < body.size()) {
            out += static_cast<char>(std::stoi(body.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += body[i] == '+' ? ' ' : body[i];
        }
    }
    return out;
}

int posts = 0;
std::string next_error;
short cursor_during_post = 0;
// Stands in for the real post through post_formP. An empty next_error gives NET_OK with the body
// "Success", the word the sender looks for; any other text gives code 1 with that text as the
// error.
plat::net::TReply record_post(const std::string&, const std::string&, const std::string&,
                              const plat::net::TRequestOptions&) {
    ++posts;
    cursor_during_post = ui().screen_cursor();
    plat::net::TReply reply;
    reply.code = next_error.empty() ? plat::net::NET_OK : 1;
    reply.error = next_error;
    reply.body = next_error.empty() ? "Success" : "";
    return reply;
}

// Runs the dialog against a real TLS server whose certificate comes from the test's own authority.
// SetUp hands that authority to the post options as ca_file, so the certificate can be verified,
// and points the host at the server's port. Tests that count tries put record_post in post_formP,
// and the server then sees nothing.
class QuestionSend : public TQuestionTest {
protected:
    QuestionSend() : ca_("Zelvane questionnaire CA"), server_(ca_.Issue("IP:127.0.0.1")) {}

    void SetUp() override {
        TQuestionTest::SetUp();
        question_post_options().ca_file = ca_.WritePem(home_.root.string());
        question_post_options().timeout = 2s;
        set_host("127.0.0.1:" + std::to_string(server_.Port()));
        // These two are file-level variables and would carry the previous test's values over.
        posts = 0;
        next_error.clear();
    }

    // Page 3 of a dialog with an answer, then Send Data.
    TQuestionDialog* send(const char16_t* text = u"It lacks a way to share keys.") {
        TQuestionDialog* d = show_dialog();
        choose(*d, 1);
        answer(*d, text);
        // The same button serves twice: this press leads to page 3, and the next one sends. The
        // dialog goes back to the caller, who must destroy it.
        press(control<TButton>(d, u"pContinuePB"));
        EXPECT_EQ(TQuestionDialogPeer::page(*d), 3);
        press(control<TButton>(d, u"pContinuePB"));
        return d;
    }
    std::vector<std::u16string> boxes() { return ui_->texts(); }
    static std::u16string contact() {
        TString text;
        contact_text(text);
        return text.Str_ptr();
    }
    // Builds the text of a problem box: "999: refused" at step 4 ends in "(at step# 4)". The step
    // is written as a single digit, so it must lie between 0 and 9.
    static std::u16string problem(const std::string& error, int step) {
        return u"Problem:\n    " + std::u16string(error.begin(), error.end()) + u"\n(at step# " +
               static_cast<char16_t>(u'0' + step) + u")";
    }

    // The authority must be declared before the server: members are initialised in the order of
    // their declaration, and server_ asks ca_ for its certificate.
    nettest::TTestCa ca_;
    nettest::TTlsServer server_;
};

TEST_F(QuestionSend, TheAnswersArriveAsOneEightBitVariable) {
    server_.Reply(http_reply("200 OK", "<html>Success</html>"));
    // é fits into 8 bits, the euro sign does not.
    TQuestionDialog* d = send(u"Too dear: 30 \u20AC for a caf\u00E9 owner.");
    EXPECT_EQ(d->ModalResult(), mrOk);
    EXPECT_TRUE(boxes().empty());
    const auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/cgi-bin/uninstall.cgi");
    // The expected bytes come from the dialog's own report, wrapped and turned to 8 bits as for
    // sending. The checks below then pin down details: the euro sign becomes a question mark, é
    // becomes byte E9, and no carriage return is left.
    TString expected = TQuestionDialogPeer::report(*d);
    wrap_for_sending(expected);
    const std::string sent = form_value(requests[0].body, "answers");
    EXPECT_EQ(sent, std::string(expected.Chr_ptr('8')));
    EXPECT_THAT(sent, HasSubstr("Too dear: 30 ? for a caf\xE9 owner."));
    EXPECT_THAT(sent, StartsWith("\n" + std::string(37, '=') + "\nUninstalling: Data Zelvane V1.420"));
    EXPECT_EQ(sent.find('\r'), std::string::npos);
    destroy_object(d);
}

// A reply with status 200 is not enough: the word is compared with its case. The dialog still
// closes with mrOk, as the user has been told how to reach the seller.
TEST_F(QuestionSend, OnlyTheExactWordSuccessCounts) {
    server_.Reply(http_reply("200 OK", "SUCCESS"));
    TQuestionDialog* d = send();
    // Three tries, each told, then the way to reach us.
    EXPECT_EQ(boxes(), (std::vector<std::u16string>{u"The website did not respond!", u"The website did not respond!",
                                                    u"The website did not respond!", contact()}));
    EXPECT_EQ(server_.Requests().size(), 3u);
    EXPECT_EQ(d->ModalResult(), mrOk);
    destroy_object(d);
}

TEST_F(QuestionSend, FailuresAreShownWithTheirStepThenTheContactText) {
    nettest::TTestCa stranger("Some other CA");
    nettest::TTlsServer unverified(stranger.Issue("IP:127.0.0.1"));
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string error_start;
        size_t requests;
    } cases[] = {
        // Each try's time runs out once the server holds its request, however long the
        // handshake took: the clock moves on by far more than the time-out with each request.
        {"time-out",
         [&] {
             server_.Hang();
             // The clock reads 0 before any request and 1073741824 after the first, so no real
             // waiting is needed.
             question_post_options().clock = [this] { return static_cast<int64_t>(server_.Requests().size()) << 30; };
         },
         "999: Operation timed out", 3},
        {"refused certificate", [&] { set_host("127.0.0.1:" + std::to_string(unverified.Port())); }, "999: ", 0},
        {"server error", [&] { server_.Reply(http_reply("503 Service Unavailable", "busy")); },
         "151: HTTP protocol error. 503 Service Unavailable", 3},
        {"refused connection", [&] { set_host("127.0.0.1:" + std::to_string(nettest::closed_port())); }, "999: ", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui_->boxes.clear();
        // The server keeps its requests from case to case, so only the difference belongs to this
        // one. Two cases point the host elsewhere and must add none.
        const size_t before = server_.Requests().size();
        c.arrange();
        TQuestionDialog* d = send();
        const auto shown = boxes();
        // The loop and the check after it index four boxes, so the test must stop here if there
        // are fewer.
        ASSERT_EQ(shown.size(), 4u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_THAT(to_utf8(shown[i]), StartsWith("Problem:\n    " + c.error_start));
            EXPECT_THAT(to_utf8(shown[i]), testing::EndsWith("\n(at step# 4)"));
        }
        EXPECT_EQ(shown[3], contact());
        EXPECT_EQ(d->ModalResult(), mrOk);
        EXPECT_EQ(server_.Requests().size() - before, c.requests);
        EXPECT_EQ(ui_->cursor, CURSOR_DEFAULT);
        destroy_object(d);
        // Both are put back for the next case, which would otherwise run with the jumping clock or
        // the wrong host.
        question_post_options().clock = nullptr;
        set_host("127.0.0.1:" + std::to_string(server_.Port()));
    }
}

// Code 11004 makes CheckResult return -1, which ends the tries at once, whereas a 999 error is
// tried three times.
TEST_F(QuestionSend, AnUnreachablePageIsTriedOnce) {
    post_formP = record_post;
    next_error = "11004: Could not resolve host: questions.example";
    TQuestionDialog* d = send();
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(boxes(),
              (std::vector<std::u16string>{u"Invalid page submission", u"The website did not respond!", contact()}));
    EXPECT_EQ(d->ModalResult(), mrOk);
    destroy_object(d);
}

TEST_F(QuestionSend, TheHourglassShowsDuringThePost) {
    post_formP = record_post;
    TQuestionDialog* d = send();
    EXPECT_EQ(posts, 1);
    // The cursor is noted inside record_post, because it is back to the default by the time send
    // returns.
    EXPECT_EQ(cursor_during_post, CURSOR_HOURGLASS);
    EXPECT_EQ(ui_->cursor, CURSOR_DEFAULT);
    EXPECT_TRUE(boxes().empty());
    destroy_object(d);
}

TEST_F(QuestionSend, WithoutAUsableHostNothingIsPosted) {
    post_formP = record_post;
    // An empty host, one with a path and query, one with a user name and one with a blank each
    // give an empty address, so the dialog goes straight to the contact text. A host with a port,
    // as below, is accepted.
    for (const std::string& host : {std::string(""), std::string("evil.example/other?x="),
                                    std::string("user@evil.example"), std::string("two words")}) {
        SCOPED_TRACE(host);
        ui_->boxes.clear();
        set_host(host);
        EXPECT_EQ(questionnaire_url(), "");
        TQuestionDialog* d = send();
        EXPECT_EQ(boxes(), std::vector<std::u16string>{contact()});
        EXPECT_EQ(d->ModalResult(), mrOk);
        destroy_object(d);
    }
    EXPECT_EQ(posts, 0);
    set_host("questions.example:8443");
    EXPECT_EQ(questionnaire_url(), "https://questions.example:8443/cgi-bin/uninstall.cgi");
}

// The status is the number before the colon, provided the colon stands at position 5 or earlier,
// counted from 0. "12345:" has it at 5 and gives 12345; "123456:" has it at 6 and gives 999, as
// does text without a number. The error text itself is kept whole.
TEST(WebForm, ErrorTextGivesTheStatus) {
    struct Case {
        const char* text;
        int status;
    } cases[] = {
        {"11004: Could not resolve host", 11004},
        {"151: HTTP protocol error. 404 Not Found", 151},
        {"999: Timeout was reached", 999},
        {"12345: five digits", 12345},
        {"123456: the colon past position 5", 999},
        {"no code at all", 999},
        {"abc: letters", 999},
        {": nothing before", 999},
    };
    for (const Case& c : cases) {
        TWebForm web;
        web.SaveError(c.text);
        EXPECT_EQ(web.status, c.status) << c.text;
        EXPECT_EQ(std::string(web.error.Chr_ptr('8')), c.text);
    }
}

TEST_F(QuestionSend, CheckResultAndTrySubmit) {
    TFormPoster poster(nullptr);
    TWebForm web;
    web.component = &poster;
    // The three results steer the tries: 1 means success, -1 means give up, and 0 means the
    // problem was shown and another try may follow.
    EXPECT_EQ(web.CheckResult(), 1);
    web.SaveError("11004: unknown host");
    EXPECT_EQ(web.CheckResult(), -1);
    web.SaveError("999: refused");
    web.step = 4;
    EXPECT_EQ(web.CheckResult(), 0);
    EXPECT_EQ(boxes(), (std::vector<std::u16string>{u"Invalid page submission", problem("999: refused", 4)}));

    ui_->boxes.clear();
    post_formP = record_post;
    // The error saved above is still in web, and a successful post must not be spoiled by it.
    EXPECT_TRUE(web.TrySubmit("https://127.0.0.1:9/cgi-bin/uninstall.cgi", "answers"));
    EXPECT_EQ(posts, 1);
    next_error = "999: refused";
    EXPECT_FALSE(web.TrySubmit("https://127.0.0.1:9/cgi-bin/uninstall.cgi", "answers"));
    // One post from the successful call and three from the failing one make 4, with one problem
    // box for each failed try.
    EXPECT_EQ(posts, 4);
    EXPECT_EQ(boxes(), std::vector<std::u16string>(3, problem("999: refused", 4)));
}

} // namespace
