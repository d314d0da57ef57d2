#pragma once
// The render state of a normal pass with its programs: every value is fixed or bound to a shader property
// and is resolved against the material's and the global property sheets when the pass is applied. The
// device state objects made for a material's state key are cached here; the variants of the six programs
// that failed together are remembered so that they are never chosen again.

#include "Runtime/GfxDevice/GfxRenderStates.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Program;
class SubProgram;
class ShaderImpl;
class ShaderPropertySheet;
struct SerializedShaderFloatValue;
class SerializedShaderState;

// A fixed value, or the property (id) that supplies it; -1 for the fixed value.
struct ShaderStateValue
{
    float val = 0.0f;
    int32_t name = -1;

    // The fixed value, or the first 32 bits of the property's value (material sheet, then global; 0 when
    // neither has it).
    float Resolve(const ShaderPropertySheet* material, const ShaderPropertySheet* global) const;
};

// The four device state objects of a pass and its stencil reference.
struct ShaderDeviceStates
{
    const DeviceBlendState* blend = nullptr;
    const DeviceDepthState* depth = nullptr;
    const DeviceRasterState* raster = nullptr;
    const DeviceStencilState* stencil = nullptr;
    int32_t stencilRef = 0;
};

enum : int32_t
{
    kShaderProgramSlots = 6,
};

class ShaderState
{
public:
    enum BlendValue
    {
        kSrcBlend,
        kDestBlend,
        kSrcBlendAlpha,
        kDestBlendAlpha,
        kBlendOp,
        kBlendOpAlpha,
        kColMask,
        kBlendValueCount
    };
    enum StencilSet
    {
        kStencilCombined,
        kStencilFront,
        kStencilBack,
        kStencilSetCount
    };
    enum StencilValue
    {
        kStencilComp,
        kStencilPass,
        kStencilFail,
        kStencilZFail,
        kStencilValueCount
    };

    ShaderState();
    ~ShaderState();
    ShaderState(const ShaderState&) = delete;
    ShaderState& operator=(const ShaderState&) = delete;

    // The values of a stored state; the shadow-caster depth offset of literal (1, 1) becomes (0, 0).
    void BuildFromSerialized(const SerializedShaderState& state);

    // Resolves every value and clamps it into the device descriptions.
    void ResolveDescriptions(const ShaderPropertySheet* material, const ShaderPropertySheet* global,
                             GfxBlendState& blend, GfxDepthState& depth, GfxRasterState& raster,
                             GfxStencilState& stencil) const;
    int32_t ResolveStencilRef(const ShaderPropertySheet* material, const ShaderPropertySheet* global) const;
    // Makes the four device objects through the device.
    void CreateDeviceStates(const ShaderPropertySheet* material, const ShaderPropertySheet* global,
                            ShaderDeviceStates& states) const;
    // Adds the objects for a material's state key unless the key is cached already.
    void CacheStates(uint32_t key, const ShaderPropertySheet* material, const ShaderPropertySheet* global);
    // The objects of the key, else of the first entry; false when nothing is cached.
    bool GetCachedStates(uint32_t key, ShaderDeviceStates& states) const;
    size_t GetCachedStateCount() const { return m_Cache.size(); }

    // Records the plain property ids the values read; reads-properties when one is missing from defaults.
    void CollectStateProperties(const ShaderPropertySheet& defaults);
    // Resolves the state once with the shader's defaults and the global properties; the device-support check
    // reads the blend operations of the result.
    void EvaluateBuiltState(const ShaderPropertySheet* defaults);

    // The variants of the six programs for the wanted keywords: 0 success, 1 error (out is zeroed).
    int32_t ChooseSubPrograms(const ShaderKeywordSet& wanted, SubProgram* out[kShaderProgramSlots]);

    // Takes the builder's reference.
    void SetProgram(int32_t slot, Program* program);
    Program* GetProgram(int32_t slot) const { return m_Programs[slot]; }
    bool ReadsProperties() const { return m_ReadsProperties; }
    const dynamic_array<int32_t>& GetStateProperties() const { return m_StateProperties; }
    bool IsBroken() const { return m_Broken; }
    bool HasSeparateBlend() const { return m_SeparateBlend; }
    const GfxBlendState& GetBuiltBlendState() const { return m_BuiltBlend; }
    int32_t GetGpuProgramID() const { return m_GpuProgramID; }
    // The shader whose error check a failed pass queues.
    void SetOwnerShader(int32_t instanceID) { m_OwnerShader = instanceID; }

    ShaderStateValue m_Blend[8][kBlendValueCount];
    ShaderStateValue m_AlphaToMask;
    ShaderStateValue m_ZWrite;
    ShaderStateValue m_ZTest;
    ShaderStateValue m_Culling;
    ShaderStateValue m_OffsetUnits;
    ShaderStateValue m_OffsetFactor;
    ShaderStateValue m_ZClip;
    ShaderStateValue m_StencilRef;
    ShaderStateValue m_StencilReadMask;
    ShaderStateValue m_StencilWriteMask;
    ShaderStateValue m_Stencil[kStencilSetCount][kStencilValueCount];

private:
    struct CacheEntry
    {
        uint32_t key;
        ShaderDeviceStates states;
    };

    bool IsStencilSetDefault(int32_t set) const;
    bool ChooseOnce(const ShaderKeywordSet& wanted, SubProgram* out[kShaderProgramSlots], bool& failed);
    void MergeFailedAndRemoveVariants();

    bool m_SeparateBlend = false;
    int32_t m_GpuProgramID = -1;
    Program* m_Programs[kShaderProgramSlots] = {};
    bool m_ReadsProperties = false;
    dynamic_array<int32_t> m_StateProperties;
    dynamic_array<CacheEntry> m_Cache;
    dynamic_array<ShaderKeywordSet> m_Failed;
    mutable ReadWriteSpinLock m_FailedLock;
    bool m_Broken = false;
    // Resolved with the defaults when the pass is built; the support check reads its operations.
    GfxBlendState m_BuiltBlend;
    int32_t m_OwnerShader = 0;

    friend class ShaderPass;
};
