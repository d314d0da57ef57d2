#include "Tests/Support/LoopbackHttpServer.h"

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
        ssize_t n = ::send(m_Fd, p, length, MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        p += n;
        length -= (size_t)n;
    }
    return true;
}

void LoopbackHttpConnection::StaySilent()
{
    while (!m_Stopping)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

LoopbackHttpServer::LoopbackHttpServer(Handler handler) : m_Handler(std::move(handler))
{
    m_ListenFd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    if (m_ListenFd < 0 || ::bind(m_ListenFd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(m_ListenFd, 64) != 0 || ::getsockname(m_ListenFd, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        throw std::runtime_error("loopback server: no socket");
    m_Port = ntohs(address.sin_port);
    m_Acceptor = std::thread([this] { AcceptLoop(); });
}

LoopbackHttpServer::~LoopbackHttpServer()
{
    m_Stopping = true;
    ::shutdown(m_ListenFd, SHUT_RDWR);
    m_Acceptor.join();
    ::close(m_ListenFd);
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        for (int fd : m_Fds)
            ::shutdown(fd, SHUT_RDWR);
    }
    for (auto& connection : m_Connections)
        connection.join();
    for (int fd : m_Fds)
        ::close(fd);
}

std::string LoopbackHttpServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_Port) + path;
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
        m_Fds.push_back(fd);
        m_Connections.emplace_back([this, fd] { Serve(fd); });
    }
}

namespace
{
// Reads until the buffer holds `needed` bytes; false when the peer closes first.
bool ReadMore(int fd, std::string& buffer)
{
    char chunk[16384];
    ssize_t n = ::recv(fd, chunk, sizeof(chunk), 0);
    if (n <= 0)
        return false;
    buffer.append(chunk, (size_t)n);
    return true;
}
} // namespace

void LoopbackHttpServer::Serve(int fd)
{
    std::string buffer;
    size_t headerEnd;
    while ((headerEnd = buffer.find("\r\n\r\n")) == std::string::npos)
        if (!ReadMore(fd, buffer))
            return;

    LoopbackHttpRequest request;
    std::string head = buffer.substr(0, headerEnd);
    buffer.erase(0, headerEnd + 4);
    size_t lineEnd = head.find("\r\n");
    std::string requestLine = head.substr(0, lineEnd);
    size_t space1 = requestLine.find(' ');
    size_t space2 = requestLine.find(' ', space1 + 1);
    request.method = requestLine.substr(0, space1);
    request.target = requestLine.substr(space1 + 1, space2 - space1 - 1);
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
            size_t size = std::strtoul(buffer.c_str(), nullptr, 16);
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
        m_Requests.push_back(request);
    }
    if (request.complete)
    {
        LoopbackHttpConnection connection(fd, m_Stopping);
        m_Handler(request, connection);
    }
    ::shutdown(fd, SHUT_WR);
}
