#pragma once
// The display kind: a provider that drives a headset. While running, the subsystem calls the provider's
// main-thread functions at the XR early update (display state) and at frame start (the last frame description),
// and queues its render-thread functions as plug-in events on the graphics device: "submit" when the frame is
// complete, "populate" (describe the next frame) after the present. The two threads exchange their records
// through double buffers swapped at renderThreadSync, after the main thread has waited for the fence behind the
// last event, so neither ever touches the copy the other is using. The bridge to the VR device interface
// answers the engine's stereo rendering from the main thread's copy of the frame description.

#include "Modules/XR/Subsystems/Display/XRDisplaySubsystemInterface.h"
#include "Modules/XR/Subsystems/Display/XRTextureManager.h"
#include "Modules/XR/XRJsonObject.h"
#include "Modules/XR/XRSubsystem.h"
#include "Modules/XR/XRSubsystemDescriptor.h"

#include <cstdint>

class JSONRead;

struct XRFrameSetup
{
    XRDisplayRenderThreadProvider* provider;
    XRSubsystemHandle handle;
    XRFrameHints hints;
};

struct XRFrameResult
{
    // Of the last render-thread provider call; non-zero stops the subsystem at the next frame start.
    int32_t status;
    int32_t reserved;
    XRFrameDescription frame;
    // Real-time seconds of the last GfxDescribeNextFrame.
    double populateTime;
    XRDisplayCapabilities capabilities;
    // The viewport the frame was described for.
    float viewport[4];
};

// What every render-thread event receives.
struct XRDisplayEventData
{
    XRFrameSetup** setup;
    XRFrameResult** result;
    XRDisplayCapabilities capabilities;
};

class XRDisplaySubsystem : public XRSubsystem
{
public:
    XRDisplaySubsystem();
    ~XRDisplaySubsystem() override;

    int32_t Initialize() override;
    int32_t Start() override;
    void Stop() override;
    void Shutdown() override;
    ScriptingClassPtr GetScriptSubsystemClass() const override;

    // The interface entries' work: null functions keep the current ones.
    int32_t SetMainThreadProvider(const XRDisplayMainThreadProvider& provider);
    int32_t SetRenderThreadProvider(const XRDisplayRenderThreadProvider& provider);

    // The frame steps, run from the XR hub's lists while running.
    void UpdateDisplayState();
    void CheckFrame();
    void QueueSubmit();
    void QueuePopulate();
    void SwapBuffers();
    void OnPauseChanged(bool paused);

    // What the main thread reads and writes between two frame starts.
    const XRFrameDescription& GetCurrentFrame() const { return m_MainResult->frame; }
    const XRFrameResult& GetMainResult() const { return *m_MainResult; }
    XRFrameHints& GetMainHints() { return m_MainSetup->hints; }
    const XRDisplayStatus& GetStatus() const { return m_Status; }
    XRTextureManager& GetTextureManager() { return m_TextureManager; }
    const XRDisplayMainThreadProvider& GetDisplayProvider() const { return m_DisplayProvider; }
    const XRDisplayRenderThreadProvider& GetGraphicsProvider() const { return m_GraphicsProvider; }
    XRSubsystemHandle GetHandle() { return static_cast<XRSubsystem*>(this); }

    // Set by the older interfaces' adapters: eye poses are then taken as they come.
    bool legacyProvider = false;

private:
    void QueueEvent(void (*callback)(int32_t, int32_t));

    XRDisplayMainThreadProvider m_DisplayProvider;
    XRDisplayRenderThreadProvider m_GraphicsProvider;
    XRFrameSetup m_Setups[2];
    int32_t m_SetupIndex = 0;
    XRFrameSetup* m_RenderSetup;
    XRFrameSetup* m_MainSetup;
    XRFrameResult m_Results[2];
    int32_t m_ResultIndex = 0;
    XRFrameResult* m_MainResult;
    XRFrameResult* m_RenderResult;
    XRDisplayEventData m_EventData;
    XRTextureManager m_TextureManager;
    XRDisplayStatus m_Status = {0, 0};
    bool m_PauseRegistered = false;
};

class XRDisplaySubsystemDescriptor : public XRSubsystemDescriptor
{
public:
    XRSubsystem* CreateSubsystemObject() const override;
    XRJsonObject* ReadManifestList(const char* manifestText) const override;
    ScriptingClassPtr GetScriptDescriptorClass() const override;
    void RegisterProviderInterface() const override;
    const char* GetManifestKey() const override { return "displays"; }
    uint32_t GetLegacyVRRoles() const override { return kXRLegacyVRRoleDisplay; }

    void ReadManifestEntry(JSONRead& reader) { ReadCommonKeys(reader); }
};

class XRDisplayJsonObject : public XRJsonObjectOf<XRDisplaySubsystemDescriptor>
{
public:
    using XRJsonObjectOf::XRJsonObjectOf;
};

const XRDisplayInterface& GetXRDisplayInterface();
XRSubsystemDescriptor* NewXRDisplayPrototype();
// The subsystem a plug-in's handle names; null for anything else.
XRDisplaySubsystem* FindXRDisplaySubsystem(XRSubsystemHandle handle);
