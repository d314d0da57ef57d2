#pragma once
// One sub-shader: passes in order (each held by one reference), its tags, level of detail and what is
// derived from its passes after loading: the rendering paths it serves, the shadow-caster pass, its queue.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Shaders/ShaderBatchingData.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class ShaderPass;
class Shader;
struct SerializedSubShader;

typedef dynamic_array<PPtr<Shader>> ShaderDependencyList;

class SubShader
{
public:
    SubShader();
    // A copy for a fall-back: the pass references (one more each), the light-mode index, the valid-pass
    // count, tags, LOD, shadow and lit-path flags; its shadow-caster pass index is -1.
    SubShader(const SubShader& other);
    ~SubShader();
    SubShader& operator=(const SubShader&) = delete;

    // Null when a use-pass finds nothing (the sub-shader is dropped).
    static SubShader* BuildFromSerialized(const SerializedSubShader& serialized, Shader* owner,
                                          ShaderDependencyList& dependencies, uint32_t flags);

    // Takes one reference.
    void AddPass(ShaderPass* pass);
    // Appends every pass named `name` (ASCII case ignored), each with a reference.
    void FindPassesByName(const char* name, dynamic_array<ShaderPass*>& out) const;
    // The light-mode index from the passes' "LIGHTMODE" values.
    void RebuildLightModeIndex();
    // Derived fields after loading; shaderName and instanceID name the shader in messages.
    void PostLoad(const char* shaderName, int32_t instanceID);
    // Removes what the device cannot run; false when the sub-shader has nothing left.
    bool RemoveUnsupportedPasses(const char* shaderName);

    int32_t GetPassCount() const { return (int32_t)m_Passes.size(); }
    ShaderPass* GetPass(int32_t index) const { return m_Passes[(size_t)index]; }
    const ShaderTagMap& GetTags() const { return m_Tags; }
    ShaderTagMap& GetTags() { return m_Tags; }
    ShaderTagID GetTag(ShaderTagID name) const;
    int32_t GetLOD() const { return m_LOD; }
    void SetLOD(int32_t lod) { m_LOD = lod; }
    int32_t GetValidPassCount() const { return m_ValidPassCount; }
    uint32_t GetRenderingPathMask() const { return m_RenderingPathMask; }
    int32_t GetShadowCasterPassIndex() const { return m_ShadowCasterPassIndex; }
    int32_t GetQueue() const { return m_Queue; }
    const dynamic_array<int16_t>& GetLightModeIndex() const { return m_LightModeIndex; }
    bool IsFallbackCopy() const { return m_FallbackCopy; }
    void SetFallbackCopy() { m_FallbackCopy = true; }
    bool HasForwardAdd() const { return m_HasForwardAdd; }
    bool IsForwardBaseOnlyDirectional() const { return m_ForwardBaseOnlyDirectional; }
    bool ForwardAddSupportsShadows() const { return m_ForwardAddSupportsShadows; }
    bool UsesLitPath() const { return m_UsesLitPath; }
    bool CastsShadows() const { return m_CastsShadows; }
    // The batching analysis's compatibility code with the offending name, and the per-draw layout.
    const SubShaderBatchingData& GetBatching() const { return m_Batching; }
    SubShaderBatchingData& GetBatching() { return m_Batching; }

private:
    dynamic_array<ShaderPass*> m_Passes;
    dynamic_array<int16_t> m_LightModeIndex;
    int32_t m_ValidPassCount = 0;
    ShaderTagMap m_Tags;
    int32_t m_LOD = 0;
    uint32_t m_RenderingPathMask = 0;
    bool m_FallbackCopy = false;
    bool m_HasForwardAdd = false;
    bool m_ForwardBaseOnlyDirectional = false;
    bool m_ForwardAddSupportsShadows = false;
    bool m_UsesLitPath = false;
    bool m_CastsShadows = true;
    int32_t m_ShadowCasterPassIndex = -1;
    int32_t m_Queue = -1;
    SubShaderBatchingData m_Batching;
};

// Parses a "QUEUE" tag value into queue; an undefined name is logged ("Unknown" without a shader name) and
// leaves queue as it was.
bool ParseQueueTag(ShaderTagID value, const char* shaderName, int32_t instanceID, int32_t& queue);

// The rendering path of a pass type (0 to 5), or -1.
int32_t GetPassTypeRenderingPath(int32_t passType);
