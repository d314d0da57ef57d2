/*
 * Answers test requests from a map of paths to bytes and switches. Tests fill the map from their
 * own threads while connection threads of the inner HTTP server run Serve, so both sides take
 * m_Lock. Serve notes the path, copies the entry, and then sends without the lock, shaping the
 * response by the switches.
 */
#include "Tests/Support/LoopbackContentServer.h"

#include <algorithm>
#include <chrono>

namespace
{
constexpr const char* kRoot = "/content/";
// An endless body stops here should its peer never go.
constexpr size_t kEndlessBound = size_t{256} << 20;
} // namespace

LoopbackContentServer::LoopbackContentServer(bool acceptNow)
    : m_Server([this](const LoopbackHttpRequest& request, LoopbackHttpConnection& connection)
               { Serve(request, connection); },
               acceptNow)
{
}

LoopbackContentServer::~LoopbackContentServer()
{
    {
        // Set under the lock so that a handler about to wait cannot miss the notification. Without
        // the wake-up, joining the handlers in m_Server's destructor would last as long as the
        // longest delay.
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Stopping = true;
    }
    m_Stop.notify_all();
}

std::string LoopbackContentServer::BaseUrl() const
{
    return m_Server.Url(kRoot);
}

void LoopbackContentServer::Put(const std::string& path, std::string bytes)
{
    Put(path, std::move(bytes), Switches());
}

void LoopbackContentServer::Put(const std::string& path, std::string bytes, Switches switches)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Files[path] = Entry{std::move(bytes), switches};
}

void LoopbackContentServer::SetSwitches(const std::string& path, Switches switches)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    // Keeps the bytes already put. A path not yet known gets an entry with an empty body, which
    // then hides the fallback.
    m_Files[path].switches = switches;
}

void LoopbackContentServer::SetFallback(std::string bytes)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_HasFallback = true;
    m_Fallback = std::move(bytes);
}

std::vector<std::string> LoopbackContentServer::Requested() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Requested;
}

void LoopbackContentServer::Serve(const LoopbackHttpRequest& request, LoopbackHttpConnection& connection)
{
    const std::string root = kRoot;
    // "/content/manifest.json" becomes "manifest.json"; a target outside the root is kept whole,
    // with its leading slash.
    const std::string path = request.target.rfind(root, 0) == 0 ? request.target.substr(root.size()) : request.target;
    Entry entry;
    bool found;
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        m_Requested.push_back(path);
        auto it = m_Files.find(path);
        found = it != m_Files.end() || m_HasFallback;
        if (it != m_Files.end())
            entry = it->second;
        else if (m_HasFallback)
            entry.bytes = m_Fallback;
        // The wait releases m_Lock, so other requests are served meanwhile; the entry is already a
        // copy, and a Put during the delay does not alter this response.
        if (found && entry.switches.delayMilliseconds > 0)
            m_Stop.wait_for(lock, std::chrono::milliseconds(entry.switches.delayMilliseconds),
                            [this] { return m_Stopping; });
        if (m_Stopping)
            return;
    }
    if (!found)
    {
        connection.Send(LoopbackHttpServer::Response(404, "not here"));
        return;
    }
    const Switches& s = entry.switches;
    std::string head = "HTTP/1.1 " + std::to_string(s.status) + " X\r\nConnection: close\r\n";
    if (!s.omitLength)
        head += "Content-Length: " +
                std::to_string(s.declared >= 0 ? s.declared : static_cast<int64_t>(entry.bytes.size())) + "\r\n";
    head += "\r\n";
    if (!connection.Send(head))
        return;
    if (s.endless)
    {
        // An empty body would never advance the count, hence the check. A body of 1 MiB is sent at
        // most 256 times.
        for (size_t sent = 0; !entry.bytes.empty() && sent < kEndlessBound; sent += entry.bytes.size())
            if (!connection.Send(entry.bytes))
                return;
        return;
    }
    // With 10 bytes and cutAfter 4, the head still declares 10 but 4 are sent; a cutAfter beyond
    // the body sends all of it.
    const size_t length =
        s.cutAfter >= 0 ? std::min(entry.bytes.size(), static_cast<size_t>(s.cutAfter)) : entry.bytes.size();
    connection.Send(entry.bytes.data(), length);
}
