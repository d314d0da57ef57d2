/*
 * Turns a depth-stencil key into a Metal state object and keeps the result for later draws.
 * GetDepthStencilState passes the key to m_Cache, which calls back into CreateDepthStencilState
 * when it has no entry yet; that fills a temporary descriptor from the key, has the device make
 * the state and drops the descriptor. Compare codes go through one of two tables, the stencil one
 * as they stand and the depth one mirrored. The cache holds the reference that creation returns
 * until Clear, which the destructor also runs.
 */
#include "Runtime/GfxDevice/metal/DepthStencilStateCache.h"

#include "Metal/MTLDescriptors.h"
#include "Metal/MTLState.h"
#include "Runtime/GfxDevice/metal/MetalClassTable.h"

namespace
{
// Indexed by the engine's compare code; codes outside 0 to 8 compare as always.
const MTLCompareFunction kStencilCompare[] = {
    MTLCompareFunctionAlways,   MTLCompareFunctionNever,        MTLCompareFunctionLess,
    MTLCompareFunctionEqual,    MTLCompareFunctionLessEqual,    MTLCompareFunctionGreater,
    MTLCompareFunctionNotEqual, MTLCompareFunctionGreaterEqual, MTLCompareFunctionAlways,
};
// Less and greater change places, as do their or-equal forms, because nearer fragments have larger
// depths here. Code 2 is less in the stencil table and greater in this one; never, equal, not
// equal and always are their own mirror images.
const MTLCompareFunction kReversedDepthCompare[] = {
    MTLCompareFunctionAlways,   MTLCompareFunctionNever,        MTLCompareFunctionGreater,
    MTLCompareFunctionEqual,    MTLCompareFunctionGreaterEqual, MTLCompareFunctionLess,
    MTLCompareFunctionNotEqual, MTLCompareFunctionLessEqual,    MTLCompareFunctionAlways,
};

// The codes are cast straight to Metal's operation values, so their numbering must stay the same
// as Metal's; a code above the last operation keeps the stored stencil value.
MTLStencilOperation MetalStencilOperation(uint8_t code)
{
    return code <= MTLStencilOperationDecrementWrap ? MTLStencilOperation(code) : MTLStencilOperationKeep;
}

void ReleaseDepthStencilState(MTLDepthStencilState* const& state)
{
    Release(state);
}

// One face's stencil descriptor, or nil for a face whose compare code is 0.
MTLStencilDescriptor* NewStencilFace(const StencilStateDesc& stencil, uint8_t compare, uint8_t pass, uint8_t fail,
                                     uint8_t depthFail)
{
    // A nil face leaves the descriptor's default for that side, which passes always and changes
    // nothing in the stencil buffer.
    if (compare == 0)
        return nullptr;
    MTLStencilDescriptor* face = MetalNew<MTLStencilDescriptor>(GetMetalClassTable().stencilDescriptor);
    if (face == nullptr)
        return nullptr;
    face->setStencilCompareFunction(GetMetalStencilCompareFunction(compare));
    face->setStencilFailureOperation(MetalStencilOperation(fail));
    face->setDepthFailureOperation(MetalStencilOperation(depthFail));
    face->setDepthStencilPassOperation(MetalStencilOperation(pass));
    // Both faces take the same masks; only the compare function and the operations differ between
    // front and back.
    face->setReadMask(stencil.readMask);
    face->setWriteMask(stencil.writeMask);
    return face;
}
} // namespace

MTLCompareFunction GetMetalStencilCompareFunction(int32_t code)
{
    // Both ends are checked because the code is signed: a negative one would read before the
    // table.
    return code >= 0 && code <= 8 ? kStencilCompare[code] : MTLCompareFunctionAlways;
}

MTLCompareFunction GetMetalDepthCompareFunction(int32_t code)
{
    return code >= 0 && code <= 8 ? kReversedDepthCompare[code] : MTLCompareFunctionAlways;
}

MTLDepthStencilState* CreateDepthStencilState(MTLDevice* device, const GfxDeviceMetalBase::DepthStencilKey& key)
{
    if (device == nullptr)
        return nullptr;
    // Without the descriptor class the descriptor is nil, and so is the state Metal makes from it.
    MTLDepthStencilDescriptor* descriptor =
        MetalNew<MTLDepthStencilDescriptor>(GetMetalClassTable().depthStencilDescriptor);
    if (descriptor == nullptr)
        return device->newDepthStencilStateWithDescriptor(nullptr);
    // The stencil state's enable flag is not consulted: a stencil attachment and a face's compare code decide.
    if (key.hasStencilAttachment != 0 && key.stencilState != nullptr)
    {
        const StencilStateDesc& stencil = *key.stencilState;
        if (MTLStencilDescriptor* front = NewStencilFace(stencil, stencil.frontFunction, stencil.frontPassOp,
                                                         stencil.frontFailOp, stencil.frontDepthFailOp))
        {
            descriptor->setFrontFaceStencil(front);
            // The descriptor keeps its own hold on the face, so the reference from MetalNew ends
            // here.
            front->release();
        }
        if (MTLStencilDescriptor* back = NewStencilFace(stencil, stencil.backFunction, stencil.backPassOp,
                                                        stencil.backFailOp, stencil.backDepthFailOp))
        {
            descriptor->setBackFaceStencil(back);
            back->release();
        }
    }
    const DepthStateDesc* depth = key.depthState;
    // Without a depth state the code is 0, which maps to always: depth then rejects no fragment,
    // and the next line leaves depth writes off.
    descriptor->setDepthCompareFunction(GetMetalDepthCompareFunction(depth != nullptr ? depth->depthFunc : 0));
    descriptor->setDepthWriteEnabled(depth != nullptr && depth->depthWrite != 0 && key.hasDepthAttachment != 0);
    descriptor->setLabel("DepthState");
    MTLDepthStencilState* state = device->newDepthStencilStateWithDescriptor(descriptor);
    descriptor->release();
    return state;
}

DepthStencilStateCache::DepthStencilStateCache(MTLDevice* device) : m_Device(device) {}

DepthStencilStateCache::~DepthStencilStateCache()
{
    Clear();
}

MTLDepthStencilState* DepthStencilStateCache::GetDepthStencilState(const GfxDeviceMetalBase::DepthStencilKey& key)
{
    MTLDevice* device = m_Device.get();
    return m_Cache.Get(key, [device](const GfxDeviceMetalBase::DepthStencilKey& made)
                       { return CreateDepthStencilState(device, made); });
}

void DepthStencilStateCache::Clear()
{
    m_Cache.Reset(&ReleaseDepthStencilState);
}
