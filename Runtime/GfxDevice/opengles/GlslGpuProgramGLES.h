#pragma once
// The OpenGL ES GPU program: one GLSL text with VERTEX, FRAGMENT, GEOMETRY, HULL and DOMAIN blocks, cut into
// stage sources, patched for the driver, compiled, linked and reflected into its parameter layout. Values
// reach it as value streams: plain uniforms go to a CPU copy that uploads only what changed, uniform-block
// members to the device's constant buffers. A source that uses the runtime instancing array-size macro
// keeps one GL program per array size, built on first use.

#include "Runtime/Core/Containers/String.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/opengles/GpuProgramParamsGLES.h"
#include "Runtime/GfxDevice/opengles/VertexInputGLES.h"

#include <cstdint>
#include <vector>

class ApiGLES;
struct DeviceContextGLES;

enum : int32_t
{
    kGlslStageVertex = 1,
    kGlslStageFragment = 2,
    kGlslStageGeometry = 3,
    kGlslStageHull = 4,
    kGlslStageDomain = 5,
    kGlslStageSlots = 6,
};

struct GlslProgramVariant
{
    // The instancing array size the variant was built for; 0 for the first.
    uint32_t key;
    uint32_t program;
    uint32_t lastApplyStamp;
    VariantLocationsGLES locations;
};

class GlslGpuProgramGLES : public GpuProgram
{
public:
    // Builds on the published OpenGL ES device context; without one, or without source, the program stays
    // unsupported.
    GlslGpuProgramGLES(const core::string& source, GpuProgramCreationParameters& info);
    ~GlslGpuProgramGLES() override;

    // Writes a value stream into the uniform cache or the constant buffers and binds its textures.
    void ApplyParameters(uint32_t applyStamp, const GpuProgramParameters& parameters, const uint8_t* valueBuffer,
                         bool bindConstantBuffers);
    // Before a draw: selects the variant of the array size, binds it when needed and uploads changed uniforms.
    // Most draws keep the variant and its binding and change no plain uniform: that is tested inline.
    void PrepareDraw(uint32_t applyStamp, const GpuProgramParameters& parameters, int32_t instancingArraySize)
    {
        if (m_Variants.empty())
            return;
        GlslProgramVariant& variant = m_Variants[m_CurrentVariant];
        if (variant.key != uint32_t(instancingArraySize) || m_Rebind || m_UniformCache.ChangedSince(variant.lastApplyStamp))
        {
            PrepareVariant(applyStamp, parameters, instancingArraySize);
            return;
        }
        // Everything stamped up to this apply is on the GPU already.
        variant.lastApplyStamp = applyStamp + 1;
    }
    void SetName(const char* name);

    // The device sets a program again before its next draw after it bound other programs.
    void RequestRebind() { m_Rebind = true; }
    size_t GetVariantCount() const { return m_Variants.size(); }
    uint32_t GetCurrentProgram() const;
    // Where built-in matrix slot goes in the current variant: a uniform location, or a byte offset in the
    // constant buffer the layout names; -1 when the program does not use it.
    int32_t GetBuiltinMatrixLocation(int32_t slot, const GpuProgramParameters& parameters) const
    {
        const BuiltinMatrixParameter& builtin = parameters.GetBuiltinMatrix(slot);
        if (m_Variants.empty() || builtin.index < 0)
            return -1;
        // Block members keep their offset in every variant; the first variant's uniforms are the layout's own.
        const GlslProgramVariant& variant = m_Variants[m_CurrentVariant];
        return variant.key == 0 || builtin.bufferIndex >= 0 ? builtin.index : variant.locations.builtinMatrices[slot];
    }
    const core::string& GetKeptStageSource(int32_t stage) const { return m_StageSources[stage]; }
    uint32_t GetClipDistanceMask() const { return m_ClipDistanceMask; }
    bool HasStage(int32_t stage) const { return m_StagePresent[stage]; }
    // The draw topology the geometry stage reads (0 triangles, 3 lines, 5 points, ...).
    int32_t GetGeometryInputTopology() const { return m_GeometryInputTopology; }

private:
    bool CreateGlslProgram(const core::string& source, GpuProgramCreationParameters& info);
    // 0 success, 1 compile failure, 2 link failure, 3 a stage the device cannot run.
    int CompileAndLink(const core::string* stages, bool precisionRetry, uint32_t& program, uint32_t& channelMask);
    bool CompileAndLinkWithRetry(const core::string* stages, uint32_t& program, uint32_t& channelMask);
    // For a count other than the current variant's: finds or makes the variant.
    void SelectInstancingVariant(int32_t count, const GpuProgramParameters& parameters);
    // PrepareDraw's work when the variant, its binding or a plain uniform changed.
    void PrepareVariant(uint32_t applyStamp, const GpuProgramParameters& parameters, int32_t instancingArraySize);
    void BindCurrent();

    const DeviceContextGLES* m_Context = nullptr;
    std::vector<GlslProgramVariant> m_Variants;
    uint32_t m_CurrentVariant = 0;
    bool m_Rebind = false;
    core::string m_StageSources[kGlslStageSlots];
    std::vector<uint32_t> m_InstancingMacroPositions[kGlslStageSlots];
    core::string m_Name;
    UniformIndexTable m_UniformIndexTable;
    bool m_HasIndexTable = false;
    std::vector<UniformDescGLES> m_Uniforms;
    UniformArrayGLES m_UniformCache;
    bool m_StagePresent[kGlslStageSlots] = {};
    int32_t m_GeometryInputTopology = 0;
    int32_t m_HullOutputVertices = 0;
    uint32_t m_ClipDistanceMask = 0;
};

// Source patches, shared with the tests: a define line's last character becomes 0 (false when the line is
// absent); the first "#version" other than 100 takes the driver's major and minor digits.
bool DisableShaderDefine(core::string& text, const char* line);
void RaiseShaderVersion(core::string& text, int32_t major, int32_t minor);
// Writes the array size, padded with blanks to the macro's 35 characters, at each position.
void WriteInstancingArraySize(core::string& text, const std::vector<uint32_t>& positions, int32_t size);
// The channel mask of the attributes a vertex text names, binding each to the next location; -1 (all
// channels) when the device has too few attribute slots.
uint32_t BindVertexAttributesByName(ApiGLES& api, const char* vertexText, uint32_t program);
