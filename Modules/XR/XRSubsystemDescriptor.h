#pragma once
// The base of every kind's subsystem descriptor: the factory of one subsystem, read from a plug-in manifest's
// list for its kind, and where the plug-in's lifecycle callbacks are kept once it registers them. One
// descriptor object per kind also serves as the kind's prototype, used only for its virtual operations.
//
// Descriptors live inside their kind's XRJsonObject, which the manager keeps while any list points into it; a
// descriptor's back pointer names its own address, so descriptors are never moved.

#include "Modules/XR/XRProviderTypes.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ScriptingTypes.h"

#include <cstdint>

class JSONRead;
class XRJsonObject;
class XRSubsystem;
class XRSubsystemDescriptor;
struct XRPluginManifest;

// Bits of the legacy VR roles a kind can take over for the VR device.
enum XRLegacyVRRole : uint32_t
{
    kXRLegacyVRRoleExample = 1,
    kXRLegacyVRRoleDisplay = 2,
};

struct XRLifecycleProviderSlot
{
    XRSubsystemDescriptor* descriptor = nullptr;
    // All null until a plug-in registers.
    XRLifecycleProvider provider = {};
};

class XRSubsystemDescriptor
{
public:
    XRSubsystemDescriptor();
    virtual ~XRSubsystemDescriptor() = default;
    XRSubsystemDescriptor(const XRSubsystemDescriptor&) = delete;
    XRSubsystemDescriptor& operator=(const XRSubsystemDescriptor&) = delete;

    // A new subsystem of the kind, not yet initialised; null when the kind makes none.
    virtual XRSubsystem* CreateSubsystemObject() const = 0;
    // The kind's descriptors read from the whole manifest text (its own parse).
    virtual XRJsonObject* ReadManifestList(const char* manifestText) const = 0;
    // The kind's script descriptor class in the XR module's script table; null when the table lacks it.
    virtual ScriptingClassPtr GetScriptDescriptorClass() const = 0;
    // Publishes the kind's provider interface table(s) with the plug-in interface registry.
    virtual void RegisterProviderInterface() const = 0;
    // The key of the kind's list in a manifest ("examples", "displays", ...).
    virtual const char* GetManifestKey() const = 0;
    // The legacy VR roles (XRLegacyVRRole bits) the kind can take over.
    virtual uint32_t GetLegacyVRRoles() const { return 0; }

    // The keys every kind shares, from the reader's current node, in their order: "id", "overrideLegacyVR",
    // "managedInfo" ("supportName", "supportVersion"), "disablesLegacyVR".
    void ReadCommonKeys(JSONRead& reader);

    core::string id{kMemVR};
    bool overrideLegacyVR = false;
    // The manifest that declared the descriptor; null until accepted.
    XRPluginManifest* plugin = nullptr;
    XRLifecycleProviderSlot lifecycleProvider;
    core::string supportName{kMemVR};
    core::string supportVersion{kMemVR};
    bool disablesLegacyVR = false;
};
