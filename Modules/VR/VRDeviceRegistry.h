#pragma once
// The device definitions the build enables, in registration order. Integrations and plug-ins hand theirs over
// through VRPluginInterface (found in the plug-in interface registry from start-up on); a definition whose name
// the build settings' "enabledVRDevices" list lacks is dropped, and a second registration of a name replaces the
// first and goes to the end. Main thread only, no lock: it holds a handful of copies and is searched linearly.

#include "Modules/VR/VRDeviceDefinition.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/PluginInterface/PluginInterface.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

constexpr PluginInterfaceID kVRPluginInterfaceID = {0x3C1FEEFF22F14E65ull, 0x80CCBA4F19682DF3ull};

struct VRPluginInterface
{
    void (*RegisterVRDevice)(const VRDeviceDefinition* definition);
    // Both need a loaded VR device: plug-ins call them from inside its callbacks.
    void (*RequestEyeTextureRecreation)();
    bool (*HasDeviceCapabilities)(uint32_t bits);
};

class VRDeviceRegistry
{
public:
    explicit VRDeviceRegistry(MemLabelId label) : m_Definitions(label) {}

    void Register(const VRDeviceDefinition& definition);
    const VRDeviceDefinition* Find(const char* name) const;
    const dynamic_array<VRDeviceDefinition>& GetDefinitions() const { return m_Definitions; }
    // What engine shutdown does to the list.
    void Clear() { m_Definitions.clear_dealloc(); }

private:
    dynamic_array<VRDeviceDefinition> m_Definitions;
};

VRDeviceRegistry& GetVRDeviceRegistry();
// The table published under kVRPluginInterfaceID.
const VRPluginInterface& GetVRPluginInterface();
// The registered copy whose device name equals `name` without regard to case; null when none.
const VRDeviceDefinition* FindVRDeviceDefinition(const core::string& name);

// Internal call "ZorvaEngine.XR.XRSettings::get_enabled": false without a loaded device.
typedef bool XRSettings_get_enabled_Function();
XRSettings_get_enabled_Function XRSettings_CUSTOM_get_enabled;
void Register_ZorvaEngine_XR_XRSettings_get_enabled();
