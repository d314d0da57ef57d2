#pragma once
// A game backend on 127.0.0.1 for tests of the event upload: it answers each request with the next status
// of a script (200 once the script is used up), and may hold requests unanswered until the test lets them
// go. Request bodies are kept in arrival order.

#include "Tests/Support/LoopbackHttpServer.h"

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

class LoopbackBackendServer
{
public:
    LoopbackBackendServer();
    ~LoopbackBackendServer();
    LoopbackBackendServer(const LoopbackBackendServer&) = delete;
    LoopbackBackendServer& operator=(const LoopbackBackendServer&) = delete;

    // The address events are posted to.
    std::string Url() const;
    // The statuses of the next requests, in order; later requests get 200.
    void AnswerWith(std::vector<int> statuses);
    // Requests that arrive from now on wait for Release (or the server's end) before they are answered.
    void Hold();
    void Release();
    // Waits up to the milliseconds until this many requests have arrived.
    bool WaitForRequests(size_t count, int milliseconds);
    std::vector<LoopbackHttpRequest> Requests() const;

private:
    void Serve(const LoopbackHttpRequest& request, LoopbackHttpConnection& connection);

    mutable std::mutex m_Lock;
    std::condition_variable m_Changed;
    std::deque<int> m_Statuses;
    std::vector<LoopbackHttpRequest> m_Requests;
    bool m_Holding = false;
    bool m_Stopping = false;
    // Last, so that its threads end before the state they use goes.
    LoopbackHttpServer m_Server;
};
