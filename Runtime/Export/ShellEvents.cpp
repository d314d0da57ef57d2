/*
 * Keeps work pending between two points of the frame: three plain flags for platform events and
 * one atomic bit mask for shell requests. Queueing only leaves a mark; the work runs when
 * DeliverIosPlatformEvents or ProcessShellRequests is called, so queueing twice before that still
 * gives one run.
 */
#include "Runtime/Export/ShellEvents.h"

#include <atomic>

#include "Runtime/Misc/PlatformShell.h"
#include "Runtime/BaseClasses/MessageData.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Misc/GameObjectUtility.h"

extern MessageIdentifier kOnApplicationPause;

namespace
{
// Main thread only.
bool s_DisplaysChanged = false;
bool s_PauseQueued = false;
bool s_ResumeQueued = false;

// One bit for each request, numbered by its enum value: kShellRequestSystemGestures is 2, so its
// mask is 1 << 2 = 4. The mask holds at most 32 requests.
std::atomic<uint32_t> s_ShellRequests{0};
ShellRequestHandler s_Handlers[kShellRequestCount] = {};

void SendApplicationPause(bool paused)
{
    MessageData data;
    data.SetData(paused, nullptr);
    SendMessageToEveryGameObject(kOnApplicationPause, data);
}

// Clears the flag before its event runs, so an event queued while delivering waits for the next step.
bool Take(bool& flag)
{
    const bool was = flag;
    flag = false;
    return was;
}
} // namespace

void QueueDisplaysChangedEvent()
{
    s_DisplaysChanged = true;
}

void QueueApplicationPauseEvent()
{
    s_PauseQueued = true;
}

void QueueApplicationResumeEvent()
{
    s_ResumeQueued = true;
}

bool IsApplicationPauseEventQueued()
{
    return s_PauseQueued;
}

bool IsApplicationResumeEventQueued()
{
    return s_ResumeQueued;
}

void DeliverIosPlatformEvents()
{
    if (Take(s_DisplaysChanged))
        ShellDisplaysChanged();
    // Pause goes out before resume whichever was queued first, so with both pending the last value
    // sent is false.
    if (Take(s_PauseQueued))
        SendApplicationPause(true);
    if (Take(s_ResumeQueued))
        SendApplicationPause(false);
}

void SetShellRequestHandler(ShellRequest request, ShellRequestHandler handler)
{
    if (request < kShellRequestCount)
        s_Handlers[request] = handler;
}

void QueueShellRequest(ShellRequest request)
{
    if (request < kShellRequestCount)
        s_ShellRequests.fetch_or(1u << request, std::memory_order_acq_rel);
}

bool IsShellRequestQueued(ShellRequest request)
{
    return request < kShellRequestCount && (s_ShellRequests.load(std::memory_order_acquire) & (1u << request)) != 0;
}

void ProcessShellRequests()
{
    // Reading and clearing are one atomic step; a separate load and store could lose a bit set
    // between them.
    const uint32_t queued = s_ShellRequests.exchange(0, std::memory_order_acq_rel);
    for (uint32_t request = 0; request < kShellRequestCount; ++request)
        if ((queued & (1u << request)) != 0 && s_Handlers[request] != nullptr)
            s_Handlers[request]();
}
