// Fuzzes the XR module's manifests the way the player takes them: the input is one
// "ZorvaSubsystemsManifest.json" in a folder of the player data's "ZorvaSubsystems" folder. The manifests are
// reloaded, every accepted descriptor's subsystem is created (loading the engine's test plug-in when the
// manifest names it), started, run for one frame of the XR module's callback lists, stopped and destroyed, the legacy
// VR device's stand-ins are made, started and destroyed, and the manifests are reloaded again.

#include "Modules/XR/XRModuleCallbacks.h"
#include "Modules/XR/XRSubsystem.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/VirtualFileSystem/HostFolders.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "Tests/Fuzz/FuzzSandbox.h"
#include "Tools/DataWriters/EngineBringUp.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/stat.h>

namespace
{
bool Quiet(LogType, const char*, va_list)
{
    return true;
}

const std::string& ManifestPath()
{
    static const std::string path = []
    {
        // The object model with its modules: the XR module registers its kinds, the start-up list the test
        // plug-in's class.
        BringUpObjectModel();
        CreateVirtualFileSystem();
        SetConsoleLogCallback(&Quiet);
        static const std::string bundle = fuzzsandbox::Make("zorva-fuzz-xr") + "/Bundle";
        for (const char* folder : {"", "/Data", "/Data/ZorvaSubsystems", "/Data/ZorvaSubsystems/Fuzz"})
            ::mkdir((bundle + folder).c_str(), 0755);
        HostFolders folders;
        folders.bundle = bundle.c_str();
        SetHostFolders(folders);
        // As before the graphics device exists: the provider tables, then the (empty) manifests.
        XRSubsystemManager::Get().LoadManifests();
        return bundle + "/Data/ZorvaSubsystems/Fuzz/ZorvaSubsystemsManifest.json";
    }();
    return path;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = ManifestPath();
    if (FILE* file = std::fopen(path.c_str(), "wb"))
    {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    XRSubsystemManager& manager = XRSubsystemManager::Get();
    manager.ReloadManifests();
    const XRDescriptorList descriptors(manager.GetDescriptors());
    for (XRSubsystemDescriptor* descriptor : descriptors)
        if (XRSubsystem* subsystem = manager.CreateSubsystem(*descriptor))
        {
            subsystem->Start();
            XRModuleCallbacks& callbacks = XRModuleCallbacks::Get();
            callbacks.xrEarlyUpdate.Invoke();
            callbacks.xrUpdate.Invoke();
            subsystem->Stop();
            manager.DestroySubsystem(subsystem);
        }
    if (manager.InitializeLegacyVRSubsystems("", ~0u) != 0)
    {
        manager.StartLegacyVRSubsystems();
        manager.StopLegacyVRSubsystems();
    }
    manager.DestroyLegacyVRSubsystems();
    manager.ReloadManifests();
    return 0;
}
