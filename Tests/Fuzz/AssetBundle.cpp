// Fuzzes asset bundles the whole way a player's scripts take them: the input is a bundle file in memory,
// loaded through the script API (opened in place or converted into a memory folder, loaded into an
// AssetBundle object, its objects awoken), every container entry loaded by name through the script API,
// once as an engine object and once through the generic form as a game object, then the bundle unloaded
// with all its objects. Script exceptions the API raises for such bundles (streamed-scene bundles) are
// expected. An empty corpus is seeded with the sample bundle of the player data the data builder writes.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Modules/AssetBundle/Public/AssetBundle.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/File/AsyncReadManagerThreaded.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/FileUtilities.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "ScriptAPI/AssetBundle/AssetBundle.h"
#include "ScriptAPI/Core/GameObject.h"
#include "Tests/Fuzz/FuzzCorpus.h"
#include "Tests/Fuzz/FuzzPlayerData.h"
#include "Tools/DataWriters/EngineBringUp.h"
#include "artifacts/iOS/codegenerator/CoreScriptingClasses.h"

#include "Tarvik/Exception.h"
#include "Tarvik/GC.h"
#include "Tarvik/String.h"
#include "Tarvik/TypeOf.h"

namespace
{
bool Quiet(LogType, const char*, va_list)
{
    return false;
}
const char kBundlePath[] = "mem:/fuzz.bundle";

// The script side a player has: the core module and the asset-bundle module open, every internal call
// registered, engine classes mapped to their script classes.
void BringUpScripts()
{
    Tarvik::InitializeRuntime();
    ScriptingDomainSettings settings;
    settings.name = "AssetBundle Fuzz Domain";
    ScriptingCreateRootDomain(settings);
    auto* manager = static_cast<MonoManager*>(Object::Produce(TypeOf<MonoManager>(), TypeOf<MonoManager>(),
                                                              kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    dynamic_array<core::string> names(kMemTempAlloc);
    dynamic_array<int32_t> types(kMemTempAlloc);
    for (const char* name : {"ZorvaEngine.dll", "ZorvaEngine.CoreModule.dll", "ZorvaEngine.AssetBundleModule.dll"})
    {
        names.push_back(core::string(name));
        types.push_back(names.size() == 1 ? 0 : 2);
    }
    manager->SetAssemblyList(names, types);
    manager->OpenAssemblies();
    SetManagerInSlot(ManagerContext::kMonoManager, manager);
    RegisterAllInternalCalls();
    CommonScriptingClasses::Initialize(manager->GetCommonClasses());
    CoreScriptingClasses::Get();
    manager->RebuildEngineClassMaps();
}

// Runs one script call; a script exception it raises is an answer, not a fault.
template <class F> void ScriptCall(F&& call)
{
    try
    {
        call();
    }
    catch (const Tarvik::ThrownException&)
    {
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Before the engine comes up here: the data is written by a child of its own.
    fuzzcorpus::SeedIfEmpty(*argc, *argv, &fuzzplayerdata::WriteSampleBundleSeed);
    BringUpObjectModel();
    SetConsoleLogCallback(&Quiet);
    CreateVirtualFileSystem();
    CreateAsyncReadManager();
    CreatePersistentManager();
    // Keeps "mem:/" mounted between inputs.
    GetVirtualFileSystem()->AcquireMemoryFileSystem();
    BringUpScripts();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!WriteBytesToFile(data, size, kBundlePath))
        return 0;
    using ZorvaEngine::AssetBundle;
    ScriptCall(
        [&]
        {
            AssetBundle* bundle = AssetBundle::LoadFromFile(Tarvik::String::New(kBundlePath));
            if (!ZorvaEngine::Object::op_Implicit(bundle))
                return;
            std::vector<core::string> names;
            for (const auto& entry : static_cast<::AssetBundle*>(bundle->GetCachedPtr())->GetContainer())
                names.push_back(entry.first);
            for (size_t i = 0; i < names.size() && i < 32; ++i)
            {
                Tarvik::String* name = Tarvik::String::New(names[i].c_str());
                ScriptCall([&] { bundle->LoadAsset(name, Tarvik::TypeOf<ZorvaEngine::Object>()); });
                ScriptCall([&] { bundle->LoadAsset<ZorvaEngine::GameObject>(name); });
            }
            bundle->Unload(true);
        });
    DeleteFile(kBundlePath, false);
    return 0;
}
