/*
 * Turns a stored assembly, namespace and class name into a live script class, and finds or makes
 * the script asset for a class. Loading and re-reading go through Rebuild to SetScriptClass, which
 * swaps the reference this asset holds on a shared MonoScriptCache; destruction gives that
 * reference back. The find functions walk the scripting manager's script list, to which
 * CreateMonoScriptForClass adds the scripts it makes.
 */
#include "Runtime/Mono/MonoScript.h"

#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/ScriptingBackend/Tarvik/ScriptingApi_Tarvik.h"
#include "Runtime/Serialize/SerializeTransfer.h"

#include <cstring>

ZORVA_IMPLEMENT_OBJECT(MonoScript, 115, kTypeNoFlags)

namespace
{
constexpr TransferMetaFlags kScriptFieldFlags = 16;

// The properties hash as sixteen bytes.
struct PropertiesHash
{
    // A reference, so that reading through this wrapper writes straight into the script's own
    // hash.
    Hash128& value;
    static const char* GetTypeString() { return "Hash128"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[16] = {"bytes[0]",  "bytes[1]",  "bytes[2]",  "bytes[3]",
                                               "bytes[4]",  "bytes[5]",  "bytes[6]",  "bytes[7]",
                                               "bytes[8]",  "bytes[9]",  "bytes[10]", "bytes[11]",
                                               "bytes[12]", "bytes[13]", "bytes[14]", "bytes[15]"};
        for (int i = 0; i < 16; ++i)
            transfer.Transfer(value.bytes[i], kNames[i]);
    }
};
} // namespace

// The text of the TextAsset part is not stored with a script: the NamedObject part, then the names.
template <class TransferFunction> void MonoScript::Transfer(TransferFunction& transfer)
{
    NamedObject::Transfer(transfer);
    transfer.SetVersion(5);
    transfer.Transfer(m_ExecutionOrder, "m_ExecutionOrder", kScriptFieldFlags);
    PropertiesHash hash{m_PropertiesHash};
    transfer.Transfer(hash, "m_PropertiesHash", kScriptFieldFlags);
    transfer.Transfer(m_ClassName, "m_ClassName", kScriptFieldFlags);
    transfer.Transfer(m_Namespace, "m_Namespace", kScriptFieldFlags);
    transfer.Transfer(m_AssemblyName, "m_AssemblyName", kScriptFieldFlags);
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(MonoScript)

MonoScript::MonoScript(MemLabelId label, ObjectCreationMode mode)
    : TextAsset(label, mode), m_ClassName(kMemString), m_Namespace(kMemString), m_AssemblyName(kMemString)
{
}

MonoScript::~MonoScript()
{
    // After PrepareDestroy the pointer is already null and this does nothing; it covers a script
    // destroyed without that call.
    ReleaseCache();
}

void MonoScript::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Super::AwakeFromLoad(mode);
    // A mode with the bit 2 set leaves the class unresolved here; PostRead resolves it whatever
    // the mode.
    if ((mode & 2) == 0)
        Rebuild();
}

void MonoScript::PostRead()
{
    Super::PostRead();
    Rebuild();
}

void MonoScript::PrepareDestroy()
{
    ReleaseCache();
    Super::PrepareDestroy();
}

core::string MonoScript::GetFullClassName() const
{
    // "Game.UI" and "Menu" give "Game.UI.Menu"; a class without a namespace gets no leading full
    // stop.
    if (m_Namespace.empty())
        return m_ClassName;
    return m_Namespace + "." + m_ClassName;
}

void MonoScript::Rebuild()
{
    ScriptingManager* manager = GetScriptingManager();
    // A lookup before the assemblies are listed could only fail and would replace the current
    // cache with one marked as missing.
    if (manager == nullptr || manager->GetAssemblyCount() == 0)
        return;
    SetScriptClass(ScriptingClassLookup(m_AssemblyName.c_str(), m_Namespace.c_str(), m_ClassName.c_str()));
}

void MonoScript::ReleaseCache()
{
    if (m_ScriptCache == nullptr)
        return;
    MonoScriptCache* cache = m_ScriptCache;
    // Cleared before the release, so that the member never points at a cache that is already
    // deleted.
    m_ScriptCache = nullptr;
    MonoScriptCache::Release(cache);
}

void MonoScript::SetScriptClass(ScriptingClassPtr klass)
{
    ReleaseCache();
    // A null class is allowed: it yields a cache with the status "missing", so the script holds a
    // cache after this call even when its class was not found.
    m_ScriptCache = GetOrCreateScriptCache(klass, this, m_ExecutionOrder);
    MonoScriptCache::Retain(m_ScriptCache);
}

// Sets the names only. A cache taken earlier stays in place until Rebuild or SetScriptClass runs.
void MonoScript::Init(const core::string& text, const core::string& className, const core::string& nameSpace,
                      const core::string& assemblyName)
{
    SetScript(text);
    m_ClassName = className;
    m_Namespace = nameSpace;
    m_AssemblyName = assemblyName;
    m_PropertiesHash = Hash128();
}

void MonoScript::InitFromClass(ScriptingClassPtr klass)
{
    core::string path(ScriptingClassGetName(klass));
    ScriptingClassPtr outermost = klass;
    for (ScriptingClassPtr outer = ScriptingClassGetDeclaringType(klass); outer != nullptr;
         outer = ScriptingClassGetDeclaringType(outer))
    {
        // Builds the path from the inside out: Inner, nested in Outer in the namespace Game,
        // becomes "Outer/Inner". The namespace is then read from the outermost class, because
        // nested classes carry none of their own in the runtime's metadata.
        path = core::string(ScriptingClassGetName(outer)) + "/" + path;
        outermost = outer;
    }
    Init(core::string(), path, core::string(ScriptingClassGetNamespace(outermost)),
         core::string(ScriptingClassGetAssemblyName(klass)));
}

namespace
{
// The first listed script the predicate accepts; references are loaded when needed.
template <class Predicate> MonoScript* FindListedScript(Predicate accepts)
{
    ScriptingManager* manager = GetScriptingManager();
    if (manager == nullptr)
        return nullptr;
    // A load may list a script of its own: walk by index over the list as it stands.
    const dynamic_array<PPtr<MonoScript>>& scripts = manager->GetScripts();
    for (size_t i = 0; i < scripts.size(); ++i)
    {
        // Scripts made at run time have no file to load from.
        const InstanceID id = scripts[i].GetInstanceID();
        Object* object = Object::IDToPointer(id);
        MonoScript* script = dynamic_cast<MonoScript*>(object != nullptr ? object : LoadObjectByInstanceID(id));
        // A reference that does not load, or loads as something other than a script, is passed
        // over.
        if (script != nullptr && accepts(*script))
            return script;
    }
    return nullptr;
}
} // namespace

MonoScript* FindScriptByClass(ScriptingClassPtr klass)
{
    // Unresolved scripts report a null class, so a search for null would return the first of them
    // instead of nothing.
    if (klass == nullptr)
        return nullptr;
    return FindListedScript([klass](MonoScript& script) { return script.GetScriptClass() == klass; });
}

MonoScript* FindScriptByClassName(const char* name)
{
    if (name == nullptr)
        return nullptr;
    const char* dot = std::strrchr(name, '.');
    // Without a namespace in the name, scripts from every namespace can match, and the first in
    // list order wins.
    if (dot == nullptr)
        return FindListedScript([name](MonoScript& script) { return script.GetScriptClassName() == name; });
    // "Game.UI.Menu" splits into the namespace "Game.UI" and the class "Menu". A name such as
    // ".Menu" gives an empty namespace and so matches only scripts that have none.
    const core::string nameSpace(name, static_cast<size_t>(dot - name));
    return FindListedScript([&nameSpace, dot](MonoScript& script)
                            { return script.GetScriptClassName() == dot + 1 && script.GetNameSpace() == nameSpace; });
}

void RegisterRuntimeScript(MonoScript& script)
{
    if (ScriptingManager* manager = GetScriptingManager())
        manager->InsertScript(script.GetInstanceID());
}

// Does not look for an existing script: each successful call makes and lists a new one, so callers
// try FindScriptByClass first if they want to share.
MonoScript* CreateMonoScriptForClass(ScriptingClassPtr klass)
{
    if (klass == nullptr)
        return nullptr;
    auto* script = static_cast<MonoScript*>(Object::Produce(TypeOf<MonoScript>(), TypeOf<MonoScript>(), kInstanceIDNone,
                                                            kMemBaseObject, kCreateObjectDefault));
    if (script == nullptr)
        return nullptr;
    script->Reset();
    // Has to come before AwakeFromLoad, whose class lookup reads the names filled in here.
    script->InitFromClass(klass);
    RegisterRuntimeScript(*script);
    script->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    return script;
}
