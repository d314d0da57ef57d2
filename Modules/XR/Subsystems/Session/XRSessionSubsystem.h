#pragma once
// The session kind: it ties the provider's session to the engine's frame and pause cycle. While running it
// calls the provider at "Initialization/XREarlyUpdate", at the frame-started hook and when the player pauses
// or resumes; after each frame start it asks for the tracking state and tells scripts of every change. The
// last state seen outlives Stop and Start, so a restart repeats no event for an unchanged state.

#include "Modules/XR/Subsystems/Session/XRSessionSubsystemInterface.h"
#include "Modules/XR/XRSubsystem.h"

#include <cstdint>

class XRSessionSubsystem : public XRSubsystem
{
public:
    XRSessionSubsystem();
    ~XRSessionSubsystem() override;

    int32_t Initialize() override;
    // 0 at once when running; otherwise the provider's start, then the three callbacks join the hub.
    int32_t Start() override;
    // Nothing unless running; then the callbacks leave the hub and the provider stops.
    void Stop() override;
    void Shutdown() override;
    ScriptingClassPtr GetScriptSubsystemClass() const override;

    // The interface entry's work: 2 with all five defaults back when any function is null.
    int32_t RegisterSessionProvider(const SessionProvider& given);

    // The frame steps, as the hub runs them.
    void EarlyUpdate();
    void FrameStarted();
    void PauseChanged(bool paused);

    TrackingState GetLastTrackingState() const { return m_LastTrackingState; }
    // The frame count at the last change of tracking state.
    uint32_t GetLastChangeFrame() const { return m_LastChangeFrame; }

    // Null user data, a tracking state of 0 and steps that do nothing until a provider registers.
    SessionProvider provider;

private:
    void LeaveHub();

    uint32_t m_LastChangeFrame = 0;
    TrackingState m_LastTrackingState = kTrackingStateNone;
};

// The current table, as registered.
const XRSessionSubsystemInterface& GetXRSessionInterface();
