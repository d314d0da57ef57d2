#pragma once
// What the OpenGL ES device has bound: the current state objects, each texture unit's texture and sampler
// key, the sampler objects by key and the program. State objects are made once per distinct description
// and kept in caches for the device's life; setting one issues only the GL calls whose values changed.

#include "Runtime/GfxDevice/GfxRenderStates.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"

#include <cstdint>
#include <map>
#include <memory>

struct DeviceBlendStateGLES : DeviceBlendState
{
    struct Target
    {
        uint16_t src, dst, srcAlpha, dstAlpha, colorOp, alphaOp;
        uint16_t equationClass; // 0 ordinary, 1 min/max, 2 advanced, 3 advanced and min/max
    };
    Target targets[8];
    uint8_t blendingEnabled;
};

struct DeviceDepthStateGLES : DeviceDepthState
{
    uint16_t glFunc;
};

struct DeviceStencilStateGLES : DeviceStencilState
{
    uint16_t frontFunc, frontPass, frontFail, frontDepthFail, backFunc, backPass, backFail, backDepthFail;
};

struct DeviceRasterStateGLES : DeviceRasterState
{
};

class DeviceStateGLES
{
public:
    static constexpr int kMaxUnits = 64;
    static constexpr int kSamplerKeyCount = 512;

    explicit DeviceStateGLES(ApiGLES& api);
    ~DeviceStateGLES();
    DeviceStateGLES(const DeviceStateGLES&) = delete;
    DeviceStateGLES& operator=(const DeviceStateGLES&) = delete;

    const DeviceBlendStateGLES* CreateBlendState(const GfxBlendState& desc);
    const DeviceDepthStateGLES* CreateDepthState(const GfxDepthState& desc);
    const DeviceStencilStateGLES* CreateStencilState(const GfxStencilState& desc);
    const DeviceRasterStateGLES* CreateRasterState(const GfxRasterState& desc);

    void ApplyBlendState(const DeviceBlendStateGLES* state, int activeTargets);
    void ApplyDepthState(const DeviceDepthStateGLES* state);
    void ApplyStencilState(const DeviceStencilStateGLES* state, int reference);
    // Adjusted for the global depth bias and the forced cull mode (-1: none) first.
    void ApplyRasterState(const DeviceRasterStateGLES* state, float globalBias, float globalSlope, int forcedCullMode);

    // Key: bits 0-1 filter, 2-3 wrap U, 4-5 wrap V, 6-7 wrap W; keys from 512 on bind sampler 0.
    void SetTexture(int unit, uint32_t name, uint32_t target, int samplerKey);
    void ForgetTexture(uint32_t name);
    // Deletes the cached sampler objects (the context must still be current).
    void ReleaseSamplers();
    void SetProgram(uint32_t program, bool hasTessellation, int patchVertices, uint32_t clipDistanceMask);
    // Binds the index buffer; a changed binding marks the vertex input dirty, as a program change does.
    void BindElementArrayBuffer(uint32_t name)
    {
        if (m_Api.BindElementArrayBuffer(name))
            m_VertexInputDirty = true;
    }
    void Reset(const ContextRecordGLES& context);

    ApiGLES& GetApi() const { return m_Api; }
    const DeviceBlendStateGLES* CurrentBlend() const { return m_Blend; }
    const DeviceDepthStateGLES* CurrentDepth() const { return m_Depth; }
    const DeviceRasterStateGLES* CurrentRaster() const { return m_Raster; }
    bool IsVertexInputDirty() const { return m_VertexInputDirty; }
    void ClearVertexInputDirty() { m_VertexInputDirty = false; }

    void SetDefaultStates(const DeviceDepthStateGLES* depth, const DeviceBlendStateGLES* blend)
    {
        m_DefaultDepth = depth;
        m_DefaultBlend = blend;
    }

private:
    struct Unit
    {
        uint32_t name;
        int32_t samplerKey;
        uint32_t target;
    };
    template <class T> struct BytesLess
    {
        bool operator()(const T& a, const T& b) const;
    };

    ApiGLES& m_Api;
    bool m_VertexInputDirty = false;
    Unit m_Units[kMaxUnits];
    uint32_t m_UnitsInUse = 0;
    int32_t m_ActiveUnit = -1;
    uint32_t m_Samplers[kSamplerKeyCount] = {};
    const DeviceDepthStateGLES* m_Depth = nullptr;
    const DeviceStencilStateGLES* m_Stencil = nullptr;
    const DeviceBlendStateGLES* m_Blend = nullptr;
    const DeviceRasterStateGLES* m_Raster = nullptr;
    std::map<GfxDepthState, std::unique_ptr<DeviceDepthStateGLES>, BytesLess<GfxDepthState>> m_DepthCache;
    std::map<GfxStencilState, std::unique_ptr<DeviceStencilStateGLES>, BytesLess<GfxStencilState>> m_StencilCache;
    std::map<GfxBlendState, std::unique_ptr<DeviceBlendStateGLES>, BytesLess<GfxBlendState>> m_BlendCache;
    std::map<GfxRasterState, std::unique_ptr<DeviceRasterStateGLES>, BytesLess<GfxRasterState>> m_RasterCache;
    const DeviceDepthStateGLES* m_DefaultDepth = nullptr;
    const DeviceBlendStateGLES* m_DefaultBlend = nullptr;
    int32_t m_StencilReference = -1;
    uint32_t m_ClipDistances = 0;
};
