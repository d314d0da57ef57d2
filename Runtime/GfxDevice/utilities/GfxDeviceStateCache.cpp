/*
 * Supplies the default render-state descriptions and turns descriptions into shared state objects.
 * Each Create method passes its cache the description and a function that makes a heap copy, and
 * FreeAllStateObjects passes the matching function that frees those copies.
 */
#include "Runtime/GfxDevice/utilities/GfxDeviceStateCache.h"

#include <cstring>

namespace
{
// A heap copy of the description, aligned as the state objects of its kind are.
template <class Desc, size_t Alignment> const Desc* CreateStateObjectCopy(const Desc& desc)
{
    void* copy = ZORVA_MALLOC_ALIGNED(kMemGfxDevice, sizeof(Desc), Alignment);
    std::memcpy(copy, &desc, sizeof(Desc));
    return static_cast<const Desc*>(copy);
}

template <class Desc> void FreeStateObject(const Desc* const& state)
{
    // Uses the label the copy was allocated with; no destructor runs, as the descriptions are
    // plain bytes.
    ZORVA_FREE(kMemGfxDevice, const_cast<Desc*>(state));
}

template <class Desc> Desc ZeroFilled()
{
    Desc desc;
    // Covers the reserved bytes too, which no Default sets; stray values there would make equal
    // descriptions hash and compare as different.
    std::memset(static_cast<void*>(&desc), 0, sizeof(Desc));
    return desc;
}
} // namespace

BlendStateDesc BlendStateDesc::Default()
{
    BlendStateDesc desc = ZeroFilled<BlendStateDesc>();
    // All eight entries are filled even though separateMRTBlend stays 0, because the unused ones
    // still count in the comparison.
    for (RenderTargetBlendDesc& target : desc.targets)
    {
        target.writeMask = 0x0F;
        target.srcColorBlend = 1;
        target.dstColorBlend = 0;
        target.srcAlphaBlend = 1;
        target.dstAlphaBlend = 0;
    }
    return desc;
}

DepthStateDesc DepthStateDesc::Default()
{
    DepthStateDesc desc = ZeroFilled<DepthStateDesc>();
    desc.depthWrite = 1;
    desc.depthFunc = 2;
    return desc;
}

StencilStateDesc StencilStateDesc::Default()
{
    // The operations stay 0, which is keep, and function 8 is always.
    StencilStateDesc desc = ZeroFilled<StencilStateDesc>();
    desc.readMask = 255;
    desc.writeMask = 255;
    desc.frontFunction = 8;
    desc.backFunction = 8;
    return desc;
}

RasterStateDesc RasterStateDesc::Default()
{
    RasterStateDesc desc = ZeroFilled<RasterStateDesc>();
    desc.cullMode = 2;
    desc.depthClip = 1;
    return desc;
}

GfxDeviceStateCache::~GfxDeviceStateCache()
{
    // The caches hold plain pointers, so the copies are freed here, before the members are
    // destroyed.
    FreeAllStateObjects();
}

const BlendStateDesc* GfxDeviceStateCache::CreateBlendState(const BlendStateDesc& desc)
{
    return m_Blend.Get(desc, &CreateStateObjectCopy<BlendStateDesc, 2>);
}

const DepthStateDesc* GfxDeviceStateCache::CreateDepthState(const DepthStateDesc& desc)
{
    return m_Depth.Get(desc, &CreateStateObjectCopy<DepthStateDesc, 1>);
}

const StencilStateDesc* GfxDeviceStateCache::CreateStencilState(const StencilStateDesc& desc)
{
    return m_Stencil.Get(desc, &CreateStateObjectCopy<StencilStateDesc, 1>);
}

const RasterStateDesc* GfxDeviceStateCache::CreateRasterState(const RasterStateDesc& desc)
{
    return m_Raster.Get(desc, &CreateStateObjectCopy<RasterStateDesc, 4>);
}

void GfxDeviceStateCache::FreeAllStateObjects()
{
    m_Blend.Reset(&FreeStateObject<BlendStateDesc>);
    m_Depth.Reset(&FreeStateObject<DepthStateDesc>);
    m_Stencil.Reset(&FreeStateObject<StencilStateDesc>);
    m_Raster.Reset(&FreeStateObject<RasterStateDesc>);
}
