#pragma once
// The VR module: chooses the start-up device (the build's "enabledVRDevices", with the names of "-vrmode" in
// front), creates its VRDevice before the graphics device, initialises it before the first scene, loads another
// on request at the next frame and unloads the device with its render scales kept for a later load of the same
// name. While an initialised device is loaded the application's target frame rate is the device's refresh rate.
// One object, made by the module's initialise handler; main thread only.

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <map>

class VRDevice;

class VRModule
{
public:
    VRModule();
    ~VRModule();
    VRModule(const VRModule&) = delete;
    VRModule& operator=(const VRModule&) = delete;

    struct SavedDeviceSettings
    {
        float renderScale;
        float renderViewportScale;
    };

    void RegisterBuiltinVRDevices();
    dynamic_array<core::string> GetStartupDeviceList() const;
    core::string GetStartupDeviceName() const;
    void LoadDeviceFromList(const dynamic_array<core::string>& names, bool initialize);
    void UnloadDevice();
    void RequestDeviceLoad(const dynamic_array<core::string>& names, bool startRenderingAfterLoad, bool warnOnReload);
    void EnsureDeviceLoaded();
    void Update();

    const core::string& GetLoadedDeviceName() const { return m_LoadedDeviceName; }
    bool IsDeviceInitialized() const { return m_DeviceInitialized; }
    bool IsLoadPending() const { return m_LoadPending; }

private:
    void FinishInitializedLoad(VRDevice& device);

    bool m_LoadPending = false;
    bool m_StartRenderingAfterLoad = false;
    dynamic_array<core::string> m_RequestedDevices;
    core::string m_LoadedDeviceName;
    bool m_DeviceInitialized = false;
    bool m_NotifyScripts = false;
    std::map<core::string, SavedDeviceSettings, std::less<core::string>,
             stl_allocator<std::pair<const core::string, SavedDeviceSettings>, kMemVRId>>
        m_SavedDeviceSettings;
    bool m_WarnOnReload = false;
    // Saved by an initialised load only: until then an unload leaves the application's rate alone.
    float m_SavedTargetFrameRate = 0.0f;
    bool m_HasSavedTargetFrameRate = false;
};

void CreateVRModule();
void DestroyVRModule();
// Null while the module does not exist.
VRModule* GetVRModule();
// What the VR device asks when it wants to be loaded again; nothing without the module.
void RequestDeviceLoad(const dynamic_array<core::string>& names, bool startRenderingAfterLoad, bool warnOnReload);
// The per-frame step, from the XR hub's "Initialization/XREarlyUpdate" list.
void VRModuleUpdate();
// Joins the engine's module lists.
void RegisterVRModule();
