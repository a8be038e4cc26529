/*
 * Checks the HTTPS client against a real TLS server on the loopback address. The fixture creates a
 * test authority, lets it issue the server's certificate and hands its PEM file to the client, so
 * that verification runs as in normal use. A test sets the reply, makes the request and then
 * compares both the reply object and the requests the server recorded. Failures come back as a
 * code and a text that starts with a number, and an empty request list proves that the client
 * stopped before sending anything.
 */
#include "platform/net/https_client.h"

#include <curl/curl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "tests/platform/net/test_tls_server.h"
#include "tests/support/work_folder.h"

namespace {

using namespace plat::net;
using namespace std::chrono_literals;
using nettest::http_reply;
using testing::HasSubstr;
using testing::StartsWith;

class HttpsClient : public testing::Test {
protected:
    HttpsClient() : cA("Zelvane test CA"), serveR(cA.Issue("IP:127.0.0.1")) {
        // The folder holds the authority's certificate file, which the client reads by path, so it
        // has to stay until the destructor removes it.
        foldeR = make_work_folder("net").string();
        optionS.ca_file = cA.WritePem(foldeR);
        optionS.timeout = 2s;
    }
    ~HttpsClient() override { std::filesystem::remove_all(foldeR); }

    // The authority must be declared before the server: members are built in this order, and the
    // server's certificate is issued by the authority.
    nettest::TTestCa cA;
    nettest::TTlsServer serveR;
    std::string foldeR;
    TRequestOptions optionS;
};

TEST_F(HttpsClient, GetReturnsTheReplyBody) {
    const std::string digits = "0123456789abcdefABCDEF012345\n";
    serveR.Reply(http_reply("200 OK", digits));
    const TReply reply = https_get(serveR.Url("/pelmora/rand_hex.php?28"), optionS);
    ASSERT_TRUE(reply.ok()) << reply.error;
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, digits);
    EXPECT_EQ(reply.error, "");
    const auto requests = serveR.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    // The query belongs to the recorded target, so the "?28" must arrive unchanged.
    EXPECT_EQ(requests[0].target, "/pelmora/rand_hex.php?28");
}

// Redirects are reported, never followed; the text names the status in fixed words whatever the
// server wrote, and the body still arrives.
TEST_F(HttpsClient, StatusOtherThanSuccessIsAnErrorTextWithItsCodeFirst) {
    struct Case {
        std::string status;
        std::string headers;
        long number;
        std::string error;
    };
    // The redirect leads back to the same server, so following it would show up as a second
    // request there.
    const std::string elsewhere = "Location: " + serveR.Url("/elsewhere") + "\r\n";
    // The words come from the number: "302 Something Else" is still reported as "Found", and 599,
    // which has no known wording, is reported by its number alone.
    const Case cases[] = {
        {"302 Found", elsewhere, 302, "151: HTTP protocol error. 302 Found"},
        {"301 Moved Permanently", "Location: http://127.0.0.1:1/\r\n", 301,
         "151: HTTP protocol error. 301 Moved Permanently"},
        {"302 Something Else", elsewhere, 302, "151: HTTP protocol error. 302 Found"},
        {"404 Not Found", "", 404, "151: HTTP protocol error. 404 Not Found"},
        {"500 Internal Server Error", "", 500, "151: HTTP protocol error. 500 Internal Server Error"},
        {"599 Odd", "", 599, "151: HTTP protocol error. 599"},
    };
    size_t seen = 0;
    for (const Case& c : cases) {
        serveR.Reply(http_reply(c.status, "moved", c.headers));
        const TReply reply = https_get(serveR.Url("/pelmora/rand_hex.php?30"), optionS);
        EXPECT_EQ(reply.code, NET_HTTP_STATUS) << c.status;
        EXPECT_EQ(reply.status, c.number);
        EXPECT_EQ(reply.error, c.error);
        EXPECT_EQ(reply.body, "moved");
        // Each case may add exactly one request to the server's list.
        EXPECT_EQ(serveR.Requests().size(), ++seen) << "followed the redirect of " << c.status;
    }
}

TEST_F(HttpsClient, CertificateThatDoesNotVerifyIsRefusedBeforeAnyRequest) {
    nettest::TTestCa stranger("Some other CA");
    struct Case {
        const char* name;
        std::shared_ptr<nettest::TKeyPair> certificate;
        bool explicit_ca;
    };
    // Each row breaks one condition: the signer, the host name, or the authority the client was
    // told about. The last certificate would pass if the CA file were given.
    const Case cases[] = {
        {"signed by another authority", stranger.Issue("IP:127.0.0.1"), true},
        {"issued for another host", cA.Issue("DNS:other.example"), true},
        {"authority unknown to the system store", cA.Issue("IP:127.0.0.1"), false},
    };
    for (const Case& c : cases) {
        nettest::TTlsServer server(c.certificate);
        server.Reply(http_reply("200 OK", "secret"));
        TRequestOptions options = optionS;
        // Without a CA file the client falls back to the system store, which does not know the
        // test authority.
        if (!c.explicit_ca)
            options.ca_file.clear();
        // Both requests are made while the list is built, before the first reply is checked. The
        // server has "secret" ready, so an empty body shows that nothing of it came through.
        for (const TReply& reply :
             {https_get(server.Url("/x"), options), https_post_form(server.Url("/x"), "answers", "text", options)}) {
            EXPECT_EQ(reply.code, NET_FAILED) << c.name;
            EXPECT_THAT(reply.error, StartsWith("999: ")) << c.name;
            EXPECT_EQ(reply.body, "") << c.name;
        }
        EXPECT_TRUE(server.Requests().empty()) << c.name;
    }
}

// The time-out ends a request that has sent all it had: measured on a clock that moves on
// only once the server holds the request, so that the wait for the answer is what runs out.
TEST_F(HttpsClient, ServerThatNeverAnswersTimesOut) {
    serveR.Hang();
    // The clock reads 0 until the first request has arrived and then jumps by 2^30 for each one.
    // The second call starts at 2^30 and sees 2^31 once its own request is in, so it times out in
    // the same way. The cast comes first to make the shift a 64-bit one.
    optionS.clock = [this] { return static_cast<int64_t>(serveR.Requests().size()) << 30; };
    for (const TReply& reply :
         {https_get(serveR.Url("/slow"), optionS), https_post_form(serveR.Url("/slow"), "answers", "text", optionS)}) {
        EXPECT_EQ(reply.code, NET_FAILED);
        // The text gives the configured limit of 2 s and not the time on the clock, which has
        // jumped much further.
        EXPECT_EQ(reply.error, "999: Operation timed out after 2000 milliseconds");
        EXPECT_EQ(reply.status, 0);
    }
    EXPECT_EQ(serveR.Requests().size(), 2u);
}

// A server that takes the connection and never answers the handshake is given up on by the
// same time-out, on the real clock.
TEST_F(HttpsClient, ServerThatNeverShakesHandsTimesOut) {
    const int mute = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(mute, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is left at 0, so the kernel picks a free one; getsockname below reads it back for
    // the address.
    ASSERT_EQ(bind(mute, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(mute, 4), 0); // the kernel completes the connection; nobody accepts it
    socklen_t length = sizeof address;
    ASSERT_EQ(getsockname(mute, reinterpret_cast<sockaddr*>(&address), &length), 0);
    // This wait takes real time, so the limit is shorter than the fixture's 2 s.
    optionS.timeout = 300ms;
    const TReply reply = https_get("https://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/x", optionS);
    close(mute);
    // The milliseconds in the text are not compared, because on the real clock they may vary.
    EXPECT_THAT(reply.error, testing::AllOf(StartsWith("999: "), HasSubstr("timed out after")));
}

TEST_F(HttpsClient, RefusedConnectionIsAnErrorText) {
    // The port comes from closed_port, so the connection itself is what fails, before any TLS
    // handshake.
    const std::string url = "https://127.0.0.1:" + std::to_string(nettest::closed_port()) + "/x";
    const TReply reply = https_get(url, optionS);
    EXPECT_EQ(reply.code, NET_FAILED);
    EXPECT_THAT(reply.error, StartsWith("999: "));
}

TEST_F(HttpsClient, OnlyHttpsAddressesAreRequested) {
    const std::string port = std::to_string(serveR.Port());
    for (const std::string& url :
         {"http://127.0.0.1:" + port + "/x", "ftp://127.0.0.1:" + port + "/x", "127.0.0.1:" + port + "/x",
          std::string("file:///etc/passwd"), std::string("https://"), std::string("")}) {
        for (const TReply& reply : {https_get(url, optionS), https_post_form(url, "answers", "a", optionS)}) {
            EXPECT_EQ(reply.code, NET_FAILED) << url;
            EXPECT_EQ(reply.error, "999: Only https addresses are allowed") << url;
        }
    }
    EXPECT_TRUE(serveR.Requests().empty());
    serveR.Reply(http_reply("200 OK", "fine"));
    // The scheme is compared without regard to case, so capitals pass and the request succeeds.
    EXPECT_TRUE(https_get("HTTPS://127.0.0.1:" + port + "/x", optionS).ok());
}

TEST_F(HttpsClient, ReplyBeyondTheLimitFails) {
    optionS.max_body = 1000;
    for (const bool announced : {true, false}) {
        // The limit itself is allowed: 1000 bytes pass, and 1001 are the first to fail.
        for (const size_t size : {size_t{1000}, size_t{1001}, size_t{100'000}}) {
            const std::string body(size, 'a');
            // Without a length in the head the limit must hold while the body streams in.
            serveR.Reply(announced ? http_reply("200 OK", body)
                                   : "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + body);
            const TReply reply = https_get(serveR.Url("/big"), optionS);
            if (size <= optionS.max_body) {
                EXPECT_TRUE(reply.ok()) << reply.error;
                EXPECT_EQ(reply.body.size(), size);
            } else {
                EXPECT_EQ(reply.error, "999: The reply is larger than 1000 bytes") << size << announced;
                // A reply that is too large gives no body at all, so a caller cannot take the
                // first 1000 bytes for the whole.
                EXPECT_EQ(reply.body, "");
            }
        }
    }
}

TEST_F(HttpsClient, FormPostSendsOneEncodedVariableAndReturnsTheReply) {
    serveR.Reply(http_reply("200 OK", "Success\n"));
    // Long enough that a client waiting for "100 Continue" would stall.
    const std::string value = "Reason: a b&c=d+e\n\xC3\xBC" + std::string(2000, 'x');
    const TReply reply = https_post_form(serveR.Url("/cgi-bin/uninstall.cgi"), "answers", value, optionS);
    ASSERT_TRUE(reply.ok()) << reply.error;
    EXPECT_EQ(reply.body, "Success\n");
    const auto requests = serveR.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].target, "/cgi-bin/uninstall.cgi");
    EXPECT_THAT(requests[0].head, HasSubstr("Content-Type: application/x-www-form-urlencoded\r\n"));
    EXPECT_THAT(requests[0].head, testing::Not(HasSubstr("Expect:")));
    // A blank is sent as %20 and not as '+', and a real plus as %2B. The '&' and '=' inside the
    // value are escaped too, so the server sees a single variable. The two UTF-8 bytes C3 BC are
    // escaped one by one.
    EXPECT_EQ(requests[0].body, "answers=Reason%3A%20a%20b%26c%3Dd%2Be%0A%C3%BC" + std::string(2000, 'x'));
}

TEST_F(HttpsClient, FormPostServerErrorArrivesWithItsCodeFirst) {
    serveR.Reply(http_reply("503 Service Unavailable", "busy"));
    const TReply reply = https_post_form(serveR.Url("/cgi-bin/uninstall.cgi"), "answers", "x", optionS);
    EXPECT_EQ(reply.code, NET_HTTP_STATUS);
    EXPECT_EQ(reply.error, "151: HTTP protocol error. 503 Service Unavailable");
    // The server's own text is kept beside the error, so a caller can still show it.
    EXPECT_EQ(reply.body, "busy");
}

// A label of 64 characters is longer than a name may have, so the look-up fails on this machine
// without a question going to any name server.
TEST(HttpsClientNames, FailedNameLookUpHasItsOwnCode) {
    const std::string url = "https://" + std::string(64, 'a') + ".invalid/x";
    TRequestOptions options;
    options.timeout = 2s;
    for (const TReply& reply : {https_get(url, options), https_post_form(url, "answers", "a", options)}) {
        // The code for an unknown host is separate from the general failure, which the last check
        // expects for a connection that could not be made.
        EXPECT_EQ(reply.code, NET_HOST_NOT_FOUND);
        EXPECT_THAT(reply.error, StartsWith("11004: "));
    }
    EXPECT_EQ(code_for_transfer_failure(CURLE_COULDNT_CONNECT), NET_FAILED);
}

} // namespace
