/*
 * Makes short-lived certificates and runs a one-thread HTTPS server on loopback that records
 * requests and answers them with a fixed or computed reply. make_certificate builds both the
 * self-signed authority and the certificates it signs; one of these goes to TTlsServer's
 * constructor, which sets up TLS, the listening socket and a wake-up pipe before it starts the
 * thread. That thread loops in Serve and hands one connection at a time to Handle. Test threads
 * change the reply and read the recorded requests under muteX, which Handle takes as well. The
 * destructor stops the thread through the pipe, which WaitReadable polls beside the socket.
 */
#include "tests/platform/net/test_tls_server.h"

#include <arpa/inet.h>
#include <csignal>
#include <fcntl.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

namespace nettest {

// Owns both pointers. The free functions accept null, so a pair left half built by a throwing
// require is still released. A copy would free them twice, which is why pairs travel as
// shared_ptr.
struct TKeyPair {
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    ~TKeyPair() {
        X509_free(cert);
        EVP_PKEY_free(key);
    }
};

namespace {

void require(bool ok, const char* what) {
    if (!ok)
        throw std::runtime_error(std::string("test TLS set-up failed: ") + what);
}

// The context carries issuer and subject because values such as "hash" and "keyid:always" are
// worked out from their keys; the subject's public key must therefore be set first. X509_add_ext
// stores a copy, so ext is freed here.
void add_extension(X509* cert, X509* issuer, int nid, const std::string& value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str());
    require(ext != nullptr, "extension");
    X509_add_ext(cert, ext, -1);
    X509_EXTENSION_free(ext);
}

// A certificate valid from an hour ago for a day, so that the clock of the machine hardly matters.
std::shared_ptr<TKeyPair> make_certificate(const std::string& common_name, const TKeyPair* issuer,
                                           const std::string& alt_name) {
    // One counter serves every authority in the process, so certificates made one after another
    // differ in serial number even under the same issuer.
    static long seriaL = 1;
    auto pair = std::make_shared<TKeyPair>();
    pair->key = EVP_EC_gen("P-256");
    require(pair->key != nullptr, "key");
    pair->cert = X509_new();
    X509* cert = pair->cert;
    // The version field counts from zero: 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), seriaL++);
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
    X509_set_pubkey(cert, pair->key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(common_name.c_str()),
                               -1, -1, 0);
    // Without an issuer the certificate is its own signer, so its subject name has to be filled in
    // before it is copied as the issuer name below.
    X509* signer = issuer ? issuer->cert : cert;
    X509_set_issuer_name(cert, X509_get_subject_name(signer));
    // The root gets this identifier too, because "keyid:always" on a certificate it signs needs
    // one to refer to.
    add_extension(cert, signer, NID_subject_key_identifier, "hash");
    if (issuer) {
        add_extension(cert, signer, NID_authority_key_identifier, "keyid:always");
        add_extension(cert, signer, NID_basic_constraints, "critical,CA:FALSE");
        add_extension(cert, signer, NID_key_usage, "critical,digitalSignature");
        add_extension(cert, signer, NID_ext_key_usage, "serverAuth");
        add_extension(cert, signer, NID_subject_alt_name, alt_name);
    } else {
        add_extension(cert, signer, NID_basic_constraints, "critical,CA:TRUE");
        add_extension(cert, signer, NID_key_usage, "critical,keyCertSign,cRLSign");
    }
    // Signing comes last since the signature covers every field and extension set above. X509_sign
    // returns the signature's size, hence the test for more than zero.
    require(X509_sign(cert, issuer ? issuer->key : pair->key, EVP_sha256()) > 0, "signature");
    return pair;
}

// Appends at most 4096 bytes. False stands for an orderly close and for an error alike; callers
// take both as the end of the stream.
bool read_some(SSL* ssl, std::string& into) {
    char buffer[4096];
    const int n = SSL_read(ssl, buffer, sizeof buffer);
    if (n <= 0)
        return false;
    into.append(buffer, static_cast<size_t>(n));
    return true;
}

} // namespace

TTestCa::TTestCa(const std::string& name) : selF(make_certificate(name, nullptr, "")) {}

TTestCa::~TTestCa() = default;

std::shared_ptr<TKeyPair> TTestCa::Issue(const std::string& alt_name) {
    return make_certificate("test server", selF.get(), alt_name);
}

// The file name is fixed, so a second authority written to the same folder replaces the first.
// Only the certificate is written, not the key.
std::string TTestCa::WritePem(const std::string& folder) const {
    const std::string path = folder + "/ca.pem";
    FILE* f = std::fopen(path.c_str(), "w");
    require(f != nullptr, "CA file");
    PEM_write_X509(f, selF->cert);
    std::fclose(f);
    return path;
}

// Each line in headers must bring its own CRLF, as in "Location: /x\r\n", because the blank line
// that ends the head follows directly. The length counts bytes, and the connection is announced as
// closing because Handle serves one request per connection.
std::string http_reply(const std::string& status, const std::string& body, const std::string& headers) {
    return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n" +
           headers + "\r\n" + body;
}

TTlsServer::TTlsServer(std::shared_ptr<TKeyPair> certificate) : certificatE(std::move(certificate)) {
    // A client that refuses our certificate hangs up while the handshake still writes to it.
    std::signal(SIGPIPE, SIG_IGN);
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    require(ctx != nullptr, "context");
    ctX = ctx;
    SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
    require(SSL_CTX_use_certificate(ctx, certificatE->cert) == 1, "server certificate");
    require(SSL_CTX_use_PrivateKey(ctx, certificatE->key) == 1, "server key");

    listeN = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    require(listeN >= 0, "socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port; getsockname below reads back which one it was.
    address.sin_port = 0;
    require(bind(listeN, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0, "bind");
    require(listen(listeN, 8) == 0, "listen");
    socklen_t length = sizeof address;
    getsockname(listeN, reinterpret_cast<sockaddr*>(&address), &length);
    porT = ntohs(address.sin_port);
    require(pipe2(wakE, O_CLOEXEC) == 0, "pipe");
    replY = http_reply("200 OK", "");
    // Started last: the thread uses the context, both descriptors and the reply as soon as it
    // runs.
    threaD = std::thread([this] { Serve(); });
}

// The order matters: the thread must be joined before the descriptors and the context it uses are
// released. The stop byte is never read, so the pipe stays readable and later WaitReadable calls
// also report the stop.
TTlsServer::~TTlsServer() {
    const char stop = 'x';
    [[maybe_unused]] const ssize_t n = write(wakE[1], &stop, 1);
    threaD.join();
    close(wakE[0]);
    close(wakE[1]);
    close(listeN);
    SSL_CTX_free(static_cast<SSL_CTX*>(ctX));
}

std::string TTlsServer::Url(const std::string& path) const {
    return "https://127.0.0.1:" + std::to_string(porT) + path;
}

void TTlsServer::Reply(const std::string& raw) {
    std::lock_guard lock(muteX);
    replY = raw;
    handleR = nullptr;
    hanG = false;
}

// The handler runs on the server thread while muteX is held, so it must not call Reply, Respond,
// Hang or Requests on the same server: the mutex is not recursive.
void TTlsServer::Respond(std::function<std::string(const TRequest&)> handler) {
    std::lock_guard lock(muteX);
    handleR = std::move(handler);
    hanG = false;
}

// Leaves the reply and the handler in place; a handler is still called for a hanging request, but
// its result is not sent.
void TTlsServer::Hang() {
    std::lock_guard lock(muteX);
    hanG = true;
}

std::vector<TRequest> TTlsServer::Requests() const {
    std::lock_guard lock(muteX);
    return requestS;
}

// True when fd has something to read; false when the server is being stopped.
bool TTlsServer::WaitReadable(int fd) const {
    pollfd fds[2] = {{fd, POLLIN, 0}, {wakE[0], POLLIN, 0}};
    // A signal can interrupt poll, which is then called again; the time-out of -1 waits without
    // limit.
    while (poll(fds, 2, -1) < 0) {
    }
    // A stop wins even if fd is readable too. An error or hang-up on fd also counts as readable,
    // and the read that follows finds it out.
    return (fds[1].revents & POLLIN) == 0;
}

void TTlsServer::Serve() {
    while (WaitReadable(listeN)) {
        const int client = accept4(listeN, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            continue;
        Handle(client);
        close(client);
    }
}

void TTlsServer::Handle(int client) {
    SSL* ssl = SSL_new(static_cast<SSL_CTX*>(ctX));
    SSL_set_fd(ssl, client);
    if (SSL_accept(ssl) != 1) { // e.g. the client refused our certificate
        ERR_clear_error();
        SSL_free(ssl);
        return;
    }
    // Decrypted bytes may already wait inside the TLS layer, where poll cannot see them.
    auto next = [&](std::string& into) {
        return (SSL_pending(ssl) > 0 || WaitReadable(client)) && read_some(ssl, into);
    };
    std::string data;
    size_t head_end = std::string::npos;
    while ((head_end = data.find("\r\n\r\n")) == std::string::npos)
        if (!next(data)) {
            SSL_free(ssl);
            return;
        }
    TRequest request;
    // The head keeps the CRLF of its last line and the body starts after all four bytes. For "GET
    // /a HTTP/1.1\r\nHost: h\r\n\r\n" the match is at 24, so the head has 26 characters and the
    // body starts at 28.
    request.head = data.substr(0, head_end + 2);
    request.body = data.substr(head_end + 4);
    const size_t space = request.head.find(' ');
    request.method = request.head.substr(0, space);
    // The target lies between the first two spaces: in "GET /a HTTP/1.1" they are at 3 and 6,
    // which leaves two characters, "/a".
    request.target = request.head.substr(space + 1, request.head.find(' ', space + 1) - space - 1);
    size_t expected = 0;
    if (const size_t at = request.head.find("Content-Length: "); at != std::string::npos)
        expected = std::stoul(request.head.substr(at + 16));
    // Part of the body may have come with the head. If the client closes early, the shorter body
    // is recorded and answered as it is.
    while (request.body.size() < expected)
        if (!next(request.body))
            break;

    std::string reply;
    bool hang = false;
    {
        std::lock_guard lock(muteX);
        // Recorded before anything is sent, so a client that has its answer finds the request in
        // Requests().
        requestS.push_back(request);
        reply = handleR ? handleR(request) : replY;
        hang = hanG;
    }
    if (hang) {
        // Nothing is sent; the client's time-out closes the connection, or the test ends.
        std::string ignored;
        while (next(ignored)) {
        }
    } else {
        SSL_write(ssl, reply.data(), static_cast<int>(reply.size()));
        SSL_shutdown(ssl);
    }
    ERR_clear_error();
    SSL_free(ssl);
}

// The socket is bound to get a free port number but never listens, and closing it gives the port
// back. Connections are then refused as long as no other program takes the port.
int closed_port() {
    const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    close(s);
    return ntohs(address.sin_port);
}

} // namespace nettest
