/*
 * Finds shaders by name through two maps: shader reference to name, which is what gets stored, and
 * name to shaders, which is derived from it. Adding a new shader or reading the stored table
 * rebuilds the derived map, so both agree before the next lookup. A lookup resolves the references
 * that share the name, chooses one shader, and tries a legacy name's replacement when nothing was
 * found.
 */
#include "Runtime/Shaders/ScriptMapper.h"

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Serialize/SerializeTransfer.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/ShaderImpl.h"

#include <cstring>

ZORVA_IMPLEMENT_OBJECT(ScriptMapper, 94, kTypeNoFlags)

namespace
{
namespace scriptmapper
{
// Hide flags that keep a later shader of the same name from replacing an earlier one.
constexpr uint32_t kHiddenShaderFlags = 61;
} // namespace scriptmapper
} // namespace

void NameToObjectMap::Add(PPtr<Shader> shader, const core::string& name)
{
    // emplace reports false for a reference already present, so a repeated add costs no rebuild,
    // while a new one rebuilds the whole name index.
    if (m_ObjectToName.emplace(shader, core::string(name.c_str(), name.size(), kMemString)).second)
        RebuildNameToObject();
}

void NameToObjectMap::RebuildNameToObject()
{
    m_NameToObject.clear();
    // Equal names keep the object-to-name order.
    for (const ObjectToName::value_type& entry : m_ObjectToName)
        m_NameToObject.emplace_hint(m_NameToObject.upper_bound(entry.second), entry.second, entry.first);
}

template <class TransferFunction> void NameToObjectMap::Transfer(TransferFunction& transfer)
{
    // A map read keeps the first entry of a shader reference.
    transfer.Transfer(m_ObjectToName, "m_ObjectToName");
    // The name index is not stored; without this it would still describe the table from before the
    // read.
    if (transfer.IsReading())
        RebuildNameToObject();
}

ScriptMapper::ScriptMapper(MemLabelId label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

template <class TransferFunction> void ScriptMapper::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Decided by the flag as it stands before this transfer reads it.
    if ((transfer.GetFlags() & kTransferFlagSkipShaderTable) == 0 || m_PreloadShaders)
        transfer.Transfer(m_Shaders, "m_Shaders");
    transfer.Transfer(m_PreloadShaders, "m_PreloadShaders");
}
ZORVA_IMPLEMENT_TRANSFER_ENTRIES(ScriptMapper)

void ScriptMapper::AddShader(Shader& shader)
{
    m_Shaders.Add(PPtr<Shader>(&shader), core::string(shader.GetName(), kMemString));
}

Shader* ScriptMapper::FindShaderExactly(const char* name)
{
    Shader* chosen = nullptr;
    const NameToObjectMap::NameToObject& names = m_Shaders.GetNameToObject();
    const core::string key(name, kMemTempAlloc);
    const auto range = names.equal_range(key);
    for (auto it = range.first; it != range.second; ++it)
    {
        Shader* shader = ResolveShaderReference(it->second.GetInstanceID());
        if (shader == nullptr)
            continue;
        // Candidates come in instance-ID order. With hide flags 61, 0, 61 the second is chosen:
        // the first fills the empty choice, the second lacks bits of 61 and replaces it, the third
        // has them all and does not.
        if (chosen == nullptr ||
            (shader->GetHideFlags() & scriptmapper::kHiddenShaderFlags) != scriptmapper::kHiddenShaderFlags)
            chosen = shader;
    }
    return chosen;
}

Shader* ScriptMapper::FindShader(const char* name)
{
    if (name == nullptr)
        return nullptr;
    if (Shader* shader = FindShaderExactly(name))
        return shader;
    // The new name goes to the exact lookup, so a rename is followed one step and not chained.
    if (const char* renamed = LookupRenamedShaderName(name))
        return FindShaderExactly(renamed);
    return nullptr;
}

ScriptMapper* GetScriptMapperPtr()
{
    return static_cast<ScriptMapper*>(GetManagerPtrFromContext(ManagerContext::kScriptMapper));
}
