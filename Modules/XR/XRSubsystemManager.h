#pragma once
// The engine-wide registry of the XR module: the kinds' prototypes, the plug-in records and descriptor lists
// read from every manifest under the player data's "ZorvaSubsystems" folder, and the live subsystems made
// from those descriptors. Provider plug-ins register their lifecycle callbacks against a descriptor by plug-in
// name and id; managed providers (manifests with "supportsManagedProviders") serve the descriptors of other
// manifests that name them in "managedInfo". The legacy VR device asks it for subsystems that stand in for it.
//
// Main thread only; no locks. Created on first use or at start-up, destroyed at shutdown (label "VR").

#include "Modules/XR/XRProviderTypes.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class XRJsonObject;
class XRSubsystem;
class XRSubsystemDescriptor;
struct XRPluginManifest;

typedef dynamic_array<XRSubsystemDescriptor*> XRDescriptorList;

class XRSubsystemManager
{
public:
    static XRSubsystemManager& Get();
    // Null when none exists; never creates one.
    static XRSubsystemManager* GetIfExists();
    // Destroys the instance (its subsystems, records, lists and prototypes); the next use makes a new one.
    static void Destroy();

    explicit XRSubsystemManager(MemLabelId label);
    ~XRSubsystemManager();
    XRSubsystemManager(const XRSubsystemManager&) = delete;
    XRSubsystemManager& operator=(const XRSubsystemManager&) = delete;

    // Its hooks on the engine's callback lists, each installed once: LoadManifests just before the graphics
    // device is created, its own destruction when the player shuts down, and the end of every subsystem and the
    // script descriptors made again when the script domain drops its objects.
    void InstallEngineHooks();

    // Takes ownership of a kind's prototype; the kinds register in their fixed order.
    void RegisterPrototype(XRSubsystemDescriptor* prototype);
    const XRDescriptorList& GetPrototypes() const { return m_Prototypes; }

    // Every prototype's provider interface, then ReloadManifests.
    void LoadManifests();
    // Forgets every subsystem, record and list, then reads every "ZorvaSubsystems/<folder>/
    // ZorvaSubsystemsManifest.json" of the player data in byte-wise folder order.
    void ReloadManifests();

    // The first descriptor of the list whose plug-in name and id are these (exact bytes); null when none.
    XRSubsystemDescriptor* FindDescriptor(const char* pluginName, const char* id, const XRDescriptorList& list) const;
    // The first plug-in record with this name and version; null when none.
    XRPluginManifest* FindPlugin(const core::string& name, const core::string& version) const;
    bool HasDisplays() const { return m_HasDisplays; }

    const dynamic_array<XRPluginManifest*>& GetPlugins() const { return m_Plugins; }
    const XRDescriptorList& GetDescriptors() const { return m_Descriptors; }
    const XRDescriptorList& GetManagedProviderDescriptors() const { return m_ManagedProviderDescriptors; }
    const dynamic_array<XRSubsystem*>& GetSubsystems() const { return m_Subsystems; }
    const dynamic_array<XRSubsystem*>& GetLegacyVRSubsystems() const { return m_LegacyVRSubsystems; }

    // While the XR module's script side is up: a script object for each main-list descriptor whose kind has a
    // script class.
    void ConstructScriptDescriptors();
    // "xrSubsystemInfo" for every main-list descriptor, with its plug-in's name, version and library.
    void ReportSubsystemInfo() const;
    // "xrSubsystemInfo" with the id alone.
    static void ReportSingleSubsystemInfo(const core::string& id);

    // The descriptor's one live subsystem, made, loaded and initialised when there is none; null when the
    // library does not load, the kind makes no object or the provider's Initialize fails.
    XRSubsystem* CreateSubsystem(XRSubsystemDescriptor& descriptor);
    // Lists a new subsystem and gives it its script object.
    void AddSubsystem(XRSubsystem* subsystem);
    // Shuts the subsystem down and removes it; 0 for null, else 1.
    int32_t DestroySubsystem(XRSubsystem* subsystem);
    // Releases the plug-in library when no other live subsystem needs it, then destroys and unlists the
    // subsystem.
    void RemoveSubsystem(XRSubsystem* subsystem);
    void DestroyAllSubsystems();

    // 0 when a descriptor took the provider, 1 when none matches, 2 for bad arguments.
    int32_t RegisterLifecycleProvider(const char* pluginName, const char* subsystemId,
                                      const XRLifecycleProvider* provider);

    // The legacy VR device's stand-ins: subsystems of descriptors that may override it, whose ids contain the
    // pattern and whose kinds take roles of the mask, one per role; answers the roles obtained.
    uint32_t InitializeLegacyVRSubsystems(const char* pattern, uint32_t roleMask);
    // Starts them in order; false at the first that fails (the later ones stay stopped).
    bool StartLegacyVRSubsystems();
    void StopLegacyVRSubsystems();
    void DestroyLegacyVRSubsystems();

    bool IsLive(const XRSubsystem* subsystem) const;

private:
    void ForgetManifests();
    void ReadManifest(const core::string& path, const char* text);

    dynamic_array<XRPluginManifest*> m_Plugins;
    XRDescriptorList m_Prototypes;
    dynamic_array<XRJsonObject*> m_DescriptorLists;
    XRDescriptorList m_Descriptors;
    XRDescriptorList m_ManagedProviderDescriptors;
    dynamic_array<XRSubsystem*> m_Subsystems;
    dynamic_array<XRSubsystem*> m_LegacyVRSubsystems;
    XRSubsystem* m_Initializing = nullptr;
    bool m_HasDisplays = false;
};

// The lifecycle-registration entry of every kind's provider interface table.
int32_t XRRegisterLifecycleProvider(const char* pluginName, const char* subsystemId,
                                    const XRLifecycleProvider* provider);

// Whether the XR module may call its script side: the script runtime is up with the XR module's assembly.
bool IsXRScriptingAvailable();
