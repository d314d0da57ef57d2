/*
 * Supplies the sample's script assembly list to a script manager and gathers the methods that
 * those assemblies mark to run on load. The manager is produced and given its list here, but
 * opening the assemblies is left to its after-load step, which the caller runs.
 * CollectInitializeOnLoadMethods reads the names back from a manager and appends to three linked
 * tables: classes, their methods, and per-phase lists of method numbers. The links are plain
 * indices, so the order of appending is part of the result.
 */
#include "Tools/build-player-data/ScriptManagersSource.h"

#include "Runtime/Misc/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "ScriptAPI/Core/RuntimeInitializeOnLoadMethodAttribute.h"

#include "Tarvik/GC.h"

#include <cstring>
#include <iterator>

namespace
{
// A position here is paired with the same position in the type table below. The engine's main
// assembly comes first and its modules follow; ZorvaEngine.UI.dll stands among the later entries
// and has type 0, so it is not searched as a module.
const char* const kAssemblies[] = {"ZorvaEngine.dll",
                                   "ZorvaEngine.CoreModule.dll",
                                   "ZorvaEngine.AIModule.dll",
                                   "ZorvaEngine.AnimationModule.dll",
                                   "ZorvaEngine.AssetBundleModule.dll",
                                   "ZorvaEngine.AudioModule.dll",
                                   "ZorvaEngine.CrashReportingModule.dll",
                                   "ZorvaEngine.DirectorModule.dll",
                                   "ZorvaEngine.GameCenterModule.dll",
                                   "ZorvaEngine.GridModule.dll",
                                   "ZorvaEngine.IMGUIModule.dll",
                                   "ZorvaEngine.ImageConversionModule.dll",
                                   "ZorvaEngine.InputModule.dll",
                                   "ZorvaEngine.ParticleSystemModule.dll",
                                   "ZorvaEngine.Physics2DModule.dll",
                                   "ZorvaEngine.PhysicsModule.dll",
                                   "ZorvaEngine.SharedInternalsModule.dll",
                                   "ZorvaEngine.SpriteMaskModule.dll",
                                   "ZorvaEngine.TerrainModule.dll",
                                   "ZorvaEngine.TextCoreModule.dll",
                                   "ZorvaEngine.TextRenderingModule.dll",
                                   "ZorvaEngine.TilemapModule.dll",
                                   "ZorvaEngine.UIElementsModule.dll",
                                   "ZorvaEngine.UIModule.dll",
                                   "ZorvaEngine.VFXModule.dll",
                                   "ZorvaEngine.VRModule.dll",
                                   "ZorvaEngine.VideoModule.dll",
                                   "ZorvaEngine.XRModule.dll",
                                   "ZorvaEngine.ZorvaAnalyticsModule.dll",
                                   "ZorvaEngine.ZorvaWebRequestModule.dll",
                                   "SampleScripts.dll",
                                   "Zorva.Kits.dll",
                                   "Game.dll",
                                   "ZorvaEngine.UI.dll",
                                   "Zorva.Text.dll"};
// Bit 1 marks an assembly searched for classes asked for under the first one: the engine's modules.
const int32_t kAssemblyTypes[] = {0, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2,
                                  2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 0, 0, 0, 0, 0};
// This catches a missing entry but not a misplaced one: a new module needs its 2 at the matching
// position, not just anywhere in the table.
static_assert(std::size(kAssemblyTypes) == std::size(kAssemblies), "one type per assembly");

// Finds the text or appends it, so each name is held once and indices given out earlier stay
// valid. On an empty list "Game.dll" is added and gives 0, and asking again gives 0 without
// adding.
int32_t IndexOf(dynamic_array<core::string>& list, const char* text)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (std::strcmp(list[i].c_str(), text) == 0)
            return static_cast<int32_t>(i);
    list.push_back(core::string(text, list.get_memory_label()));
    return static_cast<int32_t>(list.size() - 1);
}
} // namespace

// Names and types are built in one pass, which keeps them parallel for the manager.
void FillScriptAssemblies(MonoManager& manager)
{
    dynamic_array<core::string> names(kMemTempAlloc);
    dynamic_array<int32_t> types(kMemTempAlloc);
    for (size_t i = 0; i < sizeof(kAssemblies) / sizeof(kAssemblies[0]); ++i)
    {
        names.push_back(core::string(kAssemblies[i]));
        types.push_back(kAssemblyTypes[i]);
    }
    manager.SetAssemblyList(names, types);
}

// The manager comes back reset and listed but not awakened, and in no manager slot. The caller
// does both, in the order slot then awake, and destroys it in the end.
MonoManager* ProduceScriptManagerWithAssemblies()
{
    auto* manager = static_cast<MonoManager*>(Object::Produce(TypeOf<MonoManager>(), TypeOf<MonoManager>(),
                                                              kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    manager->Reset();
    FillScriptAssemblies(*manager);
    return manager;
}

// Walks assemblies, classes and methods in their listed order and appends to whatever the manager
// already holds, so a second call on the same manager would record everything twice. An assembly
// whose image is not found is passed over.
void CollectInitializeOnLoadMethods(const MonoManager& assemblies, RuntimeInitializeOnLoadManager& manager)
{
    // Attributes are script objects: the collector must be running.
    Tarvik::InitializeRuntime();
    ScriptingClassPtr attributeClass =
        reinterpret_cast<ScriptingClassPtr>(ZorvaEngine::RuntimeInitializeOnLoadMethodAttribute::StaticClass());
    for (const core::string& assembly : assemblies.GetAssemblyNames())
    {
        ScriptingImagePtr image = ScriptingImageFromFileName(assembly.c_str());
        if (image == nullptr)
            continue;
        // Compares the 11 characters of the prefix: "ZorvaEngine.UI.dll" counts as engine,
        // "Zorva.Kits.dll" does not. The result marks the class records and chooses between the
        // engine and game lists.
        const bool engineAssembly = std::strncmp(assembly.c_str(), "ZorvaEngine", 11) == 0;
        for (int c = 0; c < ScriptingImageGetClassCount(image); ++c)
        {
            ScriptingClassPtr klass = ScriptingImageGetClassAt(image, c);
            dynamic_array<ScriptingMethodPtr> methods(kMemTempAlloc);
            ScriptingClassGetMethods(klass, methods);
            // A class record is made only at the first marked static method, so classes without
            // one leave no trace in the tables.
            int32_t classIndex = -1;
            for (ScriptingMethodPtr method : methods)
            {
                ScriptingObjectPtr attribute =
                    ScriptingCustomAttrsGet(ScriptingCustomAttrsFromMethod(method), attributeClass);
                if (attribute == nullptr || ScriptingMethodIsInstance(method))
                    continue;
                if (classIndex < 0)
                {
                    RuntimeInitializeOnLoadManager::ClassInfo info;
                    info.m_AssemblyNameIndex = IndexOf(manager.m_AssemblyNames, assembly.c_str());
                    info.m_NamespaceIndex = IndexOf(manager.m_NamespaceNames, ScriptingClassGetNamespace(klass));
                    info.m_ClassName = ScriptingClassGetName(klass);
                    // Start of the class's run in the method table. A class's methods are appended
                    // back to back, so this index and the count describe them all: with five
                    // records present, a class with two marked methods gets index 5 and count 2.
                    info.m_MethodIndex = static_cast<int32_t>(manager.m_ClassMethodInfos.size());
                    info.m_IsZorvaClass = engineAssembly;
                    manager.m_ClassInfos.push_back(info);
                    // Kept as an index rather than a pointer, since the class table may move as it
                    // grows.
                    classIndex = static_cast<int32_t>(manager.m_ClassInfos.size() - 1);
                }
                ++manager.m_ClassInfos[classIndex].m_NumOfMethods;
                RuntimeInitializeOnLoadManager::ClassMethodInfo record;
                record.m_ClassIndex = classIndex;
                record.m_MethodName = ScriptingMethodGetName(method);
                // Taken before the append, so the number equals the record's own position; the two
                // methods of the example above get 5 and 6.
                record.m_OrderNumber = static_cast<int32_t>(manager.m_ClassMethodInfos.size());
                manager.m_ClassMethodInfos.push_back(record);
                const auto* marked =
                    reinterpret_cast<const ZorvaEngine::RuntimeInitializeOnLoadMethodAttribute*>(attribute);
                const int phase = static_cast<int>(marked->m_LoadType);
                // A load type outside the known phases keeps its method record but enters no phase
                // list.
                if (phase < 0 || phase >= kInitializeOnLoadPhaseCount)
                    continue;
                // The phase lists hold order numbers, not records, so within a phase the methods
                // stand in the order they were found.
                RuntimeInitializeOnLoadManager::OrderList& list =
                    engineAssembly ? manager.EngineList(phase) : manager.GameList(phase);
                list.push_back(record.m_OrderNumber);
            }
        }
    }
}
