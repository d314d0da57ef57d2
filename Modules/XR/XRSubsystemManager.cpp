/*
 * Turns the manifests on disk into descriptors, makes live subsystems from those and tears both
 * down again. Prototypes have to be registered before LoadManifests, since they decide which lists
 * are read from a manifest. RegisterLifecycleProvider stores a plug-in's callbacks in the matching
 * descriptors; CreateSubsystem loads the library, initialises the subsystem and lists it.
 * Subsystems point at descriptors and descriptors at manifest records, so teardown goes in that
 * order. The legacy VR methods drive a subset of the same subsystems, and the script side is kept
 * in step when its assembly is present.
 */
#include "Modules/XR/XRSubsystemManager.h"

#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Modules/XR/XRJsonObject.h"
#include "Modules/XR/XRPluginManifest.h"
#include "Modules/XR/XRSubsystem.h"
#include "Modules/XR/XRSubsystemDescriptor.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/File/PlayerFolders.h"
#include "Runtime/Interfaces/IAnalytics.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/RuntimeStatic.h"
#include "artifacts/iOS/codegenerator/XRScriptingClasses.h"

#include <algorithm>
#include <cstring>

namespace
{
RuntimeStatic<XRSubsystemManager> s_SubsystemManager(kMemVR, 16, "VR", "XRSubsystemManager");

const char* const kManifestFolder = "ZorvaSubsystems";
const char* const kManifestFile = "ZorvaSubsystemsManifest.json";
const char* const kDisplaysKey = "displays";

// A text argument of the interface: present and shorter than 128 bytes.
bool IsInterfaceText(const char* text)
{
    // strnlen looks at no more than 128 bytes, so a text without a NUL is not read further. 127
    // bytes plus NUL pass; 128 bytes without one give 128 and fail.
    return text != nullptr && strnlen(text, kXRMaxTextLength + 1) <= kXRMaxTextLength;
}

// A registration has to bring all four callbacks. The null tests in XRSubsystem are still needed,
// because a descriptor has none until a plug-in registers.
bool IsComplete(const XRLifecycleProvider& provider)
{
    return provider.Initialize != nullptr && provider.Start != nullptr && provider.Stop != nullptr &&
           provider.Shutdown != nullptr;
}

void SendInfoEvent(JSONWrite& data)
{
    SendAnalyticsEvent(core::string("xrSubsystemInfo"), data);
}

void LoadManifestsBeforeGraphics()
{
    XRSubsystemManager::Get().LoadManifests();
}

void DestroyManagerAtPlayerShutdown()
{
    XRSubsystemManager::Destroy();
}

void RenewSubsystemsOnDomainUnload(const void* manager)
{
    // The cast undoes the const of the callback's signature; the hook was registered with this
    // manager. Manifests are not read again here: the descriptors stay, the live subsystems go,
    // and the script descriptors are made anew.
    XRSubsystemManager& self = *static_cast<XRSubsystemManager*>(const_cast<void*>(manager));
    self.DestroyAllSubsystems();
    self.ConstructScriptDescriptors();
}
} // namespace

// The manager's calls into scripts are gated on this, so native subsystems also work without
// scripting. A null MonoManager answers false.
bool IsXRScriptingAvailable()
{
    // Without the module's assembly every lookup of its table would only log misses.
    const MonoManager* scripting = GetMonoManager();
    return scripting != nullptr && scripting->GetAssemblyIndex(XRScriptingClasses::kAssembly) >= 0;
}

XRSubsystemManager& XRSubsystemManager::Get()
{
    return *s_SubsystemManager.Get();
}

XRSubsystemManager* XRSubsystemManager::GetIfExists()
{
    return s_SubsystemManager.GetIfExists();
}

void XRSubsystemManager::Destroy()
{
    s_SubsystemManager.Destroy();
}

XRSubsystemManager::XRSubsystemManager(MemLabelId label)
    : m_Plugins(label), m_Prototypes(label), m_DescriptorLists(label), m_Descriptors(label),
      m_ManagedProviderDescriptors(label), m_Subsystems(label), m_LegacyVRSubsystems(label)
{
}

XRSubsystemManager::~XRSubsystemManager()
{
    // This hook holds the manager's address and must not outlive it. The other two hooks take no
    // object and stay registered.
    GetModuleCallbackRecord().beforeDomainUnload.Unregister(&RenewSubsystemsOnDomainUnload, this);
    ForgetManifests();
    for (XRSubsystemDescriptor* prototype : m_Prototypes)
        ZORVA_DELETE(prototype, kMemVR);
    m_Prototypes.clear();
}

void XRSubsystemManager::InstallEngineHooks()
{
    GlobalCallbacks& callbacks = GetModuleCallbackRecord();
    // The IsRegistered tests let this be called repeatedly without a hook running twice. The
    // domain-unload hook is keyed by the instance as well, so a newly made manager has to install
    // its own.
    if (!callbacks.gfxDeviceCreated.IsRegistered(&LoadManifestsBeforeGraphics))
        callbacks.gfxDeviceCreated.Register(&LoadManifestsBeforeGraphics);
    if (!callbacks.playerShutdown.IsRegistered(&DestroyManagerAtPlayerShutdown))
        callbacks.playerShutdown.Register(&DestroyManagerAtPlayerShutdown);
    if (!callbacks.beforeDomainUnload.IsRegistered(&RenewSubsystemsOnDomainUnload, this))
        callbacks.beforeDomainUnload.Register(&RenewSubsystemsOnDomainUnload, this);
}

void XRSubsystemManager::RegisterPrototype(XRSubsystemDescriptor* prototype)
{
    // Ownership passes to the manager: the destructor deletes each prototype with label kMemVR, so
    // it must be allocated with that label and added only once.
    if (prototype != nullptr)
        m_Prototypes.push_back(prototype);
}

void XRSubsystemManager::LoadManifests()
{
    // The interface tables are published before any descriptor exists, and so before
    // CreateSubsystem can load a library that looks them up.
    for (XRSubsystemDescriptor* prototype : m_Prototypes)
        prototype->RegisterProviderInterface();
    ReloadManifests();
}

void XRSubsystemManager::ReloadManifests()
{
    // Asked once, so that the Started and Completed calls stay a pair even if the answer would
    // change in between.
    const bool scripting = IsXRScriptingAvailable();
    if (scripting)
        Invoke_SubsystemManager_Internal_ReloadSubsystemsStarted();
    // Starting from empty lists makes a reload replace the old descriptors instead of adding to
    // them. It also shuts down and deletes every listed subsystem.
    ForgetManifests();
    // One root: the player data's own folder of manifests.
    const core::string root = AppendPathName(GetDataFolder(), core::string(kManifestFolder));
    FileNameSet entries;
    GetFolderContentsAtPath(root, entries, kFolderContentsFullPath, core::string());
    for (const core::string& entry : entries)
    {
        // Manifests lie one level below the root: an entry "Foo" is looked up as
        // ZorvaSubsystems/Foo/ZorvaSubsystemsManifest.json, and entries without that file are
        // passed over.
        const core::string path = AppendPathName(entry, core::string(kManifestFile));
        if (!IsFileCreated(path))
            continue;
        dynamic_array<uint8_t> bytes(kMemTempAlloc);
        if (!ReadBinaryFile(path, bytes))
            continue;
        // The file's bytes carry no terminator of their own, while the parsers take a C string; an
        // empty file thus becomes an empty text.
        bytes.push_back(0);
        ReadManifest(path, reinterpret_cast<const char*>(bytes.data()));
    }
    ReportSubsystemInfo();
    if (scripting)
        Invoke_SubsystemManager_Internal_ReloadSubsystemsCompleted();
}

void XRSubsystemManager::ReadManifest(const core::string& path, const char* text)
{
    XRPluginManifest* record = ZORVA_NEW(XRPluginManifest, kMemVR)();
    {
        JSONRead reader(text, kNoTransferInstructionFlags, kMemVR);
        record->Read(reader);
    }
    // A manifest without a name is dropped before anything points at its record, as plug-ins are
    // found by name.
    if (record->name.empty())
    {
        ZORVA_DELETE(record, kMemVR);
        return;
    }
    record->manifestPath = path;
    m_Plugins.push_back(record);
    for (XRSubsystemDescriptor* prototype : m_Prototypes)
    {
        XRJsonObject* list = prototype->ReadManifestList(text);
        if (list == nullptr)
            continue;
        // Descriptors live inside their list, so a single accepted one keeps the whole list alive,
        // including the entries that were skipped. A list with none accepted is freed at once.
        bool kept = false;
        for (uint32_t i = 0; i < list->GetDescriptorCount(); ++i)
        {
            XRSubsystemDescriptor* descriptor = list->GetDescriptor(i);
            // Without a library, only a descriptor that names its managed provider in full can be served.
            if (record->libraryName.empty() && (descriptor->supportName.empty() || descriptor->supportVersion.empty()))
                continue;
            if (std::strcmp(prototype->GetManifestKey(), kDisplaysKey) == 0)
                m_HasDisplays = true;
            // Set before the descriptor is listed, because ReportSubsystemInfo and the legacy
            // error message read it without a null test. The manifest's flag then picks the list;
            // the managed-provider list serves only as a lookup for registrations.
            descriptor->plugin = record;
            (record->supportsManagedProviders ? m_ManagedProviderDescriptors : m_Descriptors).push_back(descriptor);
            kept = true;
        }
        if (kept)
            m_DescriptorLists.push_back(list);
        else
            ZORVA_DELETE(list, kMemVR);
    }
}

void XRSubsystemManager::ForgetManifests()
{
    // Subsystems go first, while their descriptors and records still exist.
    DestroyAllSubsystems();
    m_HasDisplays = false;
    for (XRPluginManifest* record : m_Plugins)
    {
        record->library.Release();
        ZORVA_DELETE(record, kMemVR);
    }
    m_Plugins.clear();
    // Deleting a list also ends its descriptors, so the two pointer lists are emptied right after.
    // The script descriptors were given the same native addresses and are cleared as well.
    for (XRJsonObject* list : m_DescriptorLists)
        ZORVA_DELETE(list, kMemVR);
    m_DescriptorLists.clear();
    m_Descriptors.clear();
    m_ManagedProviderDescriptors.clear();
    if (IsXRScriptingAvailable())
        Invoke_Internal_SubsystemDescriptors_Internal_ClearManagedDescriptors();
}

XRSubsystemDescriptor* XRSubsystemManager::FindDescriptor(const char* pluginName, const char* id,
                                                          const XRDescriptorList& list) const
{
    if (pluginName == nullptr || id == nullptr)
        return nullptr;
    // The comparison is exact and the first match in load order wins, so a later manifest with the
    // same name and id is not reached.
    for (XRSubsystemDescriptor* descriptor : list)
        if (descriptor->plugin != nullptr && descriptor->plugin->name == pluginName && descriptor->id == id)
            return descriptor;
    return nullptr;
}

XRPluginManifest* XRSubsystemManager::FindPlugin(const core::string& name, const core::string& version) const
{
    // Versions are compared as text: "1.0" does not match "1.0.0".
    for (XRPluginManifest* record : m_Plugins)
        if (record->name == name && record->version == version)
            return record;
    return nullptr;
}

void XRSubsystemManager::ConstructScriptDescriptors()
{
    if (!IsXRScriptingAvailable())
        return;
    Invoke_Internal_SubsystemDescriptors_Internal_ClearManagedDescriptors();
    // Descriptors from managed-provider manifests get no script object here, nor do those whose
    // kind lacks a script class.
    for (XRSubsystemDescriptor* descriptor : m_Descriptors)
        if (ScriptingClassPtr klass = descriptor->GetScriptDescriptorClass())
            Invoke_Internal_SubsystemDescriptors_Internal_InitializeManagedDescriptor(descriptor,
                                                                                      ScriptingObjectNew(klass));
}

void XRSubsystemManager::ReportSubsystemInfo() const
{
    // Tested first, so that no event is built when there is nothing to receive it.
    if (GetIAnalytics() == nullptr)
        return;
    for (const XRSubsystemDescriptor* descriptor : m_Descriptors)
    {
        core::string id(descriptor->id, kMemTempAlloc);
        core::string pluginName(descriptor->plugin->name, kMemTempAlloc);
        core::string version(descriptor->plugin->version, kMemTempAlloc);
        core::string libraryName(descriptor->plugin->libraryName, kMemTempAlloc);
        JSONWrite data;
        data.Transfer(id, "id");
        data.Transfer(pluginName, "plugin_name");
        data.Transfer(version, "version");
        data.Transfer(libraryName, "library_name");
        SendInfoEvent(data);
    }
}

// Sends the same event as the full report, but with the id as its only key.
void XRSubsystemManager::ReportSingleSubsystemInfo(const core::string& id)
{
    if (GetIAnalytics() == nullptr)
        return;
    core::string copy(id, kMemTempAlloc);
    JSONWrite data;
    data.Transfer(copy, "id");
    SendInfoEvent(data);
}

// Works by address alone, so it may be asked about a pointer whose object is already deleted. The
// legacy loops below depend on that.
bool XRSubsystemManager::IsLive(const XRSubsystem* subsystem) const
{
    // A plug-in hands its providers over from its Initialize, before the subsystem is listed.
    return (subsystem != nullptr && subsystem == m_Initializing) ||
           std::find(m_Subsystems.begin(), m_Subsystems.end(), subsystem) != m_Subsystems.end();
}

XRSubsystem* XRSubsystemManager::CreateSubsystem(XRSubsystemDescriptor& descriptor)
{
    // A descriptor has at most one listed subsystem; asking again returns it without a second
    // Initialize.
    for (XRSubsystem* subsystem : m_Subsystems)
        if (subsystem->descriptor == &descriptor)
            return subsystem;
    // A descriptor served by a managed provider loads that provider's library.
    XRPluginManifest* library = descriptor.plugin;
    // When no record has that name and version, library becomes null and creation fails at the
    // next test.
    if (!descriptor.supportVersion.empty())
        library = FindPlugin(descriptor.supportName, descriptor.supportVersion);
    // Loading comes before Initialize because the callbacks are the plug-in's own code; with none
    // registered, InitializeProvider answers failure.
    if (library == nullptr || !library->library.Load(library->libraryName))
        return nullptr;
    XRSubsystem* subsystem = descriptor.CreateSubsystemObject();
    if (subsystem == nullptr)
        return nullptr;
    // Needed before Initialize, which finds the provider's callbacks through the descriptor.
    subsystem->descriptor = &descriptor;
    // Makes IsLive answer true while Initialize runs, as the subsystem is not in m_Subsystems yet.
    // It is reset before the result is tested, so a failed subsystem does not stay marked once
    // deleted.
    m_Initializing = subsystem;
    const int32_t initialized = subsystem->Initialize();
    m_Initializing = nullptr;
    if (initialized != kXRSuccess)
    {
        // Deleted without Shutdown, since its Initialize did not succeed. At this point it is
        // neither listed nor known to scripts.
        ZORVA_DELETE(subsystem, kMemVR);
        return nullptr;
    }
    AddSubsystem(subsystem);
    return subsystem;
}

void XRSubsystemManager::AddSubsystem(XRSubsystem* subsystem)
{
    if (subsystem == nullptr)
        return;
    // Listed before the script object is made, so IsLive already answers true for it during the
    // script call. From here on the manager owns it.
    m_Subsystems.push_back(subsystem);
    if (!IsXRScriptingAvailable())
        return;
    if (ScriptingClassPtr klass = subsystem->GetScriptSubsystemClass())
        Invoke_Internal_SubsystemInstances_Internal_InitializeManagedInstance(subsystem, ScriptingObjectNew(klass));
}

int32_t XRSubsystemManager::DestroySubsystem(XRSubsystem* subsystem)
{
    if (subsystem == nullptr)
        return 0;
    // Shutdown has to come first: it calls into the plug-in's library, which RemoveSubsystem may
    // release.
    subsystem->Shutdown();
    RemoveSubsystem(subsystem);
    return 1;
}

void XRSubsystemManager::RemoveSubsystem(XRSubsystem* subsystem)
{
    if (subsystem == nullptr)
        return;
    if (subsystem->descriptor != nullptr && subsystem->descriptor->plugin != nullptr)
    {
        XRLibrary& library = subsystem->descriptor->plugin->library;
        // The library is kept while another listed subsystem's plug-in record uses it. With two
        // subsystems from one plug-in, removing the first keeps it and removing the second
        // releases it.
        bool needed = false;
        for (const XRSubsystem* other : m_Subsystems)
            needed = needed || (other != subsystem && other->descriptor != nullptr &&
                                other->descriptor->plugin != nullptr && other->descriptor->plugin->library == library);
        if (!needed)
            library.Release();
    }
    XRSubsystem** found = std::find(m_Subsystems.begin(), m_Subsystems.end(), subsystem);
    if (found == m_Subsystems.end())
        return;
    m_Subsystems.erase(found);
    // The legacy list names live subsystems only.
    XRSubsystem** legacy = std::find(m_LegacyVRSubsystems.begin(), m_LegacyVRSubsystems.end(), subsystem);
    if (legacy != m_LegacyVRSubsystems.end())
        m_LegacyVRSubsystems.erase(legacy);
    ZORVA_DELETE(subsystem, kMemVR);
}

void XRSubsystemManager::DestroyAllSubsystems()
{
    // Script instances are cleared while the native subsystems they were given still exist.
    if (IsXRScriptingAvailable())
        Invoke_Internal_SubsystemInstances_Internal_ClearManagedInstances();
    const dynamic_array<XRSubsystem*> subsystems(m_Subsystems);
    // Two passes: all subsystems are shut down before any is deleted or any library released, so
    // each provider's Shutdown still finds the other objects and their code in place.
    for (XRSubsystem* subsystem : subsystems)
        subsystem->Shutdown();
    for (XRSubsystem* subsystem : subsystems)
    {
        if (subsystem->descriptor != nullptr && subsystem->descriptor->plugin != nullptr)
            subsystem->descriptor->plugin->library.Release();
        ZORVA_DELETE(subsystem, kMemVR);
    }
    m_Subsystems.clear();
    m_LegacyVRSubsystems.clear();
}

int32_t XRSubsystemManager::RegisterLifecycleProvider(const char* pluginName, const char* subsystemId,
                                                      const XRLifecycleProvider* provider)
{
    if (!IsInterfaceText(pluginName) || !IsInterfaceText(subsystemId) || provider == nullptr || !IsComplete(*provider))
        return kXRInvalidArguments;
    if (XRSubsystemDescriptor* descriptor = FindDescriptor(pluginName, subsystemId, m_Descriptors))
    {
        descriptor->lifecycleProvider.provider = *provider;
        return kXRSuccess;
    }
    // Say plug-in "Base" 1.0 registers an id found only in the managed list. The callbacks then go
    // to all entries of m_Descriptors with supportName "Base" and supportVersion "1.0"; if there
    // are none, the answer is kXRFailure.
    const XRSubsystemDescriptor* managed = FindDescriptor(pluginName, subsystemId, m_ManagedProviderDescriptors);
    if (managed == nullptr)
        return kXRFailure;
    // A managed provider serves every descriptor that names its plug-in and version, of any kind or id.
    bool served = false;
    for (XRSubsystemDescriptor* descriptor : m_Descriptors)
        if (descriptor->supportName == managed->plugin->name && descriptor->supportVersion == managed->plugin->version)
        {
            descriptor->lifecycleProvider.provider = *provider;
            served = true;
        }
    return served ? kXRSuccess : kXRFailure;
}

uint32_t XRSubsystemManager::InitializeLegacyVRSubsystems(const char* pattern, uint32_t roleMask)
{
    if (roleMask == 0 || m_Descriptors.empty())
        return 0;
    // Collects the roles filled so far, so each is served once. With mask 2 and two display
    // descriptors, success of the first sets obtained to 2 and the second is skipped; if the first
    // fails, the second gets its turn.
    uint32_t obtained = 0;
    // Iterating a copy keeps the loop valid should code reached through CreateSubsystem change
    // m_Descriptors.
    const XRDescriptorList descriptors(m_Descriptors);
    for (XRSubsystemDescriptor* descriptor : descriptors)
    {
        const uint32_t roles = descriptor->GetLegacyVRRoles();
        if (!descriptor->overrideLegacyVR || (roleMask & roles) == 0)
            continue;
        // The pattern is a case-sensitive substring of the id; null accepts any id.
        if ((pattern != nullptr && std::strstr(descriptor->id.c_str(), pattern) == nullptr) || (obtained & roles) != 0)
            continue;
        if (XRSubsystem* subsystem = CreateSubsystem(*descriptor))
        {
            m_LegacyVRSubsystems.push_back(subsystem);
            // All roles of the kind are added, also those outside the mask: a kind with roles 3
            // chosen for mask 1 makes the result 3.
            obtained |= roles;
        }
        else
            PrintConsole("VR Support: couldn't initialize %s\n", descriptor->plugin->libraryName.c_str());
    }
    return obtained;
}

bool XRSubsystemManager::StartLegacyVRSubsystems()
{
    const dynamic_array<XRSubsystem*> subsystems(m_LegacyVRSubsystems);
    // The first failure ends the loop: subsystems started before it keep running and later ones
    // are not tried. Entries that are no longer live are passed over and do not count as failures.
    for (XRSubsystem* subsystem : subsystems)
        if (IsLive(subsystem) && subsystem->Start() != kXRSuccess)
            return false;
    return true;
}

void XRSubsystemManager::StopLegacyVRSubsystems()
{
    const dynamic_array<XRSubsystem*> subsystems(m_LegacyVRSubsystems);
    for (XRSubsystem* subsystem : subsystems)
        if (IsLive(subsystem))
            subsystem->Stop();
}

void XRSubsystemManager::DestroyLegacyVRSubsystems()
{
    // The copy is essential here: RemoveSubsystem erases each subsystem from m_LegacyVRSubsystems,
    // which would shift the entries under a loop over the member itself. The final clear drops
    // entries that were no longer live.
    const dynamic_array<XRSubsystem*> subsystems(m_LegacyVRSubsystems);
    for (XRSubsystem* subsystem : subsystems)
        if (IsLive(subsystem))
            DestroySubsystem(subsystem);
    m_LegacyVRSubsystems.clear();
}

int32_t XRRegisterLifecycleProvider(const char* pluginName, const char* subsystemId,
                                    const XRLifecycleProvider* provider)
{
    // A free function with the signature of XRRegisterLifecycleProviderFunction, so that an
    // interface table can hold its address, which a member function would not allow.
    return XRSubsystemManager::Get().RegisterLifecycleProvider(pluginName, subsystemId, provider);
}
