/*
 * Drives the device's surface creation, target binding and render passes on a recording device,
 * and reads the outcome from log messages, recorded calls and surface fields. SurfaceDevice lets
 * platform creation fail on demand and keeps the bound target setups for inspection. Surfaces
 * given to Keep are destroyed with the device; a test destroys the others itself. The pass tests
 * call begin, next and end in that order, and the current subpass is -1 outside a pass.
 */
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/DynamicScaleManager.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Shaders/GlobalShaderProperties.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RecordingGfxDevice.h"

#include <vector>

namespace
{
// Platform creation succeeds unless told otherwise; every bound setup is kept.
class SurfaceDevice : public RecordingGfxDevice
{
public:
    // The base call records the creation; its result is dropped in favour of platformSucceeds, so
    // a simulated failure is still recorded.
    bool CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, uint32_t format) override
    {
        RecordingGfxDevice::CreateColorRenderSurfacePlatform(surface, format);
        return platformSucceeds;
    }
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, uint32_t format) override
    {
        RecordingGfxDevice::CreateDepthRenderSurfacePlatform(surface, format);
        return platformSucceeds;
    }
    // Keeps a copy, so later changes to the caller's setup don't show. The list belongs to this
    // class, and ClearCalls leaves it alone.
    void SetRenderTargets(const RenderTargetSetup& setup) override
    {
        RecordingGfxDevice::SetRenderTargets(setup);
        targets.push_back(setup);
    }
    // The ID is 100 plus the number of kept surfaces, so it advances with Keep and not with
    // creation. The first surface gets 100; with three kept, the next gets 103, and so does
    // another one made before the next Keep.
    RenderSurfaceBase* Color(int width, int height, uint32_t flags = 0, int samples = 1)
    {
        return CreateRenderColorSurface(100 + int32_t(surfaces.size()), width, height, samples, 1, 2, 0, flags);
    }
    // Counts the same list as Color from a base of 200: after four kept colour surfaces a depth
    // surface gets 204.
    RenderSurfaceBase* Depth(int width, int height, uint32_t flags = 0)
    {
        return CreateRenderDepthSurface(200 + int32_t(surfaces.size()), width, height, 1, 1, 2, 0, flags);
    }
    // Hands the surface to the destructor. Destroying a kept surface by hand would leave a stale
    // pointer in the list, because just the variable passed in is cleared.
    RenderSurfaceBase* Keep(RenderSurfaceBase* surface)
    {
        surfaces.push_back(surface);
        return surface;
    }
    // Runs before the base destructor, while the recorder can still take the destroy calls. The
    // loop variable is a reference because DestroyRenderSurface clears the pointer it is given.
    ~SurfaceDevice() override
    {
        for (RenderSurfaceBase*& surface : surfaces)
            DestroyRenderSurface(surface);
    }

    bool platformSucceeds = true;
    std::vector<RenderTargetSetup> targets;
    std::vector<RenderSurfaceBase*> surfaces;
};

// The clear value goes into the first channel; the other three stay zero.
RenderPassAttachment PassAttachment(RenderSurfaceBase* surface, int load, int store, float clear = 0.0f)
{
    RenderPassAttachment attachment = {};
    attachment.surface = surface;
    attachment.loadAction = load;
    attachment.storeAction = store;
    attachment.clearColor[0] = clear;
    return attachment;
}

RenderPassSubPass PassStep(std::initializer_list<int32_t> colors, std::initializer_list<int32_t> inputs = {})
{
    RenderPassSubPass subPass;
    for (int32_t c : colors)
        subPass.colors.push_back(c);
    for (int32_t i : inputs)
        subPass.inputs.push_back(i);
    return subPass;
}

TEST(RenderSurfaceDeviceTest, CreationFillsTheRecordAndRegistersScaledSurfaces)
{
    SurfaceDevice device;
    RenderSurfaceBase* plain = device.Keep(device.Color(256, 64, kSurfaceCreateMipmap));
    EXPECT_EQ(100u, plain->textureID);
    EXPECT_EQ(256, plain->scaledWidth);
    // The chain follows the longer side: 256 halves to 1 in eight steps, which makes nine levels.
    // The 64 side alone would give seven.
    EXPECT_EQ(9, plain->mipCount);
    EXPECT_EQ(kLoadActionDontCare, plain->loadAction);
    EXPECT_EQ(kStoreActionStore, plain->storeAction);
    EXPECT_TRUE(plain->colorSurface);

    RenderSurfaceBase* transient = device.Keep(device.Color(64, 64, kSurfaceCreateStoreNotNeeded));
    EXPECT_EQ(kLoadActionDontCare, transient->loadAction);
    EXPECT_EQ(kStoreActionDontCare, transient->storeAction);

    // A failed platform creation is marked and still returned.
    device.platformSucceeds = false;
    RenderSurfaceBase* failed = device.Keep(device.Color(64, 64));
    ASSERT_NE(nullptr, failed);
    EXPECT_EQ(uint32_t(kSurfaceCreateFailed), failed->flags & kSurfaceCreateFailed);
    device.platformSucceeds = true;

    // Scaled surfaces join the registry; depth ones only without the opt-out bit.
    DynamicScaleManager& scale = GetDynamicScaleManager();
    // The manager is shared and may already hold other surfaces, so the test compares against this
    // starting count.
    const size_t before = scale.GetSurfaceCount();
    // Neither this surface nor scaledDepth goes through Keep, because both are destroyed below to
    // see the registry shrink again.
    RenderSurfaceBase* scaled = device.Color(64, 64, kSurfaceCreateDynamicScale);
    RenderSurfaceBase* scaledDepth = device.Depth(64, 64, kSurfaceCreateDynamicScale);
    RenderSurfaceBase* optedOut = device.Keep(device.Depth(64, 64, kSurfaceCreateDynamicScale | 0x1000));
    // With bit 0x40 in its flags a surface stays out of the registry, even though dynamic scaling
    // is requested and platform creation succeeds.
    RenderSurfaceBase* requestedFailed = device.Keep(device.Color(64, 64, kSurfaceCreateDynamicScale | 0x40));
    EXPECT_TRUE(scale.IsRegistered(scaled));
    EXPECT_TRUE(scale.IsRegistered(scaledDepth));
    EXPECT_FALSE(scale.IsRegistered(optedOut));
    EXPECT_FALSE(scale.IsRegistered(requestedFailed));
    EXPECT_EQ(before + 2, scale.GetSurfaceCount());
    device.DestroyRenderSurface(scaled);
    device.DestroyRenderSurface(scaledDepth);
    EXPECT_EQ(nullptr, scaled);
    EXPECT_EQ(before, scale.GetSurfaceCount());

    // A surface made again under a new ID keeps the record and moves the native registration.
    device.ClearCalls();
    RenderSurfaceBase* again = device.Keep(device.RecreateRenderSurface(777, plain));
    EXPECT_EQ(777u, again->textureID);
    EXPECT_EQ(256, again->width);
    // The rebind call carries the old ID 100, while the returned record already holds 777.
    EXPECT_EQ("ptr, 100", device.LastArguments(kGfxOpRebindRenderSurfaceId));
}

TEST(RenderSurfaceDeviceTest, BackBufferSurfacesAreNeverDestroyed)
{
    SurfaceDevice device;
    RenderSurfaceBase* backBuffer = device.Keep(device.Color(320, 240));
    backBuffer->backBuffer = 1;
    // A second variable, since a real destruction would set it to null; backBuffer stays usable
    // for the comparison.
    RenderSurfaceBase* handle = backBuffer;
    device.ClearCalls();
    device.DestroyRenderSurface(handle);
    EXPECT_EQ(backBuffer, handle);
    EXPECT_EQ(1u, device.GetCalls().size()) << device.Describe();
    EXPECT_EQ(0u, device.CountCalls(kGfxOpDestroyRenderSurfacePlatform));
    // With the mark still set, the device destructor would skip this surface too and leave it
    // undestroyed.
    backBuffer->backBuffer = 0;
}

TEST(RenderSurfaceDeviceTest, RenderTargetsOfTheWrongKindOrCountBindNothing)
{
    SurfaceDevice device;
    RenderSurfaceBase* color = device.Keep(device.Color(64, 64));
    RenderSurfaceBase* depth = device.Keep(device.Depth(64, 64));
    struct Case
    {
        RenderSurfaceBase* color0;
        RenderSurfaceBase* depth;
        int colorCount;
        const char* error;
    };
    // The last row has surfaces of the right kind in both slots, so the count of 9 is its one
    // fault.
    const Case cases[] = {
        {depth, nullptr, 1, "SetRenderTargets: Cannot set a depth surface as a color render target"},
        {color, color, 1, "SetRenderTargets: Cannot set a color surface as a depth render target"},
        {color, depth, 9, "SetRenderTargets: Too many color render targets (9, at most 8)"},
    };
    // The rejected setups carry mip level 3. If one reached the built-in parameters despite its
    // error, this word would change.
    const int32_t wordsBefore = device.GetBuiltinParamValues().renderTargetWords[0];
    for (const Case& c : cases)
    {
        RenderTargetSetup setup = {};
        setup.color[0] = c.color0;
        setup.depth = c.depth;
        setup.colorCount = c.colorCount;
        setup.mipLevel = 3;
        LogCapture log;
        device.SetRenderTargetsValidated(setup);
        EXPECT_EQ(1, log.Count(c.error)) << c.error;
    }
    EXPECT_EQ(0u, device.CountCalls(kGfxOpSetRenderTargets));
    EXPECT_EQ(wordsBefore, device.GetBuiltinParamValues().renderTargetWords[0]);

    RenderTargetSetup valid = {};
    valid.color[0] = color;
    valid.depth = depth;
    valid.colorCount = 1;
    valid.mipLevel = 2;
    valid.cubemapFace = 5;
    device.SetRenderTargetsValidated(valid);
    EXPECT_EQ(1u, device.CountCalls(kGfxOpSetRenderTargets));
    // Besides binding, an accepted setup publishes its mip level in word 0 and its cubemap face in
    // word 1.
    EXPECT_EQ(2, device.GetBuiltinParamValues().renderTargetWords[0]);
    EXPECT_EQ(5, device.GetBuiltinParamValues().renderTargetWords[1]);
}

TEST(RenderSurfaceDeviceTest, PassesOfMismatchedSizesNeverBegin)
{
    SurfaceDevice device;
    RenderSurfaceBase* big = device.Keep(device.Color(1024, 768));
    RenderSurfaceBase* none = device.Keep(device.Color(0, 0));
    RenderSurfaceBase* small = device.Keep(device.Color(512, 512));

    RenderPassSetup valid;
    valid.attachments.push_back(PassAttachment(big, kLoadActionLoad, kStoreActionStore));
    // A 0x0 surface is left out of the size comparison, so it can sit beside 1024x768.
    valid.attachments.push_back(PassAttachment(none, kLoadActionLoad, kStoreActionStore));
    valid.subPasses = {PassStep({0})};
    device.BeginRenderPassChecked(valid);
    EXPECT_EQ(0, device.GetCurrentSubPass());
    EXPECT_EQ(1u, device.CountCalls(kGfxOpSetRenderTargets));
    device.EndRenderPassChecked();
    EXPECT_EQ(-1, device.GetCurrentSubPass());

    // The copy differs from the accepted setup in one surface, so the refusal must come from its
    // size.
    RenderPassSetup mismatched = valid;
    mismatched.attachments[1].surface = small;
    LogCapture log;
    device.BeginRenderPassChecked(mismatched);
    EXPECT_EQ(1,
              log.Count("BeginRenderPass: Attachment resolutions must match: (1024x768) vs (512x512) in attachment 1"));
    EXPECT_EQ(-1, device.GetCurrentSubPass());
    // The one recorded call belongs to the valid pass above; the mismatched setup is refused
    // before it gets that far.
    EXPECT_EQ(1u, device.CountCalls(kGfxOpBeginRenderPass));

    // The refused begin opened no pass, so both calls report an error and the subpass stays at -1.
    device.NextSubPassChecked();
    device.EndRenderPassChecked();
    EXPECT_EQ(1, log.Count("NextSubPass: Not inside a renderpass"));
    EXPECT_EQ(1, log.Count("EndRenderPass: Not inside a renderpass"));
}

TEST(RenderSurfaceDeviceTest, EmulatedPassBindsEachSubpassWithDerivedActionsAndResolvesAtTheEnd)
{
    SurfaceDevice device;
    RenderSurfaceBase* scene = device.Keep(device.Color(128, 128));
    RenderSurfaceBase* gbuffer = device.Keep(device.Color(128, 128));
    RenderSurfaceBase* msaa = device.Keep(device.Color(128, 128, 0, 4));
    RenderSurfaceBase* resolved = device.Keep(device.Color(128, 128));
    msaa->resolveSurface = resolved;
    RenderSurfaceBase* depth = device.Keep(device.Depth(128, 128));

    RenderPassSetup pass;
    // 0: cleared in subpass 0 and written again in 1.
    pass.attachments.push_back(PassAttachment(scene, kLoadActionClear, kStoreActionStore, 0.5f));
    // 1: contents not needed after the pass, but read as an input in subpass 1.
    pass.attachments.push_back(PassAttachment(gbuffer, kLoadActionDontCare, kStoreActionDontCare));
    pass.subPasses = {PassStep({0, 1}), PassStep({0}, {1})};
    device.ClearCalls();
    device.BeginRenderPassChecked(pass);
    ASSERT_EQ(1u, device.targets.size());
    EXPECT_EQ(uint32_t(kRenderTargetEmulatedPass), device.targets[0].flags);
    EXPECT_EQ(kLoadActionClear, device.targets[0].colorLoadAction[0]);
    EXPECT_EQ(kStoreActionStore, device.targets[0].colorStoreAction[1]) << "read later as an input";
    EXPECT_EQ(1u, device.CountCalls(kGfxOpClear));
    // The 0.5 is the clear value given to PassAttachment for scene. The DontCare load of gbuffer
    // asks for no clear, hence the single call.
    EXPECT_EQ("1, (0.5 0 0 0), 0, 0", device.LastArguments(kGfxOpClear));

    device.NextSubPassChecked();
    ASSERT_EQ(2u, device.targets.size());
    EXPECT_EQ(1, device.targets[1].colorCount);
    EXPECT_EQ(kLoadActionLoad, device.targets[1].colorLoadAction[0]) << "drawn in subpass 0";
    EXPECT_EQ(1u, device.CountCalls(kGfxOpClear)) << "nothing to clear in subpass 1";
    // The digit in the name is the position in the subpass's input list, not the attachment index:
    // gbuffer is attachment 1 but input 0.
    EXPECT_EQ(gbuffer->textureID, GlobalShaderProperties::GetTexture(FastPropertyName("_ZorvaFBInput0")));
    LogCapture log;
    // The pass has two subpasses, so a step beyond index 1 is refused. The pass stays open and
    // still has to be ended.
    device.NextSubPassChecked();
    EXPECT_EQ(1, log.Count("NextSubPass: Already at the last subpass"));
    EXPECT_EQ(1, device.GetCurrentSubPass());

    device.EndRenderPassChecked();
    EXPECT_EQ(-1, device.GetCurrentSubPass());

    // A multisampled attachment stored and resolved: stored in its subpass, resolved once at the end.
    RenderPassSetup multisampled;
    multisampled.attachments.push_back(PassAttachment(msaa, kLoadActionClear, kStoreActionStoreAndResolve));
    multisampled.subPasses = {PassStep({0}), PassStep({0})};
    device.BeginRenderPassChecked(multisampled);
    device.NextSubPassChecked();
    // This is the fourth bound setup, after two from the first pass and one from subpass 0 here.
    // Its samples are stored because the resolve at the end of the pass reads them.
    EXPECT_EQ(kStoreActionStore, device.targets.back().colorStoreAction[0]);
    EXPECT_EQ(0u, device.CountCalls(kGfxOpResolveColorSurface));
    device.EndRenderPassChecked();
    EXPECT_EQ(1u, device.CountCalls(kGfxOpResolveColorSurface));

    // Resolving what cannot be resolved is reported at the end of the pass.
    RenderPassSetup bad;
    // The two attachments fail for different reasons: scene gets a resolve target below but has
    // one sample, while depth has no target. Depth is single-sampled as well, yet it reports just
    // the missing target, which is why both messages are expected once.
    bad.attachments.push_back(PassAttachment(scene, kLoadActionLoad, kStoreActionResolve));
    bad.attachments.push_back(PassAttachment(depth, kLoadActionLoad, kStoreActionResolve));
    bad.subPasses = {PassStep({0})};
    bad.depthAttachment = 1;
    scene->resolveSurface = resolved;
    device.BeginRenderPassChecked(bad);
    device.EndRenderPassChecked();
    scene->resolveSurface = nullptr;
    EXPECT_EQ(1, log.Count("Error: Attempting to resolve a render surface that isn't antialiased."));
    EXPECT_EQ(1, log.Count("Error: Attempting to resolve render surface with no resolve target specified."));
    EXPECT_EQ(0u, device.CountCalls(kGfxOpResolveDepthIntoTexture));
}
} // namespace
