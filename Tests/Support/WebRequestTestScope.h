#pragma once
// What a web request needs around it in a test: the background job queue its steps run on and the virtual
// file system its file transfers use, each made when none exists. At the end the completions still queued for
// the main thread run (dropping their references), then what this scope made is destroyed.

#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"

class WebRequestTestScope
{
public:
    WebRequestTestScope() : m_OwnsQueue(GetBackgroundJobQueue() == nullptr), m_OwnsFileSystem(GetVirtualFileSystem() == nullptr)
    {
        if (m_OwnsQueue)
            CreateBackgroundJobQueue();
        if (m_OwnsFileSystem)
            CreateVirtualFileSystem();
    }
    ~WebRequestTestScope()
    {
        GetBackgroundJobQueue()->ExecuteMainThreadJobs();
        if (m_OwnsFileSystem)
            DestroyVirtualFileSystem();
        if (m_OwnsQueue)
            DestroyBackgroundJobQueue();
    }
    WebRequestTestScope(const WebRequestTestScope&) = delete;
    WebRequestTestScope& operator=(const WebRequestTestScope&) = delete;

private:
    bool m_OwnsQueue;
    bool m_OwnsFileSystem;
};
