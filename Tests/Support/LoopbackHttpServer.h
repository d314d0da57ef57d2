#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for tests of the network code: every connection is served on its own
// thread by a handler that sees the parsed request and writes the raw response. Requests are recorded.
// Given a fixture certificate it speaks HTTPS; a client that refuses the certificate leaves no request.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

struct LoopbackHttpRequest
{
    std::string method;
    std::string target;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    bool complete = false; // the whole body arrived

    // The first value of the header (names compared without case); empty when absent.
    std::string Header(const std::string& name) const;
    bool HasHeader(const std::string& name) const;
};

class LoopbackHttpConnection
{
public:
    LoopbackHttpConnection(int fd, void* tls, const std::atomic<bool>& stopping) : m_Fd(fd), m_Tls(tls), m_Stopping(stopping) {}
    // False once the peer is gone.
    bool Send(const void* bytes, size_t length);
    bool Send(const std::string& text) { return Send(text.data(), text.size()); }
    // Keeps the connection open and silent until the server stops.
    void StaySilent();

    // Some bytes into the buffer; false once the peer is gone.
    bool Receive(std::string& buffer);

private:
    int m_Fd;
    void* m_Tls; // the connection's SSL, or null for plain HTTP
    const std::atomic<bool>& m_Stopping;
};

struct FixtureCertificate;

class LoopbackHttpServer
{
public:
    using Handler = std::function<void(const LoopbackHttpRequest&, LoopbackHttpConnection&)>;

    // With acceptNow false the socket listens (its port is known) but no thread serves it until
    // StartAccepting: a test that forks, such as one building data in a child, forks before it.
    explicit LoopbackHttpServer(Handler handler, bool acceptNow = true);
    LoopbackHttpServer(Handler handler, const FixtureCertificate& certificate);
    ~LoopbackHttpServer();
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    void StartAccepting();

    uint16_t GetPort() const { return m_Port; }
    std::string Url(const std::string& path) const;
    std::vector<LoopbackHttpRequest> GetRequests() const;

    // A whole response with a body and the given extra header lines ("Name: value\r\n" each).
    static std::string Response(int status, const std::string& body, const std::string& extraHeaders = "");

private:
    void AcceptLoop();
    void Serve(int fd);

    Handler m_Handler;
    void* m_TlsContext = nullptr; // SSL_CTX
    int m_ListenFd = -1;
    uint16_t m_Port = 0;
    std::atomic<bool> m_Stopping{false};
    std::thread m_Acceptor;
    mutable std::mutex m_Lock;
    // Served connections are joined and closed when the next one arrives, so that long runs (the fuzzer)
    // keep a bounded number of threads.
    struct Connection
    {
        std::thread thread;
        int fd;
        std::shared_ptr<std::atomic<bool>> finished;
    };
    std::vector<Connection> m_Connections;
    std::vector<LoopbackHttpRequest> m_Requests;
};
