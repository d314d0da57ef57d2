#pragma once
// The global manager (slot 4) that maps shader names to shader assets for the whole player. Lookups by
// name for use-passes, fall-backs, dependencies and scripts come here; names compare byte by byte.

#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Core/Containers/String.h"

#include <functional>
#include <map>

class Shader;

struct ShaderReferenceLess
{
    bool operator()(const PPtr<Shader>& a, const PPtr<Shader>& b) const
    {
        return a.GetInstanceID() < b.GetInstanceID();
    }
};

// Shader reference to name (one entry per shader, in instance-ID order) and, rebuilt from it, name to shader.
class NameToObjectMap
{
public:
    typedef std::map<PPtr<Shader>, core::string, ShaderReferenceLess,
                     stl_allocator<std::pair<const PPtr<Shader>, core::string>, kMemShaderId>>
        ObjectToName;
    typedef std::multimap<core::string, PPtr<Shader>, std::less<core::string>,
                          stl_allocator<std::pair<const core::string, PPtr<Shader>>, kMemShaderId>>
        NameToObject;

    // A shader already present keeps its first name.
    void Add(PPtr<Shader> shader, const core::string& name);
    void RebuildNameToObject();
    const ObjectToName& GetObjectToName() const { return m_ObjectToName; }
    const NameToObject& GetNameToObject() const { return m_NameToObject; }

    static const char* GetTypeString() { return "NameToObjectMap"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    ObjectToName m_ObjectToName;
    NameToObject m_NameToObject;
};

class ScriptMapper : public GlobalGameManager
{
    ZORVA_DECLARE_OBJECT(ScriptMapper, GlobalGameManager)
    ZORVA_DECLARE_TRANSFER_ENTRIES()
public:
    // With this transfer flag the shader table is kept only when shaders are preloaded.
    static constexpr uint32_t kTransferFlagSkipShaderTable = 1u << 25;

    ScriptMapper(MemLabelId label, ObjectCreationMode mode);

    // The shader of exactly that name: the first that exists, replaced by a later one unless that one's hide
    // flags hold every bit of 61; else the same for the current name of a legacy name. Loads when needed.
    Shader* FindShader(const char* name);
    void AddShader(Shader& shader);
    void AddShader(PPtr<Shader> shader, const core::string& name) { m_Shaders.Add(shader, name); }
    const NameToObjectMap& GetShaders() const { return m_Shaders; }
    bool GetPreloadShaders() const { return m_PreloadShaders; }
    void SetPreloadShaders(bool preload) { m_PreloadShaders = preload; }

private:
    Shader* FindShaderExactly(const char* name);

    bool m_PreloadShaders = false;
    NameToObjectMap m_Shaders;
};

ScriptMapper* GetScriptMapperPtr();
