#pragma once
// What scripts and the shell leave for each other between two frames. Platform events: the shell queues them
// and the player-loop system "EarlyUpdate/DeliverIosPlatformEvents" delivers them in the next step. Shell
// requests: scripts queue them (from any thread) and the shell runs them at the start of its next repaint.

#include <cstdint>

void QueueDisplaysChangedEvent();
void QueueApplicationPauseEvent();
void QueueApplicationResumeEvent();
bool IsApplicationPauseEventQueued();
bool IsApplicationResumeEventQueued();
// Each queued event once, in this order: displays changed, "OnApplicationPause" true, then false.
void DeliverIosPlatformEvents();

enum ShellRequest : uint32_t
{
    kShellRequestShowKeyboard = 0,
    kShellRequestHomeIndicator,
    kShellRequestSystemGestures,
    kShellRequestReserved, // queued by the bindings; nothing handles it
    kShellRequestCount,
};
typedef void (*ShellRequestHandler)();

// The shell's handler of a request (the keyboard, the view controller); null leaves it unhandled.
void SetShellRequestHandler(ShellRequest request, ShellRequestHandler handler);
void QueueShellRequest(ShellRequest request);
bool IsShellRequestQueued(ShellRequest request);
// Runs and clears the queued requests in request order; a request queued while they run waits for the next.
void ProcessShellRequests();
