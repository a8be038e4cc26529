/*
 * Tests where the generator bank gets its keys: from digits fetched over TLS, from the entropy
 * timer when the request fails, or from the keys it already has. A test arranges the replies of a
 * local server or the host setting, calls new_rng or code that leads to it, and compares the
 * global keY and num_RNG with what create_keys_hex makes of the same digits. The fixture puts a UI
 * double in place whose slice() plays the timer, and restores service, options and environment
 * afterwards. Since the engine state is global, the bank must be copied before anything resets it.
 * The last test calls get_url and connection_ok directly.
 */
#include "crypto/random/random_source.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "crypto/bank/generator_bank.h"
#include "crypto/bank/random_draws.h"
#include "crypto/random/web_page.h"
#include "crypto/state/engine_state.h"
#include "platform/os/settings_store.h"
#include "tests/platform/net/test_tls_server.h"
#include "tests/support/text_printers.h"
#include "tests/support/ui_double.h"
#include "tests/support/work_folder.h"

namespace {

using namespace std::chrono_literals;
using nettest::http_reply;

// The entropy timer as the main form runs it, one tick per pass of pending messages.
constexpr char TIMER_DIGITS[] = "0123456789abcdef0fedcba98765";

struct TTimerUi : TUiDouble {
    void slice() override {
        ++slices;
        // A slice adds one digit at rng_nexT. The 28th also writes the terminator at index 28, and
        // later slices only raise the count, so the index stops there.
        if (rng_nexT < 28) {
            rng_timeR[rng_nexT] = TIMER_DIGITS[rng_nexT];
            if (++rng_nexT == 28)
                rng_timeR[28] = '\0';
        }
    }
};

// The keys that create_keys_hex makes of the given digits, from the same starting state.
std::vector<long long> keys_of(const char* hex) {
    // Without this reset the result could depend on what ran before. The second reset, after the
    // copy, leaves no trace of these keys, but it also wipes the bank, so callers save the bank's
    // own keys first.
    reset_engine_state();
    TString text = hex;
    EXPECT_TRUE(create_keys_hex(text));
    std::vector<long long> keys(keY, keY + num_RNG);
    reset_engine_state();
    return keys;
}

std::vector<long long> bank_keys() { return std::vector<long long>(keY, keY + num_RNG); }

// Digits for a request's count: the text of an ascending counter in hex.
std::string digits(int count) {
    // The step of 5 shares no factor with 16, so all sixteen digits come up before one repeats: 1,
    // 6, b, 0, 5 and so on. digits(n - 1) is digits(n) without its last character.
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "0123456789abcdef"[(i * 5 + 1) % 16];
    return text;
}

int requested_count(const nettest::TRequest& request) {
    // The count is the whole query: a target ending in "?42" gives 42. Without a question mark the
    // result is -1, for which digits() returns an empty string.
    const size_t q = request.target.find('?');
    return q == std::string::npos ? -1 : std::stoi(request.target.substr(q + 1));
}

class RandomSource : public testing::Test {
protected:
    RandomSource() : cA("random source test CA"), serveR(cA.Issue("IP:127.0.0.1")) {
        foldeR = make_work_folder("rng").string();
        saveD = web_page_options();
        web_page_options().ca_file = cA.WritePem(foldeR);
        web_page_options().timeout = 2s;
        // The host is a setting of the user's; this test's user has a store of its own.
        const char* config = std::getenv("XDG_CONFIG_HOME");
        // An optional keeps "not set" apart from "set to an empty text", so that the destructor
        // can unset the variable or put the old value back.
        saved_config_ = config ? std::optional<std::string>(config) : std::nullopt;
        ::setenv("XDG_CONFIG_HOME", (std::filesystem::path(foldeR) / "config").c_str(), 1);
        // Has to follow the setenv above, or the host would be written to the store of whoever
        // runs the tests.
        SetHost(ServiceHost());
        reset_engine_state();
        rng_nexT = 0;
        auto ui = std::make_unique<TTimerUi>();
        // The service owns the double; this plain pointer only watches it and is valid until the
        // destructor puts the previous service back.
        uI = ui.get();
        previouS = set_ui_service(std::move(ui));
    }
    ~RandomSource() override {
        set_ui_service(std::move(previouS));
        web_page_options() = saveD;
        if (saved_config_)
            ::setenv("XDG_CONFIG_HOME", saved_config_->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
        rng_nexT = 0;
        reset_engine_state();
        std::filesystem::remove_all(foldeR);
    }

    std::string ServiceHost() const { return "127.0.0.1:" + std::to_string(serveR.Port()); }
    // ASSERT_TRUE needs a function that returns void, and a failure leaves only this function, not
    // the test that called it.
    static void SetHost(const std::string& host) {
        ASSERT_TRUE(plat::os::write_setting(RANDOM_HOST_KEY, RANDOM_HOST_NAME, host));
    }

    // The service answers each request with what make turns its digit count into.
    void Answer(std::function<std::string(int count)> make) {
        // The handler runs after Answer has returned, so make is captured by value.
        serveR.Respond([make](const nettest::TRequest& r) { return http_reply("200 OK", make(requested_count(r))); });
    }

    // Three signs together: the bank equals the keys of the timer digits, the digit index is back
    // at 0, and at least 28 slices ran, one for each digit.
    bool UsedTimerDigits() const {
        const auto keys = bank_keys(); // before keys_of resets the engine
        return keys == keys_of(TIMER_DIGITS) && rng_nexT == 0 && uI->slices >= 28;
    }

    // Members are built in this order: serveR needs a certificate that cA issues, so cA has to
    // stand before it.
    nettest::TTestCa cA;
    nettest::TTlsServer serveR;
    std::string foldeR;
    plat::net::TRequestOptions saveD;
    TTimerUi* uI = nullptr;
    std::unique_ptr<TUiService> previouS;
    std::optional<std::string> saved_config_;
};

TEST_F(RandomSource, GoodReplyKeysTheBankWithOneGeneratorPer14Digits) {
    // One line feed after the digits is accepted; carriage return plus line feed counts as a
    // failed request in the next test.
    for (const bool line_feed : {false, true}) {
        Answer([line_feed](int count) { return digits(count) + (line_feed ? "\n" : ""); });
        new_rng(false);
        const auto requests = serveR.Requests();
        ASSERT_FALSE(requests.empty());
        const int count = requested_count(requests.back());
        EXPECT_THAT(requests.back().target, testing::StartsWith("/pelmora/rand_hex.php?"));
        EXPECT_EQ(count % 2, 0);
        EXPECT_GE(count, 28);
        EXPECT_LE(count, 70);
        // Rounds up, so a last group of fewer than 14 digits still gets a generator: 28 digits
        // give 27 / 14 + 1 = 2, 30 give 3 and 70 give 5.
        EXPECT_EQ(num_RNG, (count - 1) / 14 + 1);
        const auto keys = bank_keys(); // before keys_of resets the engine
        EXPECT_EQ(keys, keys_of(digits(count).c_str())) << line_feed;
        EXPECT_EQ(uI->slices, 0) << "no wait for the timer";
        reset_engine_state();
    }
}

// Every failed request falls back on the timer digits, through a wait that keeps messages running.
TEST_F(RandomSource, FailedRequestFallsBackOnTheTimerDigits) {
    // The client is given only cA's certificate as its authority, so this server is refused
    // although its certificate names the right address.
    nettest::TTestCa stranger("stranger");
    nettest::TTlsServer unverified(stranger.Issue("IP:127.0.0.1"));
    unverified.Reply(http_reply("200 OK", digits(70)));
    struct Case {
        const char* name;
        std::function<void()> arrange;
    };
    const Case cases[] = {
        {"one digit short", [&] { Answer([](int n) { return digits(n - 1); }); }},
        {"carriage return and line feed", [&] { Answer([](int n) { return digits(n) + "\r\n"; }); }},
        {"not hex", [&] { Answer([](int n) { return "g" + digits(n - 1); }); }},
        {"time-out",
         [&] {
             serveR.Hang();
             web_page_options().timeout = 200ms;
         }},
        {"redirect", [&] { serveR.Reply(http_reply("302 Found", digits(28), "Location: /elsewhere\r\n")); }},
        {"server error", [&] { serveR.Reply(http_reply("500 Internal Server Error", digits(28))); }},
        {"certificate refused", [&] { SetHost("127.0.0.1:" + std::to_string(unverified.Port())); }},
        {"no host", [&] { SetHost(""); }},
        {"a host with a path", [&] { SetHost(ServiceHost() + "/elsewhere?"); }},
    };
    for (const Case& c : cases) {
        c.arrange();
        // Counts from zero for each case, so UsedTimerDigits cannot pass on slices left from the
        // one before.
        uI->slices = 0;
        new_rng(false);
        EXPECT_TRUE(UsedTimerDigits()) << c.name;
        EXPECT_TRUE(uI->boxes.empty()) << c.name;
        // Host, time-out and engine are put back here because a case may have changed them and the
        // next one relies on them.
        SetHost(ServiceHost());
        web_page_options().timeout = 2s;
        reset_engine_state();
    }
    // The refusal must come before the request is sent, so the stranger's server has seen none.
    EXPECT_TRUE(unverified.Requests().empty());
}

TEST_F(RandomSource, NoHostMakesNoRequestAndWithoutWaitingKeepsTheBankKeys) {
    const struct {
        const char* name;
        std::function<void()> arrange;
    } cases[] = {
        {"a store that was never written",
         [&] { ::setenv("XDG_CONFIG_HOME", (std::filesystem::path(foldeR) / "fresh").c_str(), 1); }},
        {"an empty host", [] { SetHost(""); }},
    };
    for (const auto& c : cases) {
        c.arrange();
        EXPECT_EQ(random_service_host(), "") << c.name;
        // Gives the bank keys of its own first, so that "unchanged" can be told from "empty".
        setup_random();
        const auto before = bank_keys();
        uI->boxes.clear();
        // With true, new_rng does not wait for the timer: it shows one box and leaves the keys
        // alone, hence no slices below.
        new_rng(true);
        EXPECT_TRUE(serveR.Requests().empty()) << c.name;
        EXPECT_EQ(uI->texts(), std::vector<std::u16string>{u"Using default RNG"}) << c.name;
        EXPECT_EQ(bank_keys(), before) << c.name;
        EXPECT_EQ(uI->slices, 0) << c.name;
    }
}

TEST_F(RandomSource, RandomArrangementWithoutGeneratorsRekeysThroughTheService) {
    Answer([](int count) { return digits(count); });
    // An empty bank is what makes random_seq ask the service for new keys before it arranges the
    // list.
    num_RNG = 0;
    TListN<int> list("list", 10, 1);
    random_seq(list, 5);
    const auto requests = serveR.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(num_RNG, (requested_count(requests[0]) - 1) / 14 + 1);
}

TEST_F(RandomSource, PageLimitAndErrorTextsOfGetUrl) {
    TString url = serveR.Url("/page").c_str();
    // The limit itself is already too much: 72,989 characters pass and 72,990 are refused. The 0
    // passed to get_url means that the page is not cut.
    for (const int size : {72'989, 72'990}) {
        serveR.Reply(http_reply("200 OK", std::string(static_cast<size_t>(size), '7')));
        TString page, err;
        const bool ok = get_url(page, err, url, 0);
        if (size < MAX_WEB_PAGE) {
            EXPECT_TRUE(ok);
            EXPECT_EQ(page.Length(), size);
            EXPECT_TRUE(err.IsEmpty());
        } else {
            EXPECT_FALSE(ok);
            EXPECT_EQ(str(err), u"Webpage is too big (72990 bytes) - update this software!");
        }
    }
    // With a limit, a longer page contributes its first characters after what page held.
    serveR.Reply(http_reply("200 OK", "abcdefghij"));
    TString page = "xy", err;
    EXPECT_TRUE(get_url(page, err, url, 4));
    EXPECT_EQ(str(page), u"xyabcd");

    // Failures come upper-cased; a redirect counts as an answer only for a page that holds text.
    serveR.Reply(http_reply("302 Found", "moved", "Location: /x\r\n"));
    // The reply is the same both times. Only the earlier content of the page decides the result,
    // while the error text is set and the page kept in both.
    for (const bool filled : {false, true}) {
        TString p = filled ? "earlier" : "";
        TString e;
        EXPECT_EQ(get_url(p, e, url, 0), filled);
        EXPECT_EQ(str(e), u"151: HTTP PROTOCOL ERROR. 302 FOUND");
        EXPECT_EQ(str(p), filled ? u"earlier" : u"");
    }
    // The server still answers 302, which is enough for a connection; the 404 below is not, and
    // its reason comes back through the second argument.
    EXPECT_TRUE(connection_ok(url.Chr_ptr('U'), nullptr));
    serveR.Reply(http_reply("404 Not Found", ""));
    TString why;
    EXPECT_FALSE(connection_ok(url.Chr_ptr('U'), &why));
    EXPECT_EQ(str(why), u"151: HTTP PROTOCOL ERROR. 404 NOT FOUND");
}

} // namespace
