#pragma once
// A content server on 127.0.0.1 for tests of the content updates: it serves the files put under its paths
// (manifests and packages) and answers 404 for the others. Each file may be served with another status,
// after a delay, without a declared length (the body then ends when the connection closes), cut short
// after a number of bytes while declaring the whole length, declaring another length than it sends, or
// repeated without end (until the peer goes, or a bound of 256 MiB).

#include "Tests/Support/LoopbackHttpServer.h"

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class LoopbackContentServer
{
public:
    struct Switches
    {
        int status = 200;
        int delayMilliseconds = 0;
        bool omitLength = false;
        int64_t cutAfter = -1; // bytes sent before the connection closes; -1 sends the whole body
        int64_t declared = -1; // the Content-Length declared; -1 declares the body's own length
        bool endless = false;  // the body is sent again and again
    };

    // acceptNow false: see LoopbackHttpServer.
    explicit LoopbackContentServer(bool acceptNow = true);
    ~LoopbackContentServer();
    LoopbackContentServer(const LoopbackContentServer&) = delete;
    LoopbackContentServer& operator=(const LoopbackContentServer&) = delete;

    void StartAccepting() { m_Server.StartAccepting(); }
    // The address below which the files lie, ending with '/': "http://127.0.0.1:<port>/content/".
    std::string BaseUrl() const;
    // Serves the bytes under the path below the base address ("manifest.json", "chapters/2/...").
    void Put(const std::string& path, std::string bytes);
    void Put(const std::string& path, std::string bytes, Switches switches);
    void SetSwitches(const std::string& path, Switches switches);
    // What the paths without a file of their own answer with 200; unset, they answer 404.
    void SetFallback(std::string bytes);
    // The paths asked for, below the base address, in order.
    std::vector<std::string> Requested() const;

private:
    struct Entry
    {
        std::string bytes;
        Switches switches;
    };
    void Serve(const LoopbackHttpRequest& request, LoopbackHttpConnection& connection);

    mutable std::mutex m_Lock;
    std::condition_variable m_Stop;
    bool m_Stopping = false;
    std::map<std::string, Entry> m_Files;
    bool m_HasFallback = false;
    std::string m_Fallback;
    std::vector<std::string> m_Requested;
    LoopbackHttpServer m_Server; // last: it stops, and its handlers end, before the files go
};
