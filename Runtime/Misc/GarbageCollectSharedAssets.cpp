/*
 * Runs a mark-and-sweep pass over the loaded objects and destroys those nothing reaches. The pass
 * snapshots the objects into entries, seeds an index stack with the roots, then pops and visits
 * until no new object turns up. Native references reach the collector through the ID remapping
 * transfer, script references through a liveness walk; both end in the same marking step, which
 * pushes newly reached entries. Stack and map hold indices into the entry array, so that array
 * must keep its order once filled. Unmarked entries are deleted in one batch at the end.
 */
#include "Runtime/Interfaces/IAssetBundle.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"

#include <mutex>
#include <unordered_map>

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Input/TimeHelper.h"
#include "Runtime/Misc/BatchDelete.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Serialize/ReferenceRemapTransfer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/LogAssert.h"

// Types carrying this attribute are still kept alive when marked, but never pushed, so what they
// refer to is not followed from them.
AttributeType kNoReferencesToFollowAttribute("NoReferencesToFollow");

namespace
{
std::mutex s_UnloadMutex;

// One object of the snapshot; roots start out marked, the rest are marked when first reached.
struct Entry
{
    Object* object;
    bool marked;
};
} // namespace

// Marks what a visited object refers to; answers each ID unchanged.
class GenericSlowGarbageCollector : public GenerateIDFunctor
{
public:
    GenericSlowGarbageCollector(dynamic_array<Entry>& entries, std::unordered_map<InstanceID, size_t>& candidates,
                                dynamic_array<size_t>& stack)
        : m_Entries(entries), m_Candidates(candidates), m_Stack(stack)
    {
    }

    // Unknown IDs are ignored: they belong to roots, to objects left out of the snapshot, or to
    // nothing loaded at that time. The mark is set before the push, so an object enters the stack
    // at most once and reference cycles end.
    void Mark(InstanceID instanceID)
    {
        if (instanceID == kInstanceIDNone)
            return;
        const auto found = m_Candidates.find(instanceID);
        if (found == m_Candidates.end() || m_Entries[found->second].marked)
            return;
        m_Entries[found->second].marked = true;
        if (!kNoReferencesToFollowAttribute.HasType(m_Entries[found->second].object->GetRuntimeTypeIndex()))
            m_Stack.push_back(found->second);
    }

    // The transfer calls this to remap an ID; returning it unchanged leaves the visited object's
    // references as they were.
    InstanceID GenerateInstanceID(InstanceID instanceID, TransferMetaFlags) override
    {
        Mark(instanceID);
        return instanceID;
    }

private:
    // Borrowed from the running pass, which must outlive the collector.
    dynamic_array<Entry>& m_Entries;
    std::unordered_map<InstanceID, size_t>& m_Candidates;
    dynamic_array<size_t>& m_Stack;
};

void MarkGarbageCollectionRoot(GenericSlowGarbageCollector& collector, InstanceID instanceID)
{
    collector.Mark(instanceID);
}

namespace
{
// The script heap's share of the marking: the native objects behind the engine objects that scripts reach,
// from the static fields and from each visited script component's instance. Found objects arrive in
// batches, the last of them when a walk ends: a walk that marked something is followed by another.
class ScriptLiveness
{
public:
    // When the class is not found, the pointer stays null and each walk method does nothing.
    explicit ScriptLiveness(GenericSlowGarbageCollector& collector) : m_Collector(collector)
    {
        // Only while scripting is up: a scripting manager whose assemblies know the engine's object class.
        if (GetScriptingManager() != nullptr)
            m_EngineObject = ScriptingClassLookup("ZorvaEngine.dll", "ZorvaEngine", "Object");
    }
    ~ScriptLiveness()
    {
        if (m_State != nullptr)
            ScriptingLivenessEnd(m_State);
    }
    ScriptLiveness(const ScriptLiveness&) = delete;
    ScriptLiveness& operator=(const ScriptLiveness&) = delete;

    bool IsUp() const { return m_EngineObject != nullptr; }
    // Opens a walk only if none is open, so repeated calls share one state.
    void Begin()
    {
        if (IsUp() && m_State == nullptr)
            m_State = ScriptingLivenessBegin(m_EngineObject, 0, &MarkBatch, &m_Collector, nullptr, nullptr);
    }
    void FromStatics()
    {
        if (m_State != nullptr)
            ScriptingLivenessFromStatics(m_State);
    }
    void FromRoot(ScriptingObjectPtr root)
    {
        // The previous round may have closed the walk, so it is reopened on demand.
        Begin();
        if (m_State != nullptr && root != nullptr)
            ScriptingLivenessFromRoot(root, m_State);
    }
    void End()
    {
        if (m_State == nullptr)
            return;
        // The last batch arrives inside the end call; the member is cleared first so the
        // destructor cannot end the same state twice.
        ScriptingLivenessState* state = m_State;
        m_State = nullptr;
        ScriptingLivenessEnd(state);
    }

private:
    static void MarkBatch(ScriptingObjectPtr* objects, int count, void* collector)
    {
        for (int i = 0; i < count; ++i)
            static_cast<GenericSlowGarbageCollector*>(collector)->Mark(GetInstanceIDFromScriptingWrapper(objects[i]));
    }

    GenericSlowGarbageCollector& m_Collector;
    ScriptingClassPtr m_EngineObject = nullptr;
    ScriptingLivenessState* m_State = nullptr;
};

// Marks what one object references. A script component with scripting up marks its game object (when
// persistent) and its script, and hands its instance to the script heap's walk.
void VisitObject(Object& object, GenericSlowGarbageCollector& collector, ScriptLiveness& liveness)
{
    if (MonoBehaviour* behaviour = object_cast<MonoBehaviour>(&object))
    {
        // Scene game objects have no entry, so only a persistent one could be marked here.
        if (behaviour->IsPersistent() && behaviour->GetGameObjectPtr() != nullptr)
            collector.Mark(behaviour->GetGameObjectPtr()->GetInstanceID());
        // With scripting up, the instance walk replaces the serialized transfer; otherwise the
        // behaviour falls through to that transfer below.
        if (liveness.IsUp())
        {
            collector.Mark(behaviour->GetManagedMonoReference().GetScriptInstanceID());
            liveness.FromRoot(behaviour->GetInstance());
            return;
        }
    }
    // A material names its shader and textures itself.
    if (const Material* material = object_cast<Material>(&object))
    {
        material->MarkReferencedObjects(collector);
        return;
    }
    ReferenceRemapTransfer transfer(kNoTransferInstructionFlags, collector, false);
    object.TransferRemapPPtr(transfer);
}

// Non-persistent components are scene roots; a script host without a game object is a scriptable object,
// which lives only while something references it.
bool IsSceneRoot(Object& object)
{
    // Tested before the component check, so that a script host without a game object is not taken
    // for a scene component.
    if (MonoBehaviour* behaviour = object_cast<MonoBehaviour>(&object))
        return behaviour->GetGameObjectPtr() != nullptr;
    return object.Is<Component>();
}

// Moves the caller's tick mark forward, so successive calls time adjacent phases: from 100, a call
// at 160 measures 60 ticks and the next one counts from 160.
double MillisecondsSince(uint64_t& ticks)
{
    const uint64_t now = ReadTimerTicks();
    const double elapsed = TicksToMilliseconds(now - ticks);
    ticks = now;
    return elapsed;
}
} // namespace

// Returns the number of objects handed to deletion. The lock is held throughout and is not
// recursive, so nothing called from here may start another pass on this thread.
int UnloadUnusedAssetsImmediate(bool, bool includeNonPersistentRoots)
{
    std::lock_guard<std::mutex> lock(s_UnloadMutex);
    const uint64_t start = ReadTimerTicks();
    uint64_t phase = start;
    const size_t loadedAtStart = Object::GetLoadedObjectCount();

    // Find the live objects; scene game objects and transforms are never unloaded here.
    dynamic_array<Object*> all(kMemTempAlloc);
    FindObjectsOfType(TypeOf<Object>(), all, false);
    dynamic_array<Entry> entries(kMemTempAlloc);
    dynamic_array<size_t> stack(kMemTempAlloc);
    entries.reserve(all.size());
    IAssetBundle* bundles = GetIAssetBundle();
    for (Object* object : all)
    {
        const bool persistent = object->IsPersistent();
        // Without an entry these are neither visited nor deleted; their other components are
        // entries and count as roots themselves.
        if (!persistent && (object->Is<GameObject>() || object->Is<Transform>()))
            continue;
        // Bundles are only ever unloaded through their own unload.
        if (bundles != nullptr && bundles->IsAssetBundleClass(object->GetType()))
            continue;
        // With includeNonPersistentRoots set, every non-persistent entry is a root, leaving only
        // persistent objects to unload.
        const bool root = (object->GetHideFlags() & kDontUnloadUnusedAsset) != 0 ||
                          (!persistent && (includeNonPersistentRoots || IsSceneRoot(*object)));
        // The size before the append is the index the new entry is about to get, so this push must
        // come first.
        if (root && !kNoReferencesToFollowAttribute.HasType(object->GetRuntimeTypeIndex()))
            stack.push_back(entries.size());
        entries.push_back(Entry{object, root});
    }
    const double findTime = MillisecondsSince(phase);

    std::unordered_map<InstanceID, size_t> candidates;
    candidates.reserve(entries.size() * 2);
    // Roots stay out of the map, since marking them again would change nothing.
    for (size_t i = 0; i < entries.size(); ++i)
        if (!entries[i].marked)
            candidates.emplace(entries[i].object->GetInstanceID(), i);
    const double mappingTime = MillisecondsSince(phase);

    GenericSlowGarbageCollector collector(entries, candidates, stack);
    ScriptLiveness liveness(collector);
    for (int slot = 0; slot < ManagerContext::kGlobalManagerCount; ++slot)
        if (Object* manager = GetManagerPtrFromContext(slot))
            collector.Mark(manager->GetInstanceID());
    if (bundles != nullptr)
    {
        // Bundles have no entry and are never visited, so what they keep alive has to be marked
        // from this list.
        dynamic_array<InstanceID> kept(kMemTempAlloc);
        bundles->CollectKeptObjects(kept);
        for (InstanceID id : kept)
            collector.Mark(id);
    }
    // The statics step does not open a walk itself, so it has to be open by then.
    liveness.Begin();
    GetModuleCallbackRecord().garbageCollectionRoots.Invoke(&collector);
    liveness.FromStatics();
    // Ending the walk can deliver marks after the stack has run dry. Say script S holds material
    // M: visiting S empties the stack, ending the walk marks and pushes M, and a second round
    // visits M. The loop stops only when the stack is still empty after the walk has ended.
    for (;;)
    {
        while (!stack.empty())
        {
            const size_t index = stack.back();
            stack.pop_back();
            VisitObject(*entries[index].object, collector, liveness);
        }
        liveness.End();
        if (stack.empty())
            break;
    }
    const double markTime = MillisecondsSince(phase);
    // Marking should only read objects; a changed count is logged, and the pass carries on.
    if (Object::GetLoadedObjectCount() != loadedAtStart)
        DebugStringToFile("UnloadUnusedAssets incorrect caused some assets to load. This can easily cause deadlocks or "
                          "crashes.",
                          "./Runtime/Misc/GarbageCollectSharedAssets", __LINE__, kLogModeError);

    // IDs are copied out first because the entries' object pointers dangle once the batch is
    // deleted.
    dynamic_array<InstanceID> unused(kMemTempAlloc);
    for (const Entry& entry : entries)
        if (!entry.marked)
            unused.push_back(entry.object->GetInstanceID());
    BatchDeleteObjects(unused.data(), unused.size());
    const double deleteTime = MillisecondsSince(phase);

    // The log shows the drop in loaded objects, 60 for 1000 before and 940 after, while the return
    // value counts the IDs passed to the batch.
    const size_t loadedNow = Object::GetLoadedObjectCount();
    PrintConsole("\nUnloading %d unused Assets to reduce memory usage. Loaded Objects now: %d.\n",
                 static_cast<int>(loadedAtStart - loadedNow), static_cast<int>(loadedNow));
    PrintConsole("Total: %f ms (FindLiveObjects: %f ms CreateObjectMapping: %f ms MarkObjects: %f ms  DeleteObjects: "
                 "%f ms)\n\n",
                 TicksToMilliseconds(ReadTimerTicks() - start), findTime, mappingTime, markTime, deleteTime);
    return static_cast<int>(unused.size());
}
