#pragma once
// The list of live requests, so that module clean-up can abort those still running, and the per-frame
// poll of the EarlyUpdate slot "ZorvaWebRequestUpdate".

#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/dynamic_array.h"

class ZorvaWebRequest;

// Something asked once a frame whether it has finished; finished entries leave the list.
class WebRequestPollable
{
public:
    virtual ~WebRequestPollable() = default;
    virtual bool IsFinished() = 0;
};

class ZorvaWebRequestManager
{
public:
    static ZorvaWebRequestManager& Get();

    void Initialize();
    // Aborts every executing request and forgets the initialisation.
    void Shutdown();
    bool IsInitialized() const { return m_Initialized; }
    void AddRequest(ZorvaWebRequest* request);
    void RemoveRequest(ZorvaWebRequest* request);
    // Requests made and not yet destroyed (the last reference gone), any thread.
    size_t GetRequestCount();
    void AddPollable(WebRequestPollable* pollable);
    // Main thread, once a frame, before the main-thread jobs.
    static void Update();

private:
    ZorvaWebRequestManager() : m_Poll(kMemWebRequest), m_Requests(kMemWebRequest) {}

    Mutex m_PollLock;
    dynamic_array<WebRequestPollable*> m_Poll;
    bool m_Initialized = false;
    Mutex m_RequestLock;
    dynamic_array<ZorvaWebRequest*> m_Requests;
};

// The module's initialise and clean-up events.
void InitializeZorvaWebRequestModule();
void CleanupZorvaWebRequestModule();
