/*
 * Records each request, holds it while asked to, then answers it with the next scripted status.
 * Server threads run Serve while the test thread sets the script and waits; they share the state
 * under m_Lock and signal changes through m_Changed.
 */
#include "Tests/Support/LoopbackBackendServer.h"

#include <chrono>
#include <utility>

LoopbackBackendServer::LoopbackBackendServer()
    : m_Server([this](const LoopbackHttpRequest& request, LoopbackHttpConnection& connection)
               { Serve(request, connection); })
{
}

LoopbackBackendServer::~LoopbackBackendServer()
{
    {
        // Wakes held requests, which could otherwise keep the server's threads waiting when
        // m_Server is destroyed after this body.
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Stopping = true;
    }
    m_Changed.notify_all();
}

std::string LoopbackBackendServer::Url() const
{
    return m_Server.Url("/events");
}

void LoopbackBackendServer::AnswerWith(std::vector<int> statuses)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Statuses.assign(statuses.begin(), statuses.end());
}

void LoopbackBackendServer::Hold()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Holding = true;
}

void LoopbackBackendServer::Release()
{
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        m_Holding = false;
    }
    m_Changed.notify_all();
}

bool LoopbackBackendServer::WaitForRequests(size_t count, int milliseconds)
{
    std::unique_lock<std::mutex> lock(m_Lock);
    // Answers false if the time runs out first. Held requests count too, as Serve records them
    // before it waits.
    return m_Changed.wait_for(lock, std::chrono::milliseconds(milliseconds),
                              [&] { return m_Requests.size() >= count; });
}

std::vector<LoopbackHttpRequest> LoopbackBackendServer::Requests() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Requests;
}

void LoopbackBackendServer::Serve(const LoopbackHttpRequest& request, LoopbackHttpConnection& connection)
{
    int status = 200;
    {
        std::unique_lock<std::mutex> lock(m_Lock);
        m_Requests.push_back(request);
        m_Changed.notify_all();
        m_Changed.wait(lock, [this] { return !m_Holding || m_Stopping; });
        // Taken after the hold, so a script set meanwhile still applies. With {500} set, the first
        // request gets 500 and the next 200.
        if (!m_Statuses.empty())
        {
            status = m_Statuses.front();
            m_Statuses.pop_front();
        }
    }
    // The reason phrase on the wire is not the standard one: clients name the status themselves.
    connection.Send(LoopbackHttpServer::Response(status, "{}"));
}
