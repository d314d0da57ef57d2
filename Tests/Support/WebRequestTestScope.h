#pragma once
// What a web request needs around it in a test: the background job queue its steps run on and the virtual
// file system its file transfers use, each made when none exists. Requests a test leaves running (a report sent
// and forgotten) still read the platform shell and schedule their steps: WaitForRequests waits for them to end,
// and the scope's end waits too, then runs the completions still queued for the main thread (dropping their
// references) and destroys what this scope made.

#include "Modules/ZorvaWebRequest/Public/ZorvaWebRequestManager.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

#include <chrono>
#include <cstddef>
#include <thread>

class WebRequestTestScope
{
public:
    WebRequestTestScope()
        : m_OwnsQueue(GetBackgroundJobQueue() == nullptr), m_OwnsFileSystem(GetVirtualFileSystem() == nullptr),
          m_RequestsBefore(ZorvaWebRequestManager::Get().GetRequestCount())
    {
        if (m_OwnsQueue)
            CreateBackgroundJobQueue();
        if (m_OwnsFileSystem)
            CreateVirtualFileSystem();
    }
    ~WebRequestTestScope()
    {
        WaitForRequests();
        GetBackgroundJobQueue()->ExecuteMainThreadJobs();
        if (m_OwnsFileSystem)
            DestroyVirtualFileSystem();
        if (m_OwnsQueue)
            DestroyBackgroundJobQueue();
    }
    WebRequestTestScope(const WebRequestTestScope&) = delete;
    WebRequestTestScope& operator=(const WebRequestTestScope&) = delete;

    // Waits (real time, at most ten seconds, the main-thread completions run meanwhile) until every request made
    // since the scope began is destroyed; false when some still lives.
    bool WaitForRequests()
    {
        for (int i = 0; i < 5000; ++i)
        {
            GetBackgroundJobQueue()->ExecuteMainThreadJobs();
            if (ZorvaWebRequestManager::Get().GetRequestCount() <= m_RequestsBefore)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }

private:
    bool m_OwnsQueue;
    bool m_OwnsFileSystem;
    size_t m_RequestsBefore;
};
