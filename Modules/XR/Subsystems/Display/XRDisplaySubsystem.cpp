/*
 * Connects a headset provider's function tables to the engine's frame. Plug-ins register callbacks
 * and manage textures through the interface table; Start hooks the frame steps into the XR hub and
 * queues render-thread events, which reach the provider through the setup and result records. A
 * provider failure travels as the status in the result record: submit and populate events then
 * leave the provider alone, and CheckFrame stops the subsystem once a swap has brought the status
 * to the main thread. Initialize comes before Start and Shutdown comes last; between them a pause
 * runs Stop and a resume runs Start.
 */
#include "Modules/XR/Subsystems/Display/XRDisplaySubsystem.h"

#include "Modules/XR/Subsystems/Display/LegacyInterface/XRDisplayLegacyInterface.h"
#include "Modules/XR/Subsystems/Display/VRDeviceToXRDisplay.h"
#include "Modules/XR/XRManifestListReader.h"
#include "Modules/XR/XRModuleCallbacks.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/PluginInterface/PluginInterface.h"
#include "artifacts/iOS/codegenerator/XRScriptingClasses.h"

#include <cstring>

namespace
{
// The defaults fill the places of functions a provider leaves out, so the frame steps and events
// call through the tables without null checks. They return success because a failure from a
// render-thread call would stop the subsystem at the next frame check.
int32_t RefreshDoesNothing(XRSubsystemHandle, void*, XRDisplayStatus*)
{
    return kXRSuccess;
}

int32_t FrameDescriptionDoesNothing(XRSubsystemHandle, void*, const XRFrameDescription*)
{
    return kXRSuccess;
}

// Leaves the capabilities as they were. After construction they are zero: no bracketing, the
// single-pass hint passed on as it is, and a frame description interval of 0.
int32_t StartDoesNothing(XRSubsystemHandle, void*, XRDisplayCapabilities*)
{
    return kXRSuccess;
}

int32_t CallDoesNothing(XRSubsystemHandle, void*)
{
    return kXRSuccess;
}

// Leaves the frame untouched, so without a provider function the description stays as the
// constructor zeroed it.
int32_t DescribeDoesNothing(XRSubsystemHandle, void*, const XRFrameHints*, XRFrameDescription*)
{
    return kXRSuccess;
}

const XRDisplayMainThreadProvider kDefaultDisplayProvider = {nullptr, &RefreshDoesNothing,
                                                             &FrameDescriptionDoesNothing};
const XRDisplayRenderThreadProvider kDefaultGraphicsProvider = {nullptr, &StartDoesNothing, &CallDoesNothing,
                                                                &DescribeDoesNothing, &CallDoesNothing};

// ---- The provider interface

int32_t DisplaySetMainThreadProvider(XRSubsystemHandle handle, const XRDisplayMainThreadProvider* provider)
{
    return RegisterKindProvider<XRDisplaySubsystem, XRDisplayMainThreadProvider,
                                &XRDisplaySubsystem::SetMainThreadProvider>(handle, provider);
}

int32_t DisplaySetRenderThreadProvider(XRSubsystemHandle handle, const XRDisplayRenderThreadProvider* provider)
{
    return RegisterKindProvider<XRDisplaySubsystem, XRDisplayRenderThreadProvider,
                                &XRDisplaySubsystem::SetRenderThreadProvider>(handle, provider);
}

int32_t DisplayCreateTexture(XRSubsystemHandle handle, const XRTextureRequest* request, uint32_t* id)
{
    XRDisplaySubsystem* subsystem = FindXRDisplaySubsystem(handle);
    if (subsystem == nullptr || request == nullptr || id == nullptr)
        return kXRInvalidArguments;
    return subsystem->GetTextureManager().RequestCreateTexture(*request, *id);
}

int32_t DisplayGetTextureRequest(XRSubsystemHandle handle, uint32_t id, XRTextureRequest* request)
{
    XRDisplaySubsystem* subsystem = FindXRDisplaySubsystem(handle);
    if (subsystem == nullptr || request == nullptr)
        return kXRInvalidArguments;
    const XRTextureEntry* entry = subsystem->GetTextureManager().FindEntry(id);
    // An unknown id counts as a failure, not as an invalid argument, and the caller's request is
    // left unwritten.
    if (entry == nullptr)
        return kXRFailure;
    *request = entry->request;
    return kXRSuccess;
}

int32_t DisplayDestroyTexture(XRSubsystemHandle handle, uint32_t id)
{
    XRDisplaySubsystem* subsystem = FindXRDisplaySubsystem(handle);
    if (subsystem == nullptr)
        return kXRInvalidArguments;
    if (id == 0)
        return kXRFailure;
    return subsystem->GetTextureManager().RequestDestroyTexture(id);
}

// The handle plays no part: the pointer comes from the engine's VR device, not from a subsystem.
// The secondary native pointer is preferred, and the primary one is the fallback.
int32_t DisplayGetVRDevicePointer(XRSubsystemHandle, void** pointer)
{
    if (pointer == nullptr)
        return kXRInvalidArguments;
    IVRDevice* device = GetIVRDevice();
    if (device == nullptr)
        return kXRFailure;
    void* native = device->GetSecondaryNativePointer();
    *pointer = native != nullptr ? native : device->GetNativePointer();
    return kXRSuccess;
}

const XRDisplayInterface s_DisplayInterface = {
    &XRRegisterLifecycleProvider, &DisplaySetMainThreadProvider, &DisplaySetRenderThreadProvider, &DisplayCreateTexture,
    &DisplayGetTextureRequest,    &DisplayDestroyTexture,        &DisplayGetVRDevicePointer,
};

// ---- Render-thread events. The device hands a callback two 32-bit words: the event data's address.

XRDisplayEventData& EventDataOf(int32_t low, int32_t high)
{
    // The casts through uint32_t prevent sign extension. A low word of 0x80000000 arrives as a
    // negative int32_t; widened directly it would become 0xFFFFFFFF80000000 and overwrite the high
    // word.
    const uintptr_t address = uintptr_t(uint32_t(low)) | (uintptr_t(uint32_t(high)) << 32);
    return *reinterpret_cast<XRDisplayEventData*>(address);
}

// Around every provider call when the provider asks for it: the device's cached state cannot be trusted after.
class ProviderBracket
{
public:
    // The decision is taken once and kept, so the destructor's call always pairs with the
    // constructor's. Without a graphics device there is no cached state to protect, and the event
    // runs straight from QueueEvent.
    explicit ProviderBracket(const XRDisplayEventData& data)
        : m_Active(data.capabilities.bracketGfxCalls != 0 && HasGfxDevice())
    {
        if (m_Active)
            GetGfxDevice().BeforePluginRender();
    }
    ~ProviderBracket()
    {
        if (m_Active)
            GetGfxDevice().AfterPluginRender();
    }

private:
    bool m_Active;
};

// Not bracketed, since only this call tells whether the provider wants brackets. The capabilities
// are stored twice: in the result, which the swap carries to the main thread, and in the event
// data, where later events read them. Writing the status here also clears a failure left from an
// earlier run.
void StartEvent(int32_t low, int32_t high)
{
    XRDisplayEventData& data = EventDataOf(low, high);
    XRFrameSetup& setup = **data.setup;
    XRFrameResult& result = **data.result;
    result.status = setup.provider->GfxStart(setup.handle, setup.provider->userData, &result.capabilities);
    data.capabilities = result.capabilities;
}

void SubmitEvent(int32_t low, int32_t high)
{
    XRDisplayEventData& data = EventDataOf(low, high);
    XRFrameSetup& setup = **data.setup;
    XRFrameResult& result = **data.result;
    // A failure sticks: the swap copies the status into the next render-side record, so submit and
    // populate keep skipping the provider until a start or stop event writes a new status.
    if (result.status != kXRSuccess)
        return;
    ProviderBracket bracket(data);
    result.status = setup.provider->GfxSubmitFrame(setup.handle, setup.provider->userData);
}

void PopulateEvent(int32_t low, int32_t high)
{
    XRDisplayEventData& data = EventDataOf(low, high);
    XRFrameSetup& setup = **data.setup;
    XRFrameResult& result = **data.result;
    if (result.status != kXRSuccess)
        return;
    {
        ProviderBracket bracket(data);
        // The provider gets a local copy, so switching off the single-pass hint for a display that
        // cannot use it leaves the setup's hints as the main thread wrote them.
        XRFrameHints hints;
        std::memcpy(&hints, &setup.hints, sizeof(hints));
        if (data.capabilities.singlePassUnsupported != 0)
            hints.singlePassHint = 0;
        // The frame passed in still holds the previous description, because the swap copies whole
        // results. Fields the provider does not write therefore keep their last values.
        result.status =
            setup.provider->GfxDescribeNextFrame(setup.handle, setup.provider->userData, &hints, &result.frame);
        result.populateTime = TimeManager::GetRealTime();
    }
    std::memcpy(result.viewport, setup.hints.viewport, sizeof(result.viewport));
}

// Runs whatever the status is, so a provider gets GfxStop even after its GfxStart or a later call
// has failed.
void StopEvent(int32_t low, int32_t high)
{
    XRDisplayEventData& data = EventDataOf(low, high);
    XRFrameSetup& setup = **data.setup;
    (*data.result)->status = setup.provider->GfxStop(setup.handle, setup.provider->userData);
}

// ---- The hub's lists

void RunDisplayState(const void* subsystem)
{
    // The hub returns the pointer given at registration. The cast from void is valid only if that
    // was an XRDisplaySubsystem pointer and not one to the base class; the same holds for the
    // functions below.
    static_cast<XRDisplaySubsystem*>(const_cast<void*>(subsystem))->UpdateDisplayState();
}

void RunFrameCheck(const void* subsystem)
{
    static_cast<XRDisplaySubsystem*>(const_cast<void*>(subsystem))->CheckFrame();
}

void RunSubmit(const void* subsystem)
{
    static_cast<XRDisplaySubsystem*>(const_cast<void*>(subsystem))->QueueSubmit();
}

void RunPopulate(const void* subsystem)
{
    static_cast<XRDisplaySubsystem*>(const_cast<void*>(subsystem))->QueuePopulate();
}

void RunSwap(const void* subsystem)
{
    static_cast<XRDisplaySubsystem*>(const_cast<void*>(subsystem))->SwapBuffers();
}

void RunPauseChanged(const void* subsystem, bool paused)
{
    static_cast<XRDisplaySubsystem*>(const_cast<void*>(subsystem))->OnPauseChanged(paused);
}

// Must name the same function and subsystem pairs that Start registers. The destructor runs it
// even after Stop has removed them, so Unregister has to accept a pair that is no longer listed.
void UnregisterFrameSteps(XRModuleCallbacks& hub, const XRDisplaySubsystem* subsystem)
{
    hub.renderThreadSync.Unregister(&RunSwap, subsystem);
    hub.frameComplete.Unregister(&RunSubmit, subsystem);
    hub.framePostPresent.Unregister(&RunPopulate, subsystem);
    hub.frameStarted.Unregister(&RunFrameCheck, subsystem);
    hub.xrEarlyUpdate.Unregister(&RunDisplayState, subsystem);
}
} // namespace

const XRDisplayInterface& GetXRDisplayInterface()
{
    return s_DisplayInterface;
}

XRSubsystemDescriptor* NewXRDisplayPrototype()
{
    return ZORVA_NEW(XRDisplaySubsystemDescriptor, kMemVR)();
}

XRDisplaySubsystem* FindXRDisplaySubsystem(XRSubsystemHandle handle)
{
    return FindLiveXRSubsystem<XRDisplaySubsystem>(handle);
}

// The setups, the event data and the current-record pointers all point into this object, and
// queued events carry the event data's address. The object must therefore stay where it was built;
// a bytewise copy would still refer to the original.
XRDisplaySubsystem::XRDisplaySubsystem()
    : m_DisplayProvider(kDefaultDisplayProvider), m_GraphicsProvider(kDefaultGraphicsProvider)
{
    std::memset(static_cast<void*>(m_Setups), 0, sizeof(m_Setups));
    std::memset(static_cast<void*>(m_Results), 0, sizeof(m_Results));
    // Both setups are filled, because the start event reads the render thread's one before any
    // swap has copied the main thread's into it.
    for (XRFrameSetup& setup : m_Setups)
    {
        setup.provider = &m_GraphicsProvider;
        setup.handle = GetHandle();
    }
    m_MainSetup = &m_Setups[0];
    m_RenderSetup = &m_Setups[1];
    m_MainResult = &m_Results[0];
    m_RenderResult = &m_Results[1];
    // The event data holds the addresses of the pointers, not of the records. An event thus finds
    // the current render-side records after any number of swaps without the event data being
    // rewritten.
    m_EventData.setup = &m_RenderSetup;
    m_EventData.result = &m_RenderResult;
    std::memset(&m_EventData.capabilities, 0, sizeof(m_EventData.capabilities));
}

XRDisplaySubsystem::~XRDisplaySubsystem()
{
    if (XRModuleCallbacks* hub = XRModuleCallbacks::GetIfExists())
    {
        UnregisterFrameSteps(*hub, this);
        hub->pauseChanged.Unregister(&RunPauseChanged, this);
    }
}

int32_t XRDisplaySubsystem::Initialize()
{
    const int32_t result = InitializeProvider();
    // The pause callback stays registered from here to Shutdown, apart from the frame steps. Stop
    // removes those, so a resume could not be heard if it were registered with them. The flag
    // keeps a repeated Initialize from registering twice.
    if (result == kXRSuccess && !m_PauseRegistered)
    {
        XRModuleCallbacks::Get().pauseChanged.Register(&RunPauseChanged, this);
        m_PauseRegistered = true;
    }
    return result;
}

int32_t XRDisplaySubsystem::Start()
{
    if (running)
        return kXRSuccess;
    // A failure returns before anything is registered or queued, so there is nothing to undo.
    const int32_t result = StartProvider();
    if (result != kXRSuccess)
        return result;
    XRModuleCallbacks& hub = XRModuleCallbacks::Get();
    // The steps, above all the swap, have to be registered before the synchronised list runs
    // below, since the swap is what hands the start event's result to the main thread.
    hub.xrEarlyUpdate.Register(&RunDisplayState, this);
    hub.frameStarted.Register(&RunFrameCheck, this);
    hub.frameComplete.Register(&RunSubmit, this);
    hub.framePostPresent.Register(&RunPopulate, this);
    hub.renderThreadSync.Register(&RunSwap, this);
    InstallVRDeviceToXRDisplay(*this);
    QueueEvent(&StartEvent);
    // The start status and the capabilities reach the main thread before the first frame.
    hub.RecordGPUFence();
    hub.RunGPUSynchronisedList();
    // Asks for the first frame's description, which later frames request in QueuePopulate. The
    // fence behind it makes the next swap wait until the provider has answered.
    QueueEvent(&PopulateEvent);
    hub.RecordGPUFence();
    return kXRSuccess;
}

void XRDisplaySubsystem::Stop()
{
    if (!running)
        return;
    // Only queued: with a graphics device, GfxStop may still be pending when Stop returns.
    // Shutdown does the waiting.
    QueueEvent(&StopEvent);
    StopProvider();
    RemoveVRDeviceToXRDisplay(*this);
    UnregisterFrameSteps(XRModuleCallbacks::Get(), this);
}

void XRDisplaySubsystem::Shutdown()
{
    if (running)
        Stop();
    XRModuleCallbacks& hub = XRModuleCallbacks::Get();
    // Lets a queued stop event finish while the provider and this object's event data still exist.
    hub.RecordGPUFence();
    hub.RunGPUSynchronisedList();
    ShutdownProvider();
    if (m_PauseRegistered)
    {
        hub.pauseChanged.Unregister(&RunPauseChanged, this);
        m_PauseRegistered = false;
    }
    // Comes after the provider's shutdown, so texture ids stay known to the manager during it;
    // what is left over is released here.
    m_TextureManager.DestroyAllTextures();
}

ScriptingClassPtr XRDisplaySubsystem::GetScriptSubsystemClass() const
{
    return XRScriptingClasses::Get().ClassAt(XRScriptingClasses::kPlace_xrDisplaySubsystem);
}

int32_t XRDisplaySubsystem::SetMainThreadProvider(const XRDisplayMainThreadProvider& provider)
{
    // The user data is replaced even when it is null, whereas null functions keep the current
    // ones. A second registration that sets only RefreshDisplayState therefore also changes the
    // user data an earlier OnFrameDescription receives.
    m_DisplayProvider.userData = provider.userData;
    if (provider.RefreshDisplayState != nullptr)
        m_DisplayProvider.RefreshDisplayState = provider.RefreshDisplayState;
    if (provider.OnFrameDescription != nullptr)
        m_DisplayProvider.OnFrameDescription = provider.OnFrameDescription;
    return kXRSuccess;
}

int32_t XRDisplaySubsystem::SetRenderThreadProvider(const XRDisplayRenderThreadProvider& provider)
{
    m_GraphicsProvider.userData = provider.userData;
    if (provider.GfxStart != nullptr)
        m_GraphicsProvider.GfxStart = provider.GfxStart;
    if (provider.GfxSubmitFrame != nullptr)
        m_GraphicsProvider.GfxSubmitFrame = provider.GfxSubmitFrame;
    if (provider.GfxDescribeNextFrame != nullptr)
        m_GraphicsProvider.GfxDescribeNextFrame = provider.GfxDescribeNextFrame;
    if (provider.GfxStop != nullptr)
        m_GraphicsProvider.GfxStop = provider.GfxStop;
    m_MainSetup->provider = &m_GraphicsProvider;
    return kXRSuccess;
}

// A plug-in event carries two 32-bit integers, so the address is split: 0x1234567890 becomes low
// 0x34567890 and high 0x12, joined again by EventDataOf. Without a graphics device the callback
// runs at once on the calling thread.
void XRDisplaySubsystem::QueueEvent(void (*callback)(int32_t, int32_t))
{
    const uint64_t address = uint64_t(reinterpret_cast<uintptr_t>(&m_EventData));
    const int32_t low = int32_t(uint32_t(address)), high = int32_t(uint32_t(address >> 32));
    if (HasGfxDevice())
        GetGfxDevice().InsertPluginEventAndData(callback, low, high, nullptr);
    else
        callback(low, high);
}

void XRDisplaySubsystem::UpdateDisplayState()
{
    // Saved first because the provider writes straight into m_Status.
    const uint8_t wasUnfocused = m_Status.displayUnfocused;
    if (m_DisplayProvider.RefreshDisplayState(GetHandle(), m_DisplayProvider.userData, &m_Status) != kXRSuccess)
        return;
    if (m_Status.displayUnfocused == wasUnfocused)
        return;
    // The two audiences get opposite values: when the flag goes from 0 to 1, native listeners
    // receive true (unfocused) and scripts receive false (not focused).
    XRModuleCallbacks::Get().displayFocusChanged.Invoke(m_Status.displayUnfocused != 0);
    // Before the runtime is up the script class table would be built without its classes, and stay so.
    if (IsXRScriptingAvailable())
        Invoke_XRDisplaySubsystem_InvokeDisplayFocusChanged(m_Status.displayUnfocused == 0);
}

void XRDisplaySubsystem::CheckFrame()
{
    if (m_MainResult->status != kXRSuccess)
    {
        Stop();
        return;
    }
    const float elapsed = float(TimeManager::GetRealTime() - m_MainResult->populateTime);
    // Time counts from the last GfxDescribeNextFrame, not from the last call made here. With an
    // interval of 0 the callback comes at each check that finds no failure; with 0.5 and 0.01
    // seconds elapsed it is skipped.
    if (!(m_MainResult->capabilities.frameDescriptionInterval > elapsed))
        m_DisplayProvider.OnFrameDescription(GetHandle(), m_DisplayProvider.userData, &m_MainResult->frame);
    // The swap copied the previous hints with their flags. Clearing them leaves only changes made
    // after this point marked for the provider.
    m_MainSetup->hints.changeFlags = 0;
}

void XRDisplaySubsystem::QueueSubmit()
{
    QueueEvent(&SubmitEvent);
}

void XRDisplaySubsystem::QueuePopulate()
{
    // One fence covers the frame's submit event too, as that was queued earlier.
    QueueEvent(&PopulateEvent);
    XRModuleCallbacks::Get().RecordGPUFence();
}

void XRDisplaySubsystem::SwapBuffers()
{
    // What the main thread wrote goes to the render thread; the main thread goes on from a copy of it.
    m_SetupIndex ^= 1;
    // On the first swap the index goes from 0 to 1: slot 0, just written by the main thread,
    // passes to the render thread, and the main thread continues in slot 1. The copy is needed
    // because hints are changed piece by piece; without it, values not rewritten this frame would
    // fall back to older ones.
    m_RenderSetup = m_MainSetup;
    m_MainSetup = &m_Setups[m_SetupIndex];
    std::memcpy(static_cast<void*>(m_MainSetup), m_RenderSetup, sizeof(XRFrameSetup));
    m_ResultIndex ^= 1;
    m_MainResult = m_RenderResult;
    m_RenderResult = &m_Results[m_ResultIndex];
    std::memcpy(static_cast<void*>(m_RenderResult), m_MainResult, sizeof(XRFrameResult));
}

void XRDisplaySubsystem::OnPauseChanged(bool paused)
{
    if (paused)
        Stop();
    else
        Start();
}

XRSubsystem* XRDisplaySubsystemDescriptor::CreateSubsystemObject() const
{
    return ZORVA_NEW(XRDisplaySubsystem, kMemVR)();
}

XRJsonObject* XRDisplaySubsystemDescriptor::ReadManifestList(const char* manifestText) const
{
    return ReadManifestListOf<XRDisplayJsonObject>(manifestText, GetManifestKey(), "XRDisplaySubsystemDescriptor");
}

ScriptingClassPtr XRDisplaySubsystemDescriptor::GetScriptDescriptorClass() const
{
    return XRScriptingClasses::Get().ClassAt(XRScriptingClasses::kPlace_xrDisplaySubsystemDescriptor);
}

void XRDisplaySubsystemDescriptor::RegisterProviderInterface() const
{
    const PluginInterfaceTable* registry = GetPluginInterfaceTable();
    if (registry == nullptr)
        return;
    // The cast only satisfies the registry's parameter type; the table itself is constant. The
    // legacy interfaces are given the same table.
    registry->AddInterfaceByWords(kXRDisplayInterfaceIDHigh, kXRDisplayInterfaceIDLow,
                                  const_cast<XRDisplayInterface*>(&s_DisplayInterface));
    RegisterXRDisplayLegacyInterfaces(*registry, s_DisplayInterface);
}
