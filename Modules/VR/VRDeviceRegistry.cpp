/*
 * Keeps copies of the device definitions that plug-ins register and finds them by name. A start-up
 * callback publishes a static function table; a plug-in registers through it, and the definition
 * is kept only if the build enables its name. Names are compared without regard to case, both
 * against the build's list and between entries. The table's other two functions forward to the
 * current VR device and hold no state here.
 */
#include "Modules/VR/VRDeviceRegistry.h"

#include "Runtime/Export/Scripting/InternalCallFrame.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Utilities/RuntimeStatic.h"
#include "Runtime/Utilities/Word.h"

#include <cstring>

namespace
{
constexpr size_t kNameCapacity = sizeof(VRDeviceDefinition::deviceName);

RuntimeStatic<VRDeviceRegistry> s_Registry(kMemVR, alignof(VRDeviceRegistry), "VR", "VRDeviceRegistry");

// A plug-in's name need not be terminated: it is read up to its field's end.
core::string DeviceName(const VRDeviceDefinition& definition)
{
    // A 64-character name fills the field and has no terminator; strnlen then stops at 64 instead
    // of reading on into productName.
    return core::string(definition.deviceName, strnlen(definition.deviceName, kNameCapacity));
}

bool SameName(const VRDeviceDefinition& definition, const char* name)
{
    const core::string own = DeviceName(definition);
    return StrICmp(own.c_str(), name) == 0;
}

bool IsEnabledInBuild(const core::string& name)
{
    // Without build settings no name counts as enabled, so a definition registered at that moment
    // is dropped, not held for later.
    const BuildSettings* build = GetBuildSettingsPtr();
    if (build == nullptr)
        return false;
    for (const core::string& enabled : build->enabledVRDevices)
        if (StrICmp(enabled.c_str(), name.c_str()) == 0)
            return true;
    return false;
}

void RegisterVRDevice(const VRDeviceDefinition* definition)
{
    if (definition != nullptr)
        GetVRDeviceRegistry().Register(*definition);
}

void RequestEyeTextureRecreation()
{
    if (IVRDevice* device = GetIVRDevice())
        device->RequestEyeTextureRecreation();
}

bool HasDeviceCapabilities(uint32_t bits)
{
    IVRDevice* device = GetIVRDevice();
    return device != nullptr && device->HasCapabilities(bits);
}

const VRPluginInterface s_Interface = {&RegisterVRDevice, &RequestEyeTextureRecreation, &HasDeviceCapabilities};

void PublishVRPluginInterface(void*)
{
    // The table is passed by address. s_Interface has static storage, so the pointer stays valid
    // after this callback returns.
    if (const PluginInterfaceTable* plugins = GetPluginInterfaceTable())
        plugins->AddInterface(kVRPluginInterfaceID, const_cast<VRPluginInterface*>(&s_Interface));
}

// After the plug-in interface registry exists; never removed.
RuntimeInitCallbackRegistration s_Publish(&PublishVRPluginInterface, nullptr, 0);
} // namespace

void VRDeviceRegistry::Register(const VRDeviceDefinition& definition)
{
    const core::string name = DeviceName(definition);
    if (!IsEnabledInBuild(name))
        return;
    // Each registration removes the old entry before it appends, so a name occurs at most once and
    // the search can stop at the first match. Example: with A and B held, registering "a" leaves
    // B, a.
    for (size_t i = 0; i < m_Definitions.size(); ++i)
        if (SameName(m_Definitions[i], name.c_str()))
        {
            m_Definitions.erase(m_Definitions.begin() + i);
            break;
        }
    m_Definitions.push_back(definition);
}

// The result points into m_Definitions. A later Register or Clear can move or free the entry, so
// don't keep the pointer across either.
const VRDeviceDefinition* VRDeviceRegistry::Find(const char* name) const
{
    for (const VRDeviceDefinition& definition : m_Definitions)
        if (SameName(definition, name))
            return &definition;
    return nullptr;
}

VRDeviceRegistry& GetVRDeviceRegistry()
{
    return *s_Registry.Get();
}

const VRPluginInterface& GetVRPluginInterface()
{
    return s_Interface;
}

const VRDeviceDefinition* FindVRDeviceDefinition(const core::string& name)
{
    // GetIfExists allows a lookup before the registry exists; that simply finds nothing.
    const VRDeviceRegistry* registry = s_Registry.GetIfExists();
    return registry != nullptr ? registry->Find(name.c_str()) : nullptr;
}

bool XRSettings_CUSTOM_get_enabled()
{
    IVRDevice* device = GetIVRDevice();
    return device != nullptr && device->GetEnabled();
}

DEFINE_INTERNAL_CALL_REGISTRATION(Register_ZorvaEngine_XR_XRSettings_get_enabled, XRSettings_get_enabled_Function,
                                  "ZorvaEngine.XR.XRSettings::get_enabled", XRSettings_CUSTOM_get_enabled)
