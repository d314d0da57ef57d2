#pragma once
// The XR module's callback hub: ten lists that kinds, statistics and the VR device layer join, run from the
// player loop's XR systems and frame hooks, from the player's pause callbacks and by the display kind. Its
// construction fills the loop's XR slots and hooks; its destruction empties them again.
//
//   Initialization/XREarlyUpdate        xrEarlyUpdateFirst, then xrEarlyUpdate
//   EarlyUpdate/XRUpdate                xrUpdate
//   FixedUpdate/XRFixedUpdate           xrFixedUpdate
//   frame-started hook                  renderThreadSync (only when it has entries, after the device's fence),
//                                       then frameStarted
//   frame-complete hook                 frameComplete
//   post-present hook                   framePostPresent
//   the player pauses (true) / resumes  pauseChanged
//   the display's focus changes         displayFocusChanged
//
// Main thread only. Created at start-up (before the other XR objects) or on first use; destroyed at shutdown.

#include "Runtime/Core/Callbacks/CallbackArray.h"

#include <cstdint>

class XRModuleCallbacks
{
public:
    static XRModuleCallbacks& Get();
    // Null when none exists; never creates one.
    static XRModuleCallbacks* GetIfExists();

    XRModuleCallbacks();
    ~XRModuleCallbacks();
    XRModuleCallbacks(const XRModuleCallbacks&) = delete;
    XRModuleCallbacks& operator=(const XRModuleCallbacks&) = delete;

    CallbackArray<> xrEarlyUpdateFirst;
    CallbackArray<> xrEarlyUpdate;
    CallbackArray<> xrUpdate;
    CallbackArray<> xrFixedUpdate;
    CallbackArray<> frameStarted;
    CallbackArray<> frameComplete;
    CallbackArray<> framePostPresent;
    CallbackArray<bool> pauseChanged;
    CallbackArray<bool> displayFocusChanged;
    CallbackArray<> renderThreadSync;

    // Takes a CPU fence from the graphics device now, for the next RunGPUSynchronisedList to wait on.
    void RecordGPUFence();
    // The device's graphics jobs synchronised at the wait-for-present point, the pending fence (or a new one)
    // waited on and cleared, then renderThreadSync run.
    void RunGPUSynchronisedList();
    bool HasPendingFence() const { return m_HasPendingFence; }

private:
    uint32_t m_PendingFence = 0;
    bool m_HasPendingFence = false;
};
