#pragma once
// The device-side record of a colour or depth buffer (of a render texture or of the back buffer), the
// render-target setup that binds surfaces, and the render-pass setup of attachments and subpasses.
// A back end's record starts with RenderSurfaceBase and adds its own fields after it.

#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

enum RenderSurfaceFlags : uint32_t
{
    kSurfaceCreateMipmap = 1u << 1,
    kSurfaceCreateFailed = 0x40,
    kSurfaceCreateDynamicScale = 0x100,
    kSurfaceCreateNoScaleRegistration = 0x1000,
    kSurfaceCreateStoreNotNeeded = 0x2000,
    // What is drawn into it reaches only the back buffer of the same frame (a camera stack's own target): a
    // device that discards the back buffer's drawing may discard its drawing too.
    kSurfaceFeedsOnlyBackBuffer = 0x10000,
};

enum RenderBufferLoadAction : uint8_t
{
    kLoadActionLoad = 0,
    kLoadActionClear = 1,
    kLoadActionDontCare = 2,
};

enum RenderBufferStoreAction : uint8_t
{
    kStoreActionStore = 0,
    kStoreActionResolve = 1,
    kStoreActionStoreAndResolve = 2,
    kStoreActionDontCare = 3,
};

enum
{
    kMaxColorRenderTargets = 8,
    kTextureDimension3D = 3,
};

struct RenderSurfaceBase
{
    TextureID textureID;
    uint16_t width;
    uint16_t height;
    uint16_t scaledWidth;
    uint16_t scaledHeight;
    uint16_t depth;
    uint8_t samples;
    uint8_t mipCount;
    uint32_t flags;
    uint32_t dim;
    uint8_t loadAction;
    uint8_t storeAction;
    uint8_t colorSurface;
    uint8_t backBuffer;
    // Set in the records the recording client makes (their real surface is elsewhere); 0 in back ends' records.
    uint8_t clientRecord;
    RenderSurfaceBase* resolveSurface;
};
static_assert(sizeof(RenderSurfaceBase) == 40 && __builtin_offsetof(RenderSurfaceBase, resolveSurface) == 32,
              "the common part of every back end's surface record");

// Argument of SetRenderTargets.
struct RenderTargetSetup
{
    RenderSurfaceBase* color[kMaxColorRenderTargets];
    RenderSurfaceBase* depth;
    int32_t colorCount;
    int32_t cubemapFace;
    int32_t mipLevel;
    int32_t depthSlice;
    uint32_t flags;
    uint8_t colorLoadAction[kMaxColorRenderTargets];
    uint8_t colorStoreAction[kMaxColorRenderTargets];
    uint8_t depthLoadAction;
    uint8_t depthStoreAction;
};

enum RenderTargetSetupFlags : uint32_t
{
    kRenderTargetEmulatedPass = 32,
    kRenderTargetReadOnlyDepth = 0x40,
};

// One attachment of a render pass: 40 bytes.
struct RenderPassAttachment
{
    RenderSurfaceBase* surface;
    int32_t loadAction;
    int32_t storeAction;
    // A colour, or for the depth attachment the depth as a float followed by the stencil as an integer.
    float clearColor[4];
    // Mip level in bits 28 to 31, face in bits 20 to 27, depth slice in bits 0 to 19, each signed.
    uint32_t packedTarget;

    static uint32_t PackTarget(int mipLevel, int face, int depthSlice)
    {
        return (uint32_t(mipLevel) << 28) | ((uint32_t(face) & 0xFF) << 20) | (uint32_t(depthSlice) & 0xFFFFF);
    }
    int MipLevel() const { return int32_t(packedTarget) >> 28; }
    int Face() const { return int32_t(packedTarget << 4) >> 24; }
    int DepthSlice() const { return int32_t(packedTarget << 12) >> 12; }
    float ClearDepth() const { return clearColor[0]; }
    uint32_t ClearStencil() const
    {
        uint32_t stencil;
        std::memcpy(&stencil, &clearColor[1], sizeof(stencil));
        return stencil;
    }
};
static_assert(sizeof(RenderPassAttachment) == 40, "attachment records are 40 bytes");

struct RenderPassSubPass
{
    dynamic_array<int32_t> inputs;
    dynamic_array<int32_t> colors;
    bool readOnlyDepth = false;
};

class RenderPassSetup
{
public:
    std::vector<RenderPassSubPass> subPasses;
    dynamic_array<RenderPassAttachment> attachments;
    int32_t depthAttachment = -1;

    // Logs the first fault and answers false; a pass that fails never begins.
    bool Validate() const;
};

// What the base device's pass emulation binds for one subpass: derived once when the pass begins.
struct RenderPassSubPassActions
{
    dynamic_array<int32_t> colorLoad;
    dynamic_array<int32_t> colorStore;
    int32_t depthLoad = 0;
    int32_t depthStore = 0;
};

void ComputeEmulatedPassActions(const std::vector<RenderPassSubPass>& subPasses,
                                const dynamic_array<RenderPassAttachment>& attachments, int32_t depthAttachment,
                                std::vector<RenderPassSubPassActions>& actions);

struct EmulatedSubPassTargets
{
    RenderTargetSetup setup;
    uint32_t clearFlags;
    float clearColor[4];
    float clearDepth;
    uint32_t clearStencil;
};

// The render-target setup (flags 32) and the clear of subpass index, from the actions above.
void BuildEmulatedSubPassTargets(const std::vector<RenderPassSubPass>& subPasses,
                                 const dynamic_array<RenderPassAttachment>& attachments, int32_t depthAttachment,
                                 const RenderPassSubPassActions& actions, int subPass, EmulatedSubPassTargets& targets);
