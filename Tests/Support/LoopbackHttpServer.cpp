/*
 * Runs a small threaded HTTP or HTTPS server over blocking sockets. The acceptor thread gives each
 * connection a thread running Serve, which does the TLS handshake if there is a context, reads one
 * request, records it and calls the handler if the body is whole. m_Lock guards the connection
 * list, the recorded requests and the TLS context. Serve never closes its socket: the acceptor or
 * the destructor does so after joining the thread.
 */
#include "Tests/Support/LoopbackHttpServer.h"

#include "Tests/Support/FixtureCertificate.h"

#include <openssl/pem.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>

std::string LoopbackHttpRequest::Header(const std::string& name) const
{
    for (const auto& [key, value] : headers)
        if (strcasecmp(key.c_str(), name.c_str()) == 0)
            return value;
    return {};
}

bool LoopbackHttpRequest::HasHeader(const std::string& name) const
{
    for (const auto& header : headers)
        if (strcasecmp(header.first.c_str(), name.c_str()) == 0)
            return true;
    return false;
}

bool LoopbackHttpConnection::Send(const void* bytes, size_t length)
{
    const char* p = static_cast<const char*>(bytes);
    while (length > 0)
    {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return; otherwise SIGPIPE
        // would end the test process.
        ssize_t n = m_Tls != nullptr ? SSL_write(static_cast<SSL*>(m_Tls), p, static_cast<int>(length))
                                     : ::send(m_Fd, p, length, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        // A blocking send may still take only part of the data, so the loop goes on from the first
        // unsent byte.
        p += n;
        length -= (size_t)n;
    }
    return true;
}

void LoopbackHttpConnection::StaySilent()
{
    // Polls the server's flag, so a silent handler returns within about 10 ms of the destructor
    // setting it and its thread can be joined.
    while (!m_Stopping)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

bool LoopbackHttpConnection::Receive(std::string& buffer)
{
    char chunk[16384];
    ssize_t n = m_Tls != nullptr ? SSL_read(static_cast<SSL*>(m_Tls), chunk, sizeof(chunk)) : ::recv(m_Fd, chunk, sizeof(chunk), 0);
    // Zero is an orderly close and a negative value an error; callers treat both as the end of the
    // input.
    if (n <= 0)
        return false;
    buffer.append(chunk, (size_t)n);
    return true;
}

// The delegated constructor has already opened the socket and started the acceptor. Since the
// object then counts as constructed, the throw below still runs the destructor, which joins that
// thread.
LoopbackHttpServer::LoopbackHttpServer(Handler handler, const FixtureCertificate& certificate)
    : LoopbackHttpServer(std::move(handler))
{
    SSL_CTX* context = SSL_CTX_new(TLS_server_method());
    BIO* certificateBio = BIO_new_mem_buf(certificate.certificatePEM.data(), (int)certificate.certificatePEM.size());
    BIO* keyBio = BIO_new_mem_buf(certificate.keyPEM.data(), (int)certificate.keyPEM.size());
    X509* x509 = PEM_read_bio_X509(certificateBio, nullptr, nullptr, nullptr);
    EVP_PKEY* key = PEM_read_bio_PrivateKey(keyBio, nullptr, nullptr, nullptr);
    const bool loaded = context != nullptr && x509 != nullptr && key != nullptr &&
        SSL_CTX_use_certificate(context, x509) == 1 && SSL_CTX_use_PrivateKey(context, key) == 1;
    // The context holds its own references to the certificate and the key, so the local ones are
    // dropped whether or not loading worked.
    X509_free(x509);
    EVP_PKEY_free(key);
    BIO_free(certificateBio);
    BIO_free(keyBio);
    if (!loaded)
        throw std::runtime_error("loopback server: the certificate does not load");
    // Set before any connection is served: the acceptor only hands connections to Serve.
    std::lock_guard<std::mutex> lock(m_Lock);
    m_TlsContext = context;
}

LoopbackHttpServer::LoopbackHttpServer(Handler handler, bool acceptNow) : m_Handler(std::move(handler))
{
    m_ListenFd = ::socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed port lets the kernel choose a free one, so servers running side by side do not
    // clash; getsockname reads the choice back into address.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    if (m_ListenFd < 0 || ::bind(m_ListenFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(m_ListenFd, 64) != 0 || ::getsockname(m_ListenFd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        throw std::runtime_error("loopback server: no socket");
    m_Port = ntohs(address.sin_port);
    if (acceptNow)
        StartAccepting();
}

void LoopbackHttpServer::StartAccepting()
{
    // A second call does nothing while the thread exists.
    if (!m_Acceptor.joinable())
        m_Acceptor = std::thread([this] { AcceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    // The flag goes up before the shutdown that wakes accept, so the acceptor finds it set. Once
    // the acceptor is joined, no connection can be added to the list.
    m_Stopping = true;
    ::shutdown(m_ListenFd, SHUT_RDWR);
    if (m_Acceptor.joinable())
        m_Acceptor.join();
    ::close(m_ListenFd);
    {
        // Shutting down the sockets wakes threads blocked in reads or writes. The lock is released
        // before the joins because Serve takes it to record its request, and holding it here would
        // deadlock.
        std::lock_guard<std::mutex> lock(m_Lock);
        for (const Connection& connection : m_Connections)
            ::shutdown(connection.fd, SHUT_RDWR);
    }
    for (Connection& connection : m_Connections)
    {
        // Closing comes after the join: a descriptor closed earlier could be reused by the process
        // while the thread still works with the number.
        connection.thread.join();
        ::close(connection.fd);
    }
    SSL_CTX_free(static_cast<SSL_CTX*>(m_TlsContext));
}

std::string LoopbackHttpServer::Url(const std::string& path) const
{
    return (m_TlsContext != nullptr ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(m_Port) + path;
}

std::vector<LoopbackHttpRequest> LoopbackHttpServer::GetRequests() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Requests;
}

std::string LoopbackHttpServer::Response(int status, const std::string& body, const std::string& extraHeaders)
{
    return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: " + std::to_string(body.size()) +
        "\r\nConnection: close\r\n" + extraHeaders + "\r\n" + body;
}

void LoopbackHttpServer::AcceptLoop()
{
    for (;;)
    {
        int fd = ::accept(m_ListenFd, nullptr, nullptr);
        if (fd < 0 || m_Stopping)
        {
            if (fd >= 0)
                ::close(fd);
            return;
        }
        std::lock_guard<std::mutex> lock(m_Lock);
        for (size_t i = 0; i < m_Connections.size();)
        {
            if (!m_Connections[i].finished->load())
            {
                ++i;
                continue;
            }
            // Joining under m_Lock cannot deadlock, because finished is set after Serve has
            // returned and the thread takes no lock after that.
            m_Connections[i].thread.join();
            ::close(m_Connections[i].fd);
            m_Connections.erase(m_Connections.begin() + (ptrdiff_t)i);
        }
        // Shared by the thread and the list entry, so the flag stays at one address when the
        // vector moves its entries.
        auto finished = std::make_shared<std::atomic<bool>>(false);
        m_Connections.push_back({std::thread([this, fd, finished] {
                                     Serve(fd);
                                     *finished = true;
                                 }),
                                 fd, finished});
    }
}

void LoopbackHttpServer::Serve(int fd)
{
    SSL* tls = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        if (m_TlsContext != nullptr)
            tls = SSL_new(static_cast<SSL_CTX*>(m_TlsContext));
    }
    if (tls != nullptr)
    {
        SSL_set_fd(tls, fd);
        if (SSL_accept(tls) != 1)
        {
            // A failed handshake ends here, before anything is recorded or handled.
            SSL_free(tls);
            ::shutdown(fd, SHUT_WR);
            return;
        }
    }
    LoopbackHttpConnection connection(fd, tls, m_Stopping);
    auto ReadMore = [&connection](int, std::string& into) { return connection.Receive(into); };
    std::string buffer;
    size_t headerEnd;
    // Searches the whole buffer after each read, so a blank line split between two reads is still
    // found. A peer that leaves before the end of the head is not recorded.
    while ((headerEnd = buffer.find("\r\n\r\n")) == std::string::npos)
        if (!ReadMore(fd, buffer))
            return;

    LoopbackHttpRequest request;
    std::string head = buffer.substr(0, headerEnd);
    // What remains is the start of the body, which often arrives together with the head.
    buffer.erase(0, headerEnd + 4);
    size_t lineEnd = head.find("\r\n");
    std::string requestLine = head.substr(0, lineEnd);
    size_t space1 = requestLine.find(' ');
    size_t space2 = requestLine.find(' ', space1 + 1);
    request.method = requestLine.substr(0, space1);
    // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the target is the 2 characters from 4:
    // "/a".
    request.target = requestLine.substr(space1 + 1, space2 - space1 - 1);
    // pos stands on the CRLF before the next header line. The head was cut before its final CRLF,
    // so the last line finds no end and finishes the loop.
    for (size_t pos = lineEnd; pos != std::string::npos && pos < head.size();)
    {
        size_t start = pos + 2;
        size_t end = head.find("\r\n", start);
        std::string line = head.substr(start, end == std::string::npos ? std::string::npos : end - start);
        size_t colon = line.find(':');
        if (colon != std::string::npos)
        {
            size_t valueStart = line.find_first_not_of(' ', colon + 1);
            request.headers.emplace_back(line.substr(0, colon), valueStart == std::string::npos ? "" : line.substr(valueStart));
        }
        pos = end;
    }

    if (strcasecmp(request.Header("Transfer-Encoding").c_str(), "chunked") == 0)
    {
        for (;;)
        {
            size_t sizeEnd;
            while ((sizeEnd = buffer.find("\r\n")) == std::string::npos)
                if (!ReadMore(fd, buffer))
                    goto recorded;
            // strtoul stops at the first character that is not a hex digit, so a chunk extension
            // after the size is ignored.
            size_t size = std::strtoul(buffer.c_str(), nullptr, 16);
            // A chunk is its size line, the data and a closing CRLF. For "5\r\nhello\r\n" sizeEnd
            // is 1, so 1 + 2 + 5 + 2 = 10 bytes are awaited, and the data starts at 3. The last
            // chunk, "0\r\n\r\n", takes 5 bytes and completes the body.
            while (buffer.size() < sizeEnd + 2 + size + 2)
                if (!ReadMore(fd, buffer))
                    goto recorded;
            request.body.append(buffer, sizeEnd + 2, size);
            buffer.erase(0, sizeEnd + 2 + size + 2);
            if (size == 0)
            {
                request.complete = true;
                break;
            }
        }
    }
    else
    {
        // Without the header the text is empty and the length 0, so a plain GET is complete at
        // once.
        size_t length = std::strtoul(request.Header("Content-Length").c_str(), nullptr, 10);
        while (buffer.size() < length)
            if (!ReadMore(fd, buffer))
                goto recorded;
        request.body = buffer.substr(0, length);
        request.complete = true;
    }

recorded:
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // Recorded before the handler answers, so a client holding a response can already find its
        // request in GetRequests. A request cut off in its body is recorded too, with complete
        // false.
        m_Requests.push_back(request);
    }
    if (request.complete)
        m_Handler(request, connection);
    // Ending the write side tells the peer that the body is over, which a response without
    // Content-Length depends on. The descriptor itself stays open for its owner to close.
    if (tls != nullptr)
    {
        SSL_shutdown(tls);
        SSL_free(tls);
    }
    ::shutdown(fd, SHUT_WR);
}
