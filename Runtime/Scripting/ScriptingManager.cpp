/*
 * Holds the lookup tables between engine types and script classes, the shared script caches by
 * class key, and a sorted list of script references. RebuildEngineClassMaps finds a script class
 * for each engine type through FindModuleClass and fills two tables: one indexed by runtime type,
 * one sorted by script class for binary search. The two getters only read these tables, so they
 * answer null until a rebuild has run. The manager puts itself in its context slot when
 * constructed and leaves it when destroyed, which is how GetScriptingManager finds it.
 */
#include "Runtime/Scripting/ScriptingManager.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"

#include <algorithm>
#include <cstdio>

namespace
{
// Where module classes are searched, in this order.
const char* const kModuleNamespaces[] = {
    "ZorvaEngine",           "ZorvaEngine.Audio",
    "ZorvaEngine.Playables", "ZorvaEngine.Playables.Audio",
    "ZorvaEngine.U2D",       "ZorvaEngine.AI",
    "ZorvaEngine.Profiling", "ZorvaEngine.XR",
    "ZorvaEngine.Rendering", "ZorvaEngine.Animations",
    "ZorvaEngine.Tilemaps",  "ZorvaEngine.Experimental.U2D",
    "ZorvaEngine.Video",     "ZorvaEngine.Experimental.VFX",
};
} // namespace

ScriptingManager::ScriptingManager(MemLabelId label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_Scripts(kMemScriptManager), m_AssemblyNames(label), m_AssemblyTypes(label),
      m_AssemblyImages(label), m_EngineClassToScriptClass(label), m_ScriptClassToEngineClass(label)
{
    SetManagerInSlot(ManagerContext::kMonoManager, this);
}

ScriptingManager::~ScriptingManager()
{
    RemoveFromManagerContext(this);
    // Out of the context first, so that these releases do not come back to the map.
    for (auto& entry : m_ScriptCaches)
        if (entry.second != nullptr)
            MonoScriptCache::Release(entry.second);
    m_ScriptCaches.clear();
}

MonoScriptCache* ScriptingManager::FindScriptCache(uint64_t classKey) const
{
    auto found = m_ScriptCaches.find(classKey);
    // Null means either that the key is absent or that its entry holds no cache yet.
    return found != m_ScriptCaches.end() ? found->second : nullptr;
}

void ScriptingManager::ForEachScriptCache(void (*visit)(MonoScriptCache* cache)) const
{
    // The visitor must not register or release caches, as that would change the map during the
    // walk.
    for (const auto& entry : m_ScriptCaches)
        if (entry.second != nullptr)
            visit(entry.second);
}

void ScriptingManager::RegisterScriptCache(uint64_t classKey, MonoScriptCache* cache)
{
    // The first non-null cache for a key stays, and a later one is ignored. No reference is added
    // here although the manager releases one for each entry, so a stored cache brings along a
    // reference that the map then owns.
    auto found = m_ScriptCaches.find(classKey);
    if (found == m_ScriptCaches.end())
        m_ScriptCaches.insert(classKey, cache);
    else if (found->second == nullptr)
        found->second = cache;
}

void ScriptingManager::ReleaseScriptCache(uint64_t classKey)
{
    auto found = m_ScriptCaches.find(classKey);
    // A count above 1 means that someone besides the map still uses the cache, so it stays
    // registered. At 1 only the map's own reference is left, and the entry can go.
    if (found == m_ScriptCaches.end() || found->second == nullptr || found->second->referenceCount.load() > 1)
        return;
    // The pointer is read before the erase invalidates the iterator, and the entry goes before the
    // release, so no lookup can return a cache that is being destroyed.
    MonoScriptCache* cache = found->second;
    m_ScriptCaches.erase(found);
    MonoScriptCache::Release(cache);
}

void ScriptingManager::InsertScript(InstanceID scriptID)
{
    const PPtr<MonoScript> script = PPtr<MonoScript>::FromInstanceID(scriptID);
    // Keeps m_Scripts sorted by instance ID without duplicates. With 10 and 30 present, 20 goes in
    // between them, while a second 30 finds its equal and is dropped. The end test has to come
    // first, because the end position cannot be dereferenced.
    auto position = std::lower_bound(m_Scripts.begin(), m_Scripts.end(), script,
                                     [](const PPtr<MonoScript>& a, const PPtr<MonoScript>& b)
                                     { return a.GetInstanceID() < b.GetInstanceID(); });
    if (position == m_Scripts.end() || *position != script)
        m_Scripts.insert(position, script);
}

ScriptingManager* GetScriptingManager()
{
    // Gives null when the slot is empty or holds a manager of another type.
    return dynamic_cast<ScriptingManager*>(GetManagerBySlot(ManagerContext::kMonoManager));
}

ScriptingClassPtr ScriptingManager::FindModuleClass(const char* className, const char* moduleName) const
{
    char assembly[256];
    // For the module name Physics the file name ends in PhysicsModule.dll. A name too long for the
    // buffer is cut, not written past its end.
    std::snprintf(assembly, sizeof(assembly), "ZorvaEngine.%sModule.dll", moduleName);
    for (const char* nameSpace : kModuleNamespaces)
    {
        // The first namespace with a match wins, so the order of the table decides between classes
        // of the same name.
        if (ScriptingClassPtr klass = ScriptingClassLookup(assembly, nameSpace, className))
            return klass;
    }
    return nullptr;
}

namespace
{
ScriptingClassPtr FindEngineClassScriptClass(const ScriptingManager& manager, const RuntimeType* type,
                                             ScriptingClassPtr engineObject)
{
    ScriptingClassPtr klass = manager.FindModuleClass(type->className, type->module);
    // The subclass test rejects a script class that merely shares its name with an engine type. If
    // the base Object class itself was not found, no engine type gets a script class.
    if (klass == nullptr || engineObject == nullptr || !ScriptingClassIsSubclassOf(klass, engineObject))
        return nullptr;
    return klass;
}
} // namespace

void ScriptingManager::RebuildEngineClassMaps()
{
    TypeManager& types = TypeManager::Get();
    dynamic_array<const RuntimeType*> engineClasses(kMemTempAlloc);
    types.FindAllDerivedTypes(TypeOf<Object>(), engineClasses, false);

    m_EngineClassToScriptClass.clear();
    // Every entry starts as null, so indices that belong to no engine object type answer null.
    m_EngineClassToScriptClass.resize_initialized(types.GetRuntimeTypeCount(), nullptr);
    m_ScriptClassToEngineClass.clear();

    ScriptingClassPtr engineObject = ScriptingClassLookup("ZorvaEngine.dll", "ZorvaEngine", "Object");
    for (const RuntimeType* type : engineClasses)
    {
        ScriptingClassPtr own = FindEngineClassScriptClass(*this, type, engineObject);
        ScriptingClassPtr mapped = own;
        // A type without a script class of its own takes that of its nearest ancestor that has
        // one. If only the grandparent has one, the loop passes the parent and stops there.
        for (const RuntimeType* ancestor = type->base; mapped == nullptr && ancestor != nullptr;
             ancestor = ancestor->base)
            mapped = FindEngineClassScriptClass(*this, ancestor, engineObject);
        if (type->runtimeTypeIndex < m_EngineClassToScriptClass.size())
            m_EngineClassToScriptClass[type->runtimeTypeIndex] = mapped;
        // Only a type's own class goes into the reverse table. Adding inherited ones would list
        // one script class under several engine types.
        if (own != nullptr)
        {
            m_ScriptClassToEngineClass.push_back(ScriptToEngine(own, type));
            ScriptingClassSetEngineType(own, type);
        }
    }

    // These pairs have no derived engine object type behind them, so they are added by hand. The
    // m_CommonClasses entries must be filled in before this runs.
    const ScriptToEngine nonObjects[] = {
        {FindModuleClass("Collision", "Physics"), &NonObjectTypes::Collision},
        {FindModuleClass("Collision2D", "Physics2D"), &NonObjectTypes::Collision2D},
        // The character controller hands its hit messages a script object it made itself.
        {FindModuleClass("ControllerColliderHit", "Physics"), &NonObjectTypes::MonoObject},
        {m_CommonClasses.boolean, &NonObjectTypes::Bool},
        {m_CommonClasses.int32, &NonObjectTypes::Int},
        {m_CommonClasses.floatSingle, &NonObjectTypes::Float},
    };
    for (const ScriptToEngine& pair : nonObjects)
    {
        // A class that was not found is skipped, since a null key would make a lookup of null
        // succeed.
        if (pair.first != nullptr)
            m_ScriptClassToEngineClass.push_back(pair);
    }

    // The sort is what makes the binary search in GetEngineTypeOfScriptClass valid. It is stable,
    // so of several entries for one class the first added comes first and is the one unique keeps:
    // keys A, A, B become A, B.
    std::stable_sort(m_ScriptClassToEngineClass.begin(), m_ScriptClassToEngineClass.end(),
                     [](const ScriptToEngine& a, const ScriptToEngine& b) { return a.first < b.first; });
    auto last = std::unique(m_ScriptClassToEngineClass.begin(), m_ScriptClassToEngineClass.end(),
                            [](const ScriptToEngine& a, const ScriptToEngine& b) { return a.first == b.first; });
    m_ScriptClassToEngineClass.resize_uninitialized(static_cast<size_t>(last - m_ScriptClassToEngineClass.begin()));
}

ScriptingClassPtr ScriptingManager::GetScriptClassOfEngineClass(RuntimeTypeIndex index) const
{
    // Also covers a type index beyond the table, such as any index before the first rebuild.
    return index < m_EngineClassToScriptClass.size() ? m_EngineClassToScriptClass[index] : nullptr;
}

const RuntimeType* ScriptingManager::GetEngineTypeOfScriptClass(ScriptingClassPtr klass) const
{
    auto it = std::lower_bound(m_ScriptClassToEngineClass.begin(), m_ScriptClassToEngineClass.end(), klass,
                               [](const ScriptToEngine& entry, ScriptingClassPtr key) { return entry.first < key; });
    // lower_bound gives the first entry not below the key, which may belong to another class,
    // hence the equality test. Base classes are not tried: a class derived from a mapped one gives
    // null unless it is mapped itself.
    return it != m_ScriptClassToEngineClass.end() && it->first == klass ? it->second : nullptr;
}

ScriptingObjectPtr ScriptingManager::CreateObjectOfClass(ScriptingClassPtr klass) const
{
    return klass == nullptr ? nullptr : ScriptingObjectNew(klass);
}

core::string ScriptingManager::GetAssemblyName(size_t index) const
{
    // Names and images share one index. A name is given out only while its image is present, so an
    // empty string covers both a bad index and an assembly without an image.
    if (index >= m_AssemblyImages.size() || m_AssemblyImages[index] == nullptr || index >= m_AssemblyNames.size())
        return core::string();
    return m_AssemblyNames[index];
}
