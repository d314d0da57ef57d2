#pragma once
// Fixtures of the XR module's tests: the player data's "ZorvaSubsystems" folder in a temporary bundle, the
// engine's subsystem manager reading it, a plug-in class of the tests' own that counts its loads, lifecycle
// providers that record their calls, and an analytics module that records every event as JSON text.

#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Modules/XR/XRPluginManifest.h"
#include "Modules/XR/XRSubsystem.h"
#include "Modules/XR/XRSubsystemDescriptor.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Runtime/Interfaces/IAnalytics.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/VirtualFileSystem/HostFolders.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/TemporaryFolder.h"

#include "iOS/PluginClasses.h"

#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace xrtest
{
// The tests' plug-in class, named as the library of their manifests.
constexpr const char* kTestLibrary = "XRTestsProviderPlugin";

inline int& TestLibraryLoads()
{
    static int loads = 0;
    return loads;
}

// Every event as its name and compact JSON.
class RecordingAnalytics : public IAnalytics
{
public:
    int SendApiUsage(const core::string&) override { return 0; }
    int SendCustomEventVersioned(const core::string&, JSONWrite&, uint32_t, const char*) override { return 0; }
    int SendCustomEvent(const core::string& name, JSONWrite& data) override
    {
        core::string text;
        data.OutputToString(text, false);
        events.emplace_back(name.c_str(), text.c_str());
        return 1;
    }
    bool RegisterEvent(const core::string&, uint32_t, uint32_t, const core::string&, uint32_t, const char*,
                       const core::string&, bool) override
    {
        return false;
    }
    int Count(const std::string& name) const
    {
        int count = 0;
        for (const auto& event : events)
            count += event.first == name;
        return count;
    }

    std::vector<std::pair<std::string, std::string>> events;
};

// A lifecycle provider whose callbacks log "<step> <descriptor id>" and answer as set. A managed provider's
// callbacks get a context instead of the user data: its record logs the context's id and keeps its path.
struct RecordingProvider
{
    std::vector<std::string> calls;
    int32_t initializeAnswer = 0;
    int32_t startAnswer = 0;
    std::string contextPath;
    std::string contextId;

    XRLifecycleProvider Record() { return {this, &Initialize<false>, &Start<false>, &Stop<false>, &Shutdown<false>}; }
    XRLifecycleProvider RecordManaged()
    {
        return {this, &Initialize<true>, &Start<true>, &Stop<true>, &Shutdown<true>};
    }

    template <bool Managed> static RecordingProvider& From(void* data)
    {
        if (!Managed)
            return *static_cast<RecordingProvider*>(data);
        const auto* context = static_cast<const XRManagedProviderContext*>(data);
        RecordingProvider& self = *static_cast<RecordingProvider*>(context->userData);
        self.contextPath = context->manifestPath;
        self.contextId = context->subsystemId;
        return self;
    }
    static std::string Name(XRSubsystemHandle handle)
    {
        const XRSubsystem* subsystem = static_cast<const XRSubsystem*>(handle);
        return subsystem->descriptor != nullptr ? subsystem->descriptor->id.c_str() : "";
    }
    template <bool Managed> static int32_t Initialize(XRSubsystemHandle handle, void* data)
    {
        RecordingProvider& self = From<Managed>(data);
        self.calls.push_back("Initialize " + Name(handle));
        return self.initializeAnswer;
    }
    template <bool Managed> static int32_t Start(XRSubsystemHandle handle, void* data)
    {
        RecordingProvider& self = From<Managed>(data);
        self.calls.push_back("Start " + Name(handle));
        return self.startAnswer;
    }
    template <bool Managed> static void Stop(XRSubsystemHandle handle, void* data)
    {
        From<Managed>(data).calls.push_back("Stop " + Name(handle));
    }
    template <bool Managed> static void Shutdown(XRSubsystemHandle handle, void* data)
    {
        From<Managed>(data).calls.push_back("Shutdown " + Name(handle));
    }
};

// A player-data bundle in a temporary folder whose manifests the engine's manager reads; the manager forgets
// them (its subsystems ending while the base fixture's engine parts still exist), and the tests' plug-in class
// goes, after each test. Over any engine fixture.
template <class Base> class XRManifestTestOn : public Base
{
protected:
    using Base::Base;
    void SetUp() override
    {
        Base::SetUp();
        m_OwnsFileSystem = GetVirtualFileSystem() == nullptr;
        CreateVirtualFileSystem();
        m_Folder.MakeFolder("Bundle");
        m_Folder.MakeFolder("Bundle/Data");
        m_Bundle = m_Folder.Path("Bundle");
        HostFolders folders;
        folders.bundle = m_Bundle.c_str();
        SetHostFolders(folders);
        TestLibraryLoads() = 0;
        auto plugin = std::make_shared<ios::PluginClass>(kTestLibrary);
        plugin->addMethod("loadPlugin",
                          [](const std::vector<ios::ObjectRef>&) -> ios::ObjectRef
                          {
                              ++TestLibraryLoads();
                              return nullptr;
                          });
        ios::RegisterPluginClass(plugin);
    }
    void TearDown() override
    {
        SetIAnalytics(nullptr);
        // With no manifest folder the manager forgets every subsystem, record and list.
        m_Folder.MakeFolder("Empty");
        std::string empty = m_Folder.Path("Empty");
        HostFolders folders;
        folders.bundle = empty.c_str();
        SetHostFolders(folders);
        Manager().ReloadManifests();
        SetHostFolders(HostFolders());
        ios::UnregisterPluginClass(kTestLibrary);
        if (m_OwnsFileSystem)
            DestroyVirtualFileSystem();
        Base::TearDown();
    }

    static XRSubsystemManager& Manager() { return XRSubsystemManager::Get(); }
    // A provider that lives as long as the test's subsystems: until the fixture goes.
    RecordingProvider& NewProvider() { return m_Providers.emplace_back(); }

    // "ZorvaSubsystems/<folder>/ZorvaSubsystemsManifest.json" of the bundle's data.
    void WriteManifest(const std::string& folder, const std::string& json)
    {
        m_Folder.MakeFolder("Bundle/Data/ZorvaSubsystems");
        m_Folder.MakeFolder("Bundle/Data/ZorvaSubsystems/" + folder);
        m_Folder.WriteFile(ManifestFile(folder), json);
    }
    std::string ManifestFile(const std::string& folder) const
    {
        return "Bundle/Data/ZorvaSubsystems/" + folder + "/ZorvaSubsystemsManifest.json";
    }
    // Reads the manifests of the bundle and answers the main descriptor list's ids.
    std::vector<std::string> Reload()
    {
        Manager().ReloadManifests();
        return Ids(Manager().GetDescriptors());
    }
    static std::vector<std::string> Ids(const XRDescriptorList& list)
    {
        std::vector<std::string> ids;
        for (const XRSubsystemDescriptor* descriptor : list)
            ids.push_back(descriptor->id.c_str());
        return ids;
    }
    static XRSubsystemDescriptor* Descriptor(const char* id)
    {
        for (XRSubsystemDescriptor* descriptor : Manager().GetDescriptors())
            if (descriptor->id == id)
                return descriptor;
        return nullptr;
    }
    // A manifest of the tests' library: the plug-in's name and version, then the given members.
    static std::string Manifest(const std::string& name, const std::string& members, const std::string& version = "1")
    {
        return "{\"name\": \"" + name + "\", \"version\": \"" + version + "\", \"libraryName\": \"" + kTestLibrary +
               "\"" + (members.empty() ? "" : ", " + members) + "}";
    }

    TemporaryFolder m_Folder;
    std::string m_Bundle;
    std::deque<RecordingProvider> m_Providers;
    bool m_OwnsFileSystem = false;
};

class XRManifestTest : public XRManifestTestOn<EngineTest>
{
};
} // namespace xrtest
