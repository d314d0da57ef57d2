#pragma once
// The runtime form of a shader: sub-shaders in preference order, its default property values, fall-back and
// dependency names, and what is computed once after loading (the active sub-shader, the sub-shader of each
// rendering path, the queue and tag flags). Built from the parsed form by CreateFromSerialized; afterwards
// read-only except for the passes' state caches.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Shaders/ShaderImpl/SubShader.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <utility>

class SerializedShader;
class Shader;
class ShaderPropertySheet;

// Bit 0 of the build flags: the dependency list is given (lookups search only it).
enum : uint32_t
{
    kShaderBuildDependenciesGiven = 1u << 0,
};

enum : int32_t
{
    kRenderingPathCount = 6,
    kDefaultRenderQueue = 2000,
};

class ShaderImpl
{
public:
    ShaderImpl();
    ~ShaderImpl();
    ShaderImpl(const ShaderImpl&) = delete;
    ShaderImpl& operator=(const ShaderImpl&) = delete;

    // The runtime form, or null when no sub-shader can run (after the two console lines, unless the parsed
    // form disables them).
    static ShaderImpl* CreateFromSerialized(const SerializedShader& serialized, ShaderDependencyList& dependencies,
                                            uint32_t flags, Shader* owner);
    // The construction; the result may have no sub-shader.
    static ShaderImpl* BuildFromSerialized(const SerializedShader& serialized, ShaderDependencyList& dependencies,
                                           uint32_t flags, Shader* owner);

    // Appends copies of the fall-back's sub-shaders.
    void ResolveFallback(ShaderDependencyList& dependencies, uint32_t flags);
    // Reports dependencies that cannot be found, removes unsupported sub-shaders and collects the property
    // ids that render states read.
    void CheckDependenciesAndCleanup(ShaderDependencyList& dependencies, uint32_t flags);
    // Removes the sub-shaders that fail the unsupported-pass removal.
    void RemoveUnsupportedSubShaders();
    // Derived fields of every sub-shader, the rendering-path table, active sub-shader, queue and tag flags.
    void PostLoad(const Shader* owner);

    ShaderTagID FindTagValue(ShaderTagID name, bool activeOnly) const;
    int32_t GetSubShaderQueue(int32_t index) const;
    // The shader name of the dependency named exactly `name`, or null.
    const core::string* FindDependency(const char* name) const;
    ShaderPropertySheet* CreateDefaultPropertiesCopy(MemLabelId label) const;

    int32_t GetSubShaderCount() const { return (int32_t)m_SubShaders.size(); }
    SubShader& GetSubShader(int32_t index) const { return *m_SubShaders[(size_t)index]; }
    // Takes ownership.
    void AddSubShader(SubShader* subShader) { m_SubShaders.push_back(subShader); }
    int32_t GetActiveSubShaderIndex() const { return m_ActiveSubShader; }
    SubShader& GetActiveSubShader() const { return *m_SubShaders[(size_t)m_ActiveSubShader]; }
    int32_t GetRenderingPathSubShader(int32_t path) const { return m_RenderingPaths[path]; }
    int32_t GetQueue() const { return m_Queue; }
    int32_t GetMaximumLOD() const { return m_MaximumLOD; }
    void SetMaximumLOD(int32_t lod) { m_MaximumLOD = lod; }
    bool GetIgnoreProjector() const { return m_IgnoreProjector != 0; }
    int32_t GetDisableBatching() const { return m_DisableBatching; }
    bool UsesLitPath() const { return m_UsesLitPath; }
    const dynamic_array<int32_t>& GetStateProperties() const { return m_StateProperties; }
    const ShaderPropertySheet* GetDefaultProperties() const { return m_DefaultProperties; }
    const core::string& GetName() const { return m_Name; }
    const core::string& GetCustomEditorName() const { return m_CustomEditorName; }
    const core::string& GetFallbackName() const { return m_FallbackName; }

private:
    dynamic_array<SubShader*> m_SubShaders;
    dynamic_array<SubShader*> m_RemovedSubShaders;
    int32_t m_RenderingPaths[kRenderingPathCount];
    int32_t m_ActiveSubShader = 0;
    int32_t m_Queue = kDefaultRenderQueue;
    // -1: the global maximum.
    int32_t m_MaximumLOD = -1;
    int32_t m_IgnoreProjector = 0;
    // 0 no, 1 "true", 2 "LodFading".
    int32_t m_DisableBatching = 0;
    bool m_UsesLitPath = false;
    dynamic_array<int32_t> m_StateProperties;
    ShaderPropertySheet* m_DefaultProperties = nullptr;
    core::string m_Name;
    core::string m_CustomEditorName;
    core::string m_FallbackName;
    dynamic_array<std::pair<core::string, core::string>> m_Dependencies;
};

// A queue name ("Background", "Geometry", "AlphaTest", "Transparent", "Overlay", any case) as the queue,
// optionally followed by a signed offset; false (queue untouched) for anything else.
bool ParseRenderQueue(const char* text, int32_t& queue);

// The current name of a legacy built-in shader name, or null.
const char* LookupRenamedShaderName(const char* name);
// A shader by name for use-passes, fall-backs and dependencies: in the list when it is given, else through
// the script mapper (the found shader is then added to the list). Parsed before it is returned.
Shader* FindShaderForDependency(const char* name, ShaderDependencyList& dependencies, uint32_t flags);
