#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A certificate authority and an HTTPS server made for one test: everything stays on 127.0.0.1,
// and the certificates live only as long as the test.
namespace nettest {

struct TKeyPair; // an OpenSSL key with its certificate

class TTestCa {
public:
    explicit TTestCa(const std::string& name);
    ~TTestCa();
    TTestCa(const TTestCa&) = delete;
    TTestCa& operator=(const TTestCa&) = delete;

    // A server certificate signed by this authority for the given subject alternative name,
    // such as "IP:127.0.0.1" or "DNS:other.example".
    std::shared_ptr<TKeyPair> Issue(const std::string& alt_name);
    // Writes the authority's certificate as PEM and returns the file's path.
    std::string WritePem(const std::string& folder) const;

private:
    std::shared_ptr<TKeyPair> selF;
};

struct TRequest {
    std::string method;
    std::string target;
    std::string head; // the request line and the headers as received
    std::string body;
};

// A full HTTP/1.1 reply with the given status line tail ("302 Found"), extra header lines and body.
std::string http_reply(const std::string& status, const std::string& body, const std::string& headers = "");

class TTlsServer {
public:
    explicit TTlsServer(std::shared_ptr<TKeyPair> certificate);
    ~TTlsServer();
    TTlsServer(const TTlsServer&) = delete;
    TTlsServer& operator=(const TTlsServer&) = delete;

    int Port() const { return porT; }
    std::string Url(const std::string& path) const;
    // What the server sends to every following request.
    void Reply(const std::string& raw);
    // Every following request gets what the handler makes of it.
    void Respond(std::function<std::string(const TRequest&)> handler);
    // Reads every following request and then sends nothing until the client gives up.
    void Hang();
    std::vector<TRequest> Requests() const;

private:
    void Serve();
    void Handle(int client);
    bool WaitReadable(int fd) const;

    std::shared_ptr<TKeyPair> certificatE;
    void* ctX = nullptr; // SSL_CTX
    int listeN = -1;
    int wakE[2] = {-1, -1};
    int porT = 0;
    mutable std::mutex muteX;
    std::string replY;
    std::function<std::string(const TRequest&)> handleR;
    bool hanG = false;
    std::vector<TRequest> requestS;
    std::thread threaD;
};

// A loopback port on which nothing listens.
int closed_port();

} // namespace nettest
