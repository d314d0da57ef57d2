/*
 * Tracks live requests and polls pending work once a frame. Requests and pollables sit in separate
 * lists, each under its own lock, so polling does not hold up making or ending requests.
 * Initialising installs Update in the player loop; clean-up aborts what runs and takes it out
 * again.
 */
#include "Modules/ZorvaWebRequest/Public/ZorvaWebRequestManager.h"

#include "Modules/ZorvaWebRequest/Public/ZorvaWebRequest.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerLoopSystems.h"
#include "Runtime/Utilities/LogAssert.h"

ZorvaWebRequestManager& ZorvaWebRequestManager::Get()
{
    // Never destroyed: requests may end on other threads while the process exits.
    static ZorvaWebRequestManager* manager = ZORVA_NEW(ZorvaWebRequestManager, kMemWebRequest)();
    return *manager;
}

void ZorvaWebRequestManager::Initialize()
{
    m_Initialized = true;
}

void ZorvaWebRequestManager::Shutdown()
{
    Mutex::AutoLock lock(m_RequestLock);
    // Aborted requests stay listed; they leave through RemoveRequest. The lock keeps other threads
    // from changing the list during the loop.
    for (ZorvaWebRequest* request : m_Requests)
    {
        if (request->IsExecuting())
            request->Abort();
    }
    m_Initialized = false;
}

void ZorvaWebRequestManager::AddRequest(ZorvaWebRequest* request)
{
    // A refused request is merely unlisted: clean-up will not abort it and the count omits it.
    if (!m_Initialized)
    {
        ErrorString("Cannot create web request without initializing the system");
        return;
    }
    Mutex::AutoLock lock(m_RequestLock);
    m_Requests.push_back(request);
}

void ZorvaWebRequestManager::RemoveRequest(ZorvaWebRequest* request)
{
    Mutex::AutoLock lock(m_RequestLock);
    for (size_t i = 0; i < m_Requests.size(); ++i)
    {
        if (m_Requests[i] != request)
            continue;
        // The last entry fills the gap, so order is not kept: removing A from A, B, C leaves C, B.
        m_Requests[i] = m_Requests.back();
        m_Requests.pop_back();
        return;
    }
}

size_t ZorvaWebRequestManager::GetRequestCount()
{
    Mutex::AutoLock lock(m_RequestLock);
    return m_Requests.size();
}

void ZorvaWebRequestManager::AddPollable(WebRequestPollable* pollable)
{
    Mutex::AutoLock lock(m_PollLock);
    m_Poll.push_back(pollable);
}

void ZorvaWebRequestManager::Update()
{
    ZorvaWebRequestManager& manager = Get();
    Mutex::AutoLock lock(manager.m_PollLock);
    for (size_t i = 0; i < manager.m_Poll.size();)
    {
        if (!manager.m_Poll[i]->IsFinished())
        {
            ++i;
            continue;
        }
        // The index stays put, because the entry moved here has not been asked yet.
        manager.m_Poll[i] = manager.m_Poll.back();
        manager.m_Poll.pop_back();
    }
}

void InitializeZorvaWebRequestModule()
{
    ZorvaWebRequestManager& manager = ZorvaWebRequestManager::Get();
    if (manager.IsInitialized())
        return;
    manager.Initialize();
    GetPlayerLoopCallbacks().systems[kPlayerLoop_EarlyUpdate_ZorvaWebRequestUpdate] = &ZorvaWebRequestManager::Update;
}

void CleanupZorvaWebRequestModule()
{
    ZorvaWebRequestManager& manager = ZorvaWebRequestManager::Get();
    if (!manager.IsInitialized())
        return;
    manager.Shutdown();
    GetPlayerLoopCallbacks().systems[kPlayerLoop_EarlyUpdate_ZorvaWebRequestUpdate] = nullptr;
}
