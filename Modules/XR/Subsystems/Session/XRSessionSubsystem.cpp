/*
 * Passes the engine's frame and pause callbacks on to the session provider and turns a changed
 * tracking state into a script event. Start brings up the provider and then joins the hub; Stop
 * undoes this in reverse. Registration replaces an incomplete provider with the defaults, so the
 * steps call its functions without null checks.
 */
#include "Modules/XR/Subsystems/Session/XRSessionSubsystem.h"

#include "Modules/XR/XRModuleCallbacks.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "artifacts/iOS/codegenerator/XRScriptingClasses.h"

namespace
{
// Equals the initial last state, so a subsystem that never had a provider raises no event.
TrackingState TrackingStateOfNoSession(XRSubsystemHandle, void*)
{
    return kTrackingStateNone;
}

void SessionStepDoesNothing(XRSubsystemHandle, void*) {}

const SessionProvider kDefaultSessionProvider = {nullptr,
                                                 &TrackingStateOfNoSession,
                                                 &SessionStepDoesNothing,
                                                 &SessionStepDoesNothing,
                                                 &SessionStepDoesNothing,
                                                 &SessionStepDoesNothing};

// Start registers a non-const XRSessionSubsystem pointer as self, so casting back to exactly that
// type and dropping const is valid.
XRSessionSubsystem& From(const void* self)
{
    return *static_cast<XRSessionSubsystem*>(const_cast<void*>(self));
}

void RunEarlyUpdate(const void* self)
{
    From(self).EarlyUpdate();
}

void RunFrameStarted(const void* self)
{
    From(self).FrameStarted();
}

void RunPauseChanged(const void* self, bool paused)
{
    From(self).PauseChanged(paused);
}

const XRSessionSubsystemInterface s_SessionInterface = {
    &XRRegisterLifecycleProvider,
    &RegisterKindProvider<XRSessionSubsystem, SessionProvider, &XRSessionSubsystem::RegisterSessionProvider>};
} // namespace

const XRSessionSubsystemInterface& GetXRSessionInterface()
{
    return s_SessionInterface;
}

XRSessionSubsystem::XRSessionSubsystem() : provider(kDefaultSessionProvider) {}

XRSessionSubsystem::~XRSessionSubsystem()
{
    // The hub must not call a freed subsystem.
    if (running)
        LeaveHub();
}

int32_t XRSessionSubsystem::Initialize()
{
    return InitializeProvider();
}

int32_t XRSessionSubsystem::Start()
{
    // A repeated Start ends here, before the callbacks could be registered a second time.
    if (running)
        return kXRSuccess;
    const int32_t result = StartProvider();
    // A failed start returns before the hub is joined, so there is nothing to unregister.
    if (result != kXRSuccess)
        return result;
    XRModuleCallbacks& hub = XRModuleCallbacks::Get();
    hub.xrEarlyUpdateFirst.Register(&RunEarlyUpdate, this);
    hub.frameStarted.Register(&RunFrameStarted, this);
    hub.pauseChanged.Register(&RunPauseChanged, this);
    return kXRSuccess;
}

void XRSessionSubsystem::Stop()
{
    if (!running)
        return;
    // The hub is left first, so that no frame or pause callback reaches a provider already
    // stopped.
    LeaveHub();
    StopProvider();
}

void XRSessionSubsystem::LeaveHub()
{
    // The hub may be gone by now; then there is nothing to unregister from.
    XRModuleCallbacks* hub = XRModuleCallbacks::GetIfExists();
    if (hub == nullptr)
        return;
    // Function and self must be the same pairs that Start registered.
    hub->pauseChanged.Unregister(&RunPauseChanged, this);
    hub->frameStarted.Unregister(&RunFrameStarted, this);
    hub->xrEarlyUpdateFirst.Unregister(&RunEarlyUpdate, this);
}

void XRSessionSubsystem::Shutdown()
{
    ShutdownProvider();
}

ScriptingClassPtr XRSessionSubsystem::GetScriptSubsystemClass() const
{
    return XRScriptingClasses::Get().ClassAt(XRScriptingClasses::kPlace_xrSessionSubsystem);
}

int32_t XRSessionSubsystem::RegisterSessionProvider(const SessionProvider& given)
{
    if (given.GetTrackingState == nullptr || given.OnEarlyUpdate == nullptr || given.OnFrameStarted == nullptr ||
        given.OnApplicationPause == nullptr || given.OnApplicationResume == nullptr)
    {
        // One null function discards the whole set, user data included, so given functions never
        // mix with defaults.
        provider = kDefaultSessionProvider;
        return kXRInvalidArguments;
    }
    // The struct is copied and need not outlive the call, but what its user data points to must
    // stay valid while the steps use it.
    provider = given;
    return kXRSuccess;
}

void XRSessionSubsystem::EarlyUpdate()
{
    provider.OnEarlyUpdate(this, provider.userData);
}

void XRSessionSubsystem::FrameStarted()
{
    provider.OnFrameStarted(this, provider.userData);
    // Asked after the provider's own frame step, so a change made there is seen in the same frame.
    const TrackingState state = provider.GetTrackingState(this, provider.userData);
    if (state == m_LastTrackingState)
        return;
    // Stored before the event, so a script that reads the last state inside it gets the new one.
    // If successive frames report none, A, A, none, events come at the second and fourth only.
    m_LastTrackingState = state;
    m_LastChangeFrame = GetTrackingFrameCount();
    // The invocation reports a script exception itself.
    if (!scriptHandle.IsEmpty())
        Invoke_XRSessionSubsystem_InvokeTrackingStateChangedEvent(scriptHandle, state, nullptr);
}

void XRSessionSubsystem::PauseChanged(bool paused)
{
    if (paused)
        provider.OnApplicationPause(this, provider.userData);
    else
        provider.OnApplicationResume(this, provider.userData);
}
