/*
 * Builds and takes down the script environment around each test that derives from the fixture. The
 * suite step starts the script domain and registers the internal calls; each test then gets its
 * own caches folder, a script manager with its assemblies opened, and a log capture. Set-up order
 * matters: the manager takes its slot after opening the assemblies, the core classes are fetched
 * next, and the engine class maps are rebuilt last. TearDown releases the class tables before the
 * manager they were built over.
 */
#include "ScriptAPI/Tests/ModuleScriptTest.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/CachingManager/CachingManager.h"
#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"
#include "Runtime/VirtualFileSystem/HostFolders.h"
#include "ScriptAPI/AI/NavMesh.h"
#include "ScriptAPI/AssetBundle/AssetBundle.h"
#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/CrashReporting/CrashReportHandler.h"
#include "ScriptAPI/Director/PlayableDirector.h"
#include "ScriptAPI/Grid/GridLayout.h"
#include "ScriptAPI/Input/NativeInputSystem.h"
#include "ScriptAPI/Tilemap/Tilemap.h"
#include "ScriptAPI/ZorvaAnalytics/CustomEventData.h"
#include "Tests/Support/ScriptingTestSupport.h"
#include "artifacts/iOS/codegenerator/AIScriptingClasses.h"
#include "artifacts/iOS/codegenerator/CoreScriptingClasses.h"
#include "artifacts/iOS/codegenerator/DirectorScriptingClasses.h"
#include "artifacts/iOS/codegenerator/InputScriptingClasses.h"

namespace modulescripts
{
void ModuleScriptTest::SetUpTestSuite()
{
    LoadingEngineTest::SetUpTestSuite();
    scriptingtest::StartScriptDomain("Module Script Tests Domain");
    // This function runs once for each fixture class derived from this one, but the internal call
    // table is shared by the whole process, so registration happens only the first time.
    static bool registered = false;
    if (!registered)
        RegisterAllInternalCalls();
    registered = true;
}

void ModuleScriptTest::SetUp()
{
    LoadingEngineTest::SetUp();
    m_Folder.MakeFolder("Caches");
    m_Caches = m_Folder.Path("Caches");
    HostFolders folders;
    // The folder is passed as a bare pointer into m_Caches, a member, so the text stays valid for
    // the whole test.
    folders.caches = m_Caches.c_str();
    SetHostFolders(folders);

    m_Manager = static_cast<MonoManager*>(Object::Produce(TypeOf<MonoManager>(), TypeOf<MonoManager>(), kInstanceIDNone,
                                                          kMemBaseObject, kCreateObjectDefault));
    // Bit 1: searched for classes asked for under the first assembly, as the engine modules are.
    const std::pair<const char*, int32_t> assemblies[] = {
        {"ZorvaEngine.dll", 0},
        {ZorvaEngine::kCoreModuleImage, 2},
        {ZorvaEngine::kAIModuleImage, 2},
        {ZorvaEngine::kAssetBundleModuleImage, 2},
        {ZorvaEngine::kCrashReportingModuleImage, 2},
        {ZorvaEngine::kDirectorModuleImage, 2},
        {ZorvaEngine::kGridModuleImage, 2},
        {ZorvaEngineInternal::Input::kInputModuleImage, 2},
        {ZorvaEngine::Tilemaps::kTilemapModuleImage, 2},
        {ZorvaEngine::kZorvaAnalyticsModuleImage, 2},
        {kTestImage, 0},
    };
    // Parallel arrays: the type at an index belongs to the assembly name at the same index.
    dynamic_array<core::string> names(kMemTempAlloc);
    dynamic_array<int32_t> types(kMemTempAlloc);
    for (const auto& [name, type] : assemblies)
    {
        names.push_back(name);
        types.push_back(type);
    }
    m_Manager->SetAssemblyList(names, types);
    m_Manager->OpenAssemblies();
    SetManagerInSlot(ManagerContext::kMonoManager, m_Manager);
    CoreScriptingClasses::Get();
    m_Manager->RebuildEngineClassMaps();
    // Capture starts last, so messages from set-up do not count in tests that expect an empty log.
    m_Log = new LogCapture();
}

void ModuleScriptTest::TearDown()
{
    delete m_Log;
    // Module tables exist only if the test touched them, so each is cleaned up only when built.
    if (AIScriptingClasses::IsBuilt())
        AIScriptingClasses::Cleanup();
    if (DirectorScriptingClasses::IsBuilt())
        DirectorScriptingClasses::Cleanup();
    if (InputScriptingClasses::IsBuilt())
        InputScriptingClasses::Cleanup();
    if (CoreScriptingClasses::IsBuilt())
        CoreScriptingClasses::Cleanup();
    // Taken out of the context before deletion, so the slot does not keep a pointer to a destroyed
    // manager.
    RemoveFromManagerContext(m_Manager);
    DeleteObjectAndUnregister(m_Manager);
    ReleaseCachingManager();
    // Default folders replace the ones pointing into m_Caches before the fixture goes away.
    SetHostFolders(HostFolders());
    LoadingEngineTest::TearDown();
}
} // namespace modulescripts
