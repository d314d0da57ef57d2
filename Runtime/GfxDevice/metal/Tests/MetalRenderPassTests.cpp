// The Metal device's render passes: what passes cleared, stored, discarded and resolved, read from the layer's
// texture bytes once the command buffers ran; the descriptors' attachments, store actions, fences, debug groups,
// viewports, sub-pass maps and attachment-format indices.

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/metal/MetalClassTable.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/MetalDeviceTestEnv.h"

namespace
{
// Four channel bytes compared as a whole, so a wrong alpha fails a test just as a wrong colour
// does.
typedef std::array<uint8_t, 4> Pixel;
const Pixel kRedPixel = {255, 0, 0, 255};
const Pixel kGreenPixel = {0, 255, 0, 255};
// Taken from the layer's own constant rather than written out, so the expected pixel follows the
// pattern if that changes.
const Pixel kPoison = {kMTLPoisonPattern[0], kMTLPoisonPattern[1], kMTLPoisonPattern[2], kMTLPoisonPattern[3]};

// The layer device's feature sets without 7: no store-and-resolve, no deferred store actions.
MTLDeviceFacts WithoutFeatureSet7()
{
    MTLDeviceFacts facts;
    // Replaces the default list and leaves the other facts as they are. StoreActionsFollowTheRule
    // covers the same limits by passing flags directly, while this lets a whole device run under
    // them.
    facts.featureSets = {0, 1, 2, 3, 4, 5, 6};
    return facts;
}

// Gives each test its own Metal environment over the test layer. The usual path through a test is
// SetRenderTargets, which leaves a pass pending, then EnsureRenderEncoder or a clear, then
// FlushCommands, after which the texture bytes can be read. Descriptor checks have to come between
// opening the encoder and the flush.
class MetalPassTest : public EngineTest
{
protected:
    // Starts with the default facts. A test that needs a different device calls Start again and
    // makes its surfaces afterwards.
    void SetUp() override
    {
        EngineTest::SetUp();
        Start(MTLDeviceFacts());
    }
    void TearDown() override
    {
        // The environment goes first, so that its destructor still runs with the engine test base
        // set up.
        m_Env.reset();
        EngineTest::TearDown();
    }
    void Start(const MTLDeviceFacts& facts)
    {
        // Without this reset the new environment would be built while the old one is still alive,
        // because make_unique runs before the assignment destroys the previous object. Two
        // environments would then overlap.
        m_Env.reset();
        m_Env = std::make_unique<MetalDeviceTestEnv>(facts);
    }
    // Looked up through m_Env on every call, so it follows a restart by Start. A reference kept
    // from before a restart would not.
    GfxDevice& Device() { return m_Env->gfx(); }
    MetalCommandContext& Context() { return m_Env->context(); }
    // Fills the surface's texture with red through a pass that clears and stores.
    void FillRed(RenderSurfaceBase* surface)
    {
        Device().SetRenderTargets(MetalDeviceTestEnv::Targets(surface));
        Device().Clear(1, ColorRGBAf(1, 0, 0, 1), 1.0f, 0);
        // The clear has no draw behind it, so the flush is what makes it run. The red is then in
        // the texture before the caller sets up its own pass.
        Device().FlushCommands();
    }

    // Sole owner of the environment. It is replaced by Start and empty again after TearDown.
    std::unique_ptr<MetalDeviceTestEnv> m_Env;
};

TEST_F(MetalPassTest, AClearWithoutADrawRunsAtTheNextTargetChangeFlushOrPresent)
{
    enum Trigger
    {
        kTargetChange,
        kFlush,
        kPresent
    };
    // The three triggers share one environment but use new surfaces, so a green pixel left by one
    // round cannot satisfy the next.
    for (const Trigger trigger : {kTargetChange, kFlush, kPresent})
    {
        SCOPED_TRACE(trigger);
        RenderSurfaceMetal* target = m_Env->MakeColorSurface(MTLPixelFormatRGBA8Unorm, 4, 4);
        RenderSurfaceMetal* other = m_Env->MakeColorSurface(MTLPixelFormatRGBA8Unorm, 4, 4);
        // Declared inside the loop, so each trigger has a recording of its own and front() below
        // refers to this round's first pass.
        MetalRecording recording(MTLRecorder::Selectors({"setLoadAction:"}));
        Device().SetRenderTargets(MetalDeviceTestEnv::Targets(target));
        Device().Clear(1, ColorRGBAf(0, 1, 0, 1), 1.0f, 0);
        // The clear is remembered as part of a pass that has not been encoded. Opening an encoder
        // here would lose the chance to express the clear as a load action.
        EXPECT_TRUE(Context().IsPassPending());
        EXPECT_FALSE(Context().IsRenderEncoderOpen());
        if (trigger == kTargetChange)
            Device().SetRenderTargets(MetalDeviceTestEnv::Targets(other));
        else if (trigger == kFlush)
            Device().FlushCommands();
        else
            Device().PresentFrame();
        // A target change ends the pass but leaves its commands to be submitted, so that case
        // needs this flush before the bytes are read. The other two cases have already submitted
        // theirs.
        Device().FlushCommands();
        EXPECT_EQ(kGreenPixel, m_Env->Pixel(target->mainTexture, 3, 3));
        const std::vector<MTLRecordedCall> loads = MTLRecorder::CallsTo("setLoadAction:");
        ASSERT_FALSE(loads.empty());
        // The pixel alone would also be green if the clear had been drawn as a quad. The first
        // load action shows that the pass itself cleared. First matters because a later pass on
        // the other surface may record a load action too.
        EXPECT_EQ(int64_t(MTLLoadActionClear), loads.front().arguments[0].integer);
    }
}

TEST_F(MetalPassTest, TheSameTargetsOrNewActionsOnlyKeepThePassOpen)
{
    RenderSurfaceMetal* target = m_Env->MakeColorSurface(MTLPixelFormatRGBA8Unorm, 4, 4);
    RenderTargetSetup setup = MetalDeviceTestEnv::Targets(target);
    Device().SetRenderTargets(setup);
    // Setting targets opens no encoder by itself, so without this there would be no open pass to
    // keep.
    Context().EnsureRenderEncoder();
    MTLRenderCommandEncoder* encoder = Context().GetRenderEncoder();
    ASSERT_NE(nullptr, encoder);
    Device().SetRenderTargets(setup);
    EXPECT_EQ(encoder, Context().GetRenderEncoder());
    // The same surface with different actions. Ending the pass for this would cost a store and a
    // load without any change of attachment.
    setup.colorLoadAction[0] = kLoadActionDontCare;
    setup.colorStoreAction[0] = kStoreActionDontCare;
    Device().SetRenderTargets(setup);
    EXPECT_EQ(encoder, Context().GetRenderEncoder());
    // Equal pointers are not enough, since an encoder that has ended could still be the one the
    // context returns.
    EXPECT_FALSE(encoder->HasEnded());
    // The new actions are the next pass's.
    EXPECT_EQ(kStoreActionDontCare, Context().GetSetup().colorStoreAction[0]);
    Device().FlushCommands();
}

TEST_F(MetalPassTest, DiscardedContentsReadAsThePoisonPatternAndStoredOnesKeepTheirBytes)
{
    // Both rounds run the same steps apart from the discard. The stored round proves that the
    // poison in the other comes from the discard and not from the second pass as such.
    for (const bool discard : {true, false})
    {
        SCOPED_TRACE(discard ? "discarded" : "stored");
        RenderSurfaceMetal* target = m_Env->MakeColorSurface(MTLPixelFormatRGBA8Unorm, 4, 4);
        RenderSurfaceMetal* other = m_Env->MakeColorSurface(MTLPixelFormatRGBA8Unorm, 4, 4);
        // Gives the texture known bytes first. If the second pass neither loaded nor stored
        // correctly, the stored round would not find red.
        FillRed(target);
        Device().SetRenderTargets(MetalDeviceTestEnv::Targets(target));
        // Opens a pass without drawing, so that there is a pass on the target whose end decides
        // what happens to the contents.
        Context().EnsureRenderEncoder();
        // The discard has to come while the pass on the target is still open, because the store
        // action takes effect when that pass ends.
        if (discard)
            Device().DiscardContents(target);
        // Moving to another surface ends the pass on the target, and with it the contents are
        // either kept or dropped.
        Device().SetRenderTargets(MetalDeviceTestEnv::Targets(other));
        Device().FlushCommands();
        EXPECT_EQ(discard ? kPoison : kRedPixel, m_Env->Pixel(target->mainTexture, 1, 2));
    }
}

TEST_F(MetalPassTest, ASingleSampleSurfaceGetsNoResolveTextureFromItsSecondTexture)
{
    RenderSurfaceMetal* target = m_Env->MakeColorSurface(MTLPixelFormatRGBA8Unorm, 4, 4);
    // A second texture is normally where a multisampled surface resolves to. Metal can resolve
    // only from a multisampled source, so with one sample the texture must be left out of the
    // descriptor even though it is there.
    target->secondTexture = m_Env->layer().device()->newTextureWithDescriptor(
        MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatRGBA8Unorm, 4, 4, false));
    Device().SetRenderTargets(MetalDeviceTestEnv::Targets(target));
    Context().EnsureRenderEncoder();
    const MTLRenderPassColorAttachmentDescriptor* attachment =
        Context().GetRenderPassDescriptor()->colorAttachments()->Made(0);
    // Tells a missing attachment apart from an attachment without a resolve texture, which is what
    // the next check is about.
    ASSERT_NE(nullptr, attachment);
    EXPECT_EQ(nullptr, attachment->resolveTexture());
    Device().FlushCommands();
}

TEST_F(MetalPassTest, CubeFacesPastFiveAndMipsPastTheChainClampToTheLast)
{
    // Three mip levels of an 8x8 cube: 8x8, 4x4 and 2x2, numbered 0 to 2.
    RenderSurfaceMetal* cube = m_Env->MakeColorSurface(MTLPixelFormatRGBA8Unorm, 8, 8, 1, 3, 4);
    RenderTargetSetup setup = MetalDeviceTestEnv::Targets(cube);
    // Both values are out of range on purpose. Face 7 becomes 5, the last of the six faces 0 to 5,
    // and mip 9 becomes 2, the last of the three levels.
    setup.cubemapFace = 7;
    setup.mipLevel = 9;
    Device().SetRenderTargets(setup);
    Device().Clear(1, ColorRGBAf(0, 1, 0, 1), 1.0f, 0);
    Context().EnsureRenderEncoder();
    const MTLRenderPassColorAttachmentDescriptor* attachment =
        Context().GetRenderPassDescriptor()->colorAttachments()->Made(0);
    ASSERT_NE(nullptr, attachment);
    EXPECT_EQ(5u, attachment->slice());
    EXPECT_EQ(2u, attachment->level());
    Device().FlushCommands();
    // Level 2 is 2x2, so (1, 1) is its last pixel. The level and face arguments match the clamped
    // values above.
    EXPECT_EQ(kGreenPixel, m_Env->Pixel(cube->mainTexture, 1, 1, 2, 5));
    // The top level of the same face must stay untouched, which shows that the mip was clamped to
    // the end of the chain and did not fall back to 0.
    EXPECT_NE(kGreenPixel, m_Env->Pixel(cube->mainTexture, 0, 0, 0, 5));
}

// Calls the choice directly, without a pass, so that combinations the default device would not
// produce can be checked as well.
TEST_F(MetalPassTest, StoreActionsFollowTheRule)
{
    struct Row
    {
        uint8_t store;
        uint32_t perUse;
        MTLStorageMode storage;
        // Whether the attachment has a resolve texture. Without one, both resolve requests in the
        // table turn into a plain store.
        bool hasResolve;
        // With a resolve request, this makes the difference between keeping the samples along with
        // the resolve and dropping them.
        bool resolved;
        // Whether the device can do both at once. Where it cannot, a stored surface with a resolve
        // texture gives up its samples and keeps the resolved image.
        bool storeAndResolve;
        MTLStoreAction expected;
    };
    // A resolve texture is resolved into even when the request is don't care, unless the per-use
    // flag keeps the samples instead. Memoryless storage has nothing to store to, so only the
    // resolve is left there. The last row passes 7, which matches none of the named requests in
    // the table, and expects don't care.
    const Row rows[] = {
        {kStoreActionStore, 0, MTLStorageModeShared, true, false, true, MTLStoreActionStoreAndMultisampleResolve},
        {kStoreActionStore, 0, MTLStorageModeShared, true, false, false, MTLStoreActionMultisampleResolve},
        {kStoreActionResolve, 0, MTLStorageModeShared, false, false, true, MTLStoreActionStore},
        {kStoreActionStoreAndResolve, 0, MTLStorageModeShared, false, false, false, MTLStoreActionStore},
        {kStoreActionDontCare, 0, MTLStorageModeShared, true, false, true, MTLStoreActionMultisampleResolve},
        {kStoreActionDontCare, 0, MTLStorageModeShared, false, false, true, MTLStoreActionDontCare},
        {kStoreActionResolve, 0, MTLStorageModeShared, true, true, true, MTLStoreActionStoreAndMultisampleResolve},
        {kStoreActionResolve, 0, MTLStorageModeShared, true, false, true, MTLStoreActionMultisampleResolve},
        {kStoreActionStore, 0, MTLStorageModeMemoryless, true, false, false, MTLStoreActionMultisampleResolve},
        {kStoreActionDontCare, kMetalPerUseKeepMultisampled, MTLStorageModeShared, true, false, false,
         MTLStoreActionStore},
        {7, 0, MTLStorageModeShared, false, false, true, MTLStoreActionDontCare},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(testing::Message() << "store " << int(row.store) << " resolve " << row.hasResolve << " resolved "
                                        << row.resolved << " store-and-resolve " << row.storeAndResolve);
        EXPECT_EQ(row.expected, ChooseMetalStoreAction(row.store, row.perUse, row.storage, row.hasResolve, row.resolved,
                                                       row.storeAndResolve));
    }
}

TEST_F(MetalPassTest, AStoredMultisampledSurfaceResolvesThePassIntoItsResolveTexture)
{
    for (const bool storeAndResolve : {true, false})
    {
        SCOPED_TRACE(storeAndResolve ? "store and resolve" : "resolve only");
        // Restarts the device for each round, since the feature sets are fixed when the
        // environment is made. The surfaces have to be made after this.
        Start(storeAndResolve ? MTLDeviceFacts() : WithoutFeatureSet7());
        // The last argument asks for four samples, which is what makes the second texture below a
        // resolve target.
        RenderSurfaceMetal* target = m_Env->MakeColorSurface(MTLPixelFormatRGBA8Unorm, 4, 4, 4);
        MTLTextureDescriptor* resolve =
            MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(MTLPixelFormatRGBA8Unorm, 4, 4, false);
        // Shared storage lets the test read the resolved bytes on the CPU.
        resolve->setStorageMode(MTLStorageModeShared);
        resolve->setUsage(MTLTextureUsage(MTLTextureUsageShaderRead | MTLTextureUsageRenderTarget));
        target->secondTexture = m_Env->layer().device()->newTextureWithDescriptor(resolve);
        MetalRecording recording(MTLRecorder::Selectors({"setStoreAction:", "setColorStoreAction:atIndex:"}));
        Device().SetRenderTargets(MetalDeviceTestEnv::Targets(target));
        Device().Clear(1, ColorRGBAf(0, 1, 0, 1), 1.0f, 0);
        Device().FlushCommands();
        // Reads the resolve texture and not the multisampled one, so green here means that the
        // resolve really ran.
        EXPECT_EQ(kGreenPixel, m_Env->Pixel(target->secondTexture, 2, 2));
        // With deferred store actions the pass decides at its end.
        const std::vector<MTLRecordedCall> set = MTLRecorder::CallsTo("setStoreAction:");
        ASSERT_FALSE(set.empty());
        const std::vector<MTLRecordedCall> deferred = MTLRecorder::CallsTo("setColorStoreAction:atIndex:");
        if (storeAndResolve)
        {
            // The descriptor says unknown when the pass begins, and Metal requires the encoder to
            // be given a real action before it ends.
            EXPECT_EQ(int64_t(MTLStoreActionUnknown), set.front().arguments[0].integer);
            ASSERT_EQ(1u, deferred.size());
            EXPECT_EQ(int64_t(MTLStoreActionStoreAndMultisampleResolve), deferred[0].arguments[0].integer);
        }
        else
        {
            // Without deferred actions the descriptor's value is final. This device cannot store
            // and resolve together, so the resolve is chosen and the encoder gets no later call.
            EXPECT_EQ(int64_t(MTLStoreActionMultisampleResolve), set.front().arguments[0].integer);
            EXPECT_TRUE(deferred.empty());
        }
    }
}

TEST_F(MetalPassTest, DeferredStoreActionsAreSetWhenThePassEnds)
{
    RenderSurfaceMetal* target = m_Env->MakeColorSurface(MTLPixelFormatRGBA8Unorm, 4, 4);
    MetalRecording recording(MTLRecorder::Selectors({"setColorStoreAction:atIndex:", "endEncoding"}));
    Device().SetRenderTargets(MetalDeviceTestEnv::Targets(target));
    Context().EnsureRenderEncoder();
    // Opening the encoder must not settle the action yet, because a discard may still arrive while
    // the pass is open.
    EXPECT_TRUE(MTLRecorder::Calls().empty());
    Device().FlushCommands();
    const std::vector<std::string> expected = {"setColorStoreAction:atIndex:", "endEncoding"};
    // The order is the point: Metal does not accept a store action on an encoder that has already
    // ended.
    EXPECT_EQ(expected, MTLRecorder::Selectors());
    EXPECT_EQ(int64_t(MTLStoreActionStore),
              MTLRecorder::CallsTo("setColorStoreAction:atIndex:")[0].arguments[0].integer);
}

// Runs three encoders in a row, render, render and blit, and reads the chain of fences between
// them from the recorded calls.
TEST_F(MetalPassTest, EveryEncoderWaitsForTheFenceItsPredecessorUpdated)
{
    RenderSurfaceMetal* first = m_Env->MakeColorSurface(MTLPixelFormatRGBA8Unorm, 4, 4);
    RenderSurfaceMetal* second = m_Env->MakeColorSurface(MTLPixelFormatRGBA8Unorm, 4, 4);
    // Without fences the recording would stay empty and the order check below would fail for a
    // misleading reason.
    ASSERT_TRUE(GetGraphicsCaps().metal.hasFences);
    MetalRecording recording(MTLRecorder::Selectors(
        {"updateFence:afterStages:", "waitForFence:beforeStages:", "updateFence:", "waitForFence:"}));
    Device().SetRenderTargets(MetalDeviceTestEnv::Targets(first));
    Context().EnsureRenderEncoder();
    Device().SetRenderTargets(MetalDeviceTestEnv::Targets(second));
    Context().EnsureRenderEncoder();
    // Ends the second pass and leaves a new one pending without an encoder, so the blit encoder
    // follows directly on the second render encoder.
    Device().SetRenderTargets(MetalDeviceTestEnv::Targets(first));
    MTLBlitCommandEncoder* blit = Context().OpenBlitEncoder();
    ASSERT_NE(nullptr, blit);
    Context().EndBlitEncoder();
    // Copied before the flush at the end, so that nothing the flush does can add to the sequence.
    const std::vector<MTLRecordedCall> calls = MTLRecorder::Calls();
    // The first encoder has no predecessor and therefore no wait. Render encoders use the calls
    // that name stages, while the blit encoder uses the plain ones.
    const std::vector<std::string> order = {"updateFence:afterStages:", "waitForFence:beforeStages:",
                                            "updateFence:afterStages:", "waitForFence:", "updateFence:"};
    ASSERT_EQ(order, MTLRecorder::Selectors());
    // Each waits on the fence updated just before it.
    EXPECT_EQ(calls[0].arguments[0].integer, calls[1].arguments[0].integer);
    EXPECT_EQ(calls[2].arguments[0].integer, calls[3].arguments[0].integer);
    // Two different fences, so a wait cannot be satisfied by the update of an earlier encoder.
    EXPECT_NE(calls[0].arguments[0].integer, calls[2].arguments[0].integer);
    Device().FlushCommands();
}

TEST_F(MetalPassTest, OpenDebugGroupsArePushedOntoEveryNewEncoder)
{
    RenderSurfaceMetal* target = m_Env->MakeColorSurface(MTLPixelFormatRGBA8Unorm, 4, 4);
    ProfilerMarker marker;
    marker.name = "Shadows";
    Device().SetRenderTargets(MetalDeviceTestEnv::Targets(target));
    MetalRecording recording(MTLRecorder::Selectors({"pushDebugGroup:", "popDebugGroup"}));
    // No encoder is open yet, so the group has to be remembered and pushed when one opens.
    Device().BeginProfileEvent(&marker);
    Context().EnsureRenderEncoder();
    // Opening the blit encoder ends the render encoder, which pops the group there before it is
    // pushed again here. Metal's debug groups belong to a single encoder and do not carry over.
    Context().OpenBlitEncoder();
    Context().EndBlitEncoder();
    // Both encoders have ended by now, so closing the event must add no further pop. The count of
    // four below depends on that.
    Device().EndProfileEvent(&marker);
    const std::vector<MTLRecordedCall> calls = MTLRecorder::Calls();
    ASSERT_EQ(4u, calls.size());
    EXPECT_EQ("MTLRenderCommandEncoder", calls[0].receiverClass);
    EXPECT_EQ("Shadows", calls[0].arguments[0].text);
    EXPECT_EQ("popDebugGroup", calls[1].selector);
    EXPECT_EQ("MTLBlitCommandEncoder", calls[2].receiverClass);
    EXPECT_EQ("Shadows", calls[2].arguments[0].text);
    Device().FlushCommands();
}

TEST_F(MetalPassTest, AViewportPastTheTopOfAFlippedSurfaceHasNoNegativeYOrHeight)
{
    struct Row
    {
        RectInt given;
        RectInt flipped;
    };
    // The flipped y is 100 - (y + height), and whatever falls below zero is cut off the height.
    // For y 90 and height 20 that is -10, giving y 0 and height 10. For y 120 it is -40, more than
    // the whole height, giving height 0. The x and width stay as they are.
    const Row rows[] = {
        {RectInt(0, 0, 10, 100), RectInt(0, 0, 10, 100)},
        {RectInt(0, 10, 10, 20), RectInt(0, 70, 10, 20)},
        {RectInt(0, 90, 10, 20), RectInt(0, 0, 10, 10)},
        {RectInt(0, 120, 10, 20), RectInt(0, 0, 10, 0)},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.flipped, FlipMetalRect(row.given, 100));
    // The back buffer's viewport reaches the encoder flipped.
    RenderSurfaceMetal* display = m_Env->MakeColorSurface(MTLPixelFormatBGRA8Unorm, 10, 100);
    // Makes this surface the back buffer, the target whose viewports are flipped.
    m_Env->SetDisplaySurfaces(display, nullptr);
    Device().BeginFrame();
    MetalRecording recording(MTLRecorder::Selectors({"setViewport:"}));
    Context().EnsureRenderEncoder();
    Device().SetViewport(RectInt(0, 90, 10, 20));
    // The device reports the rectangle as the caller gave it. Only the encoder sees the flipped
    // one, so reading and setting it back does not flip twice.
    EXPECT_EQ(RectInt(0, 90, 10, 20), Device().GetViewport());
    const std::vector<MTLRecordedCall> viewports = MTLRecorder::CallsTo("setViewport:");
    // One viewport comes from opening the encoder and one from SetViewport, so the call under test
    // is the second.
    ASSERT_EQ(2u, viewports.size());
    // The order is x, y, width, height, near and far. It is the third row of the table above.
    const std::vector<double> expected = {0.0, 0.0, 10.0, 10.0, 0.0, 1.0};
    EXPECT_EQ(expected, viewports[1].arguments[0].numbers);
    Device().PresentFrame();
}

TEST_F(MetalPassTest, SideBySideStereoKeepsTheLeftEyesViewportAcrossATargetChange)
{
    RenderSurfaceMetal* first = m_Env->MakeColorSurface(MTLPixelFormatRGBA8Unorm, 64, 32);
    RenderSurfaceMetal* second = m_Env->MakeColorSurface(MTLPixelFormatRGBA8Unorm, 64, 32);
    Device().BeginFrame();
    StereoSupport& stereo = Device().GetStereoSupport();
    stereo.SetStereoActive(true);
    Device().SetSinglePassStereo(kSinglePassStereoSideBySide);
    // The eyes split the 64 pixel width into halves, so a viewport reset to the full target would
    // show as 64 wide.
    stereo.SetEyeViewport(kStereoscopicEyeLeft, RectInt(0, 0, 32, 32), true);
    stereo.SetEyeViewport(kStereoscopicEyeRight, RectInt(32, 0, 32, 32), true);
    // Covers a first bind, a repeated bind of the same surface and a real change. A target change
    // normally resets the viewport to the whole surface, which here would let one eye draw over
    // both halves.
    for (RenderSurfaceMetal* surface : {first, first, second})
    {
        Device().SetRenderTargets(MetalDeviceTestEnv::Targets(surface));
        EXPECT_EQ(RectInt(0, 0, 32, 32), Context().GetViewportRect());
        EXPECT_EQ(kStereoscopicEyeLeft, stereo.GetCurrentEye());
    }
    // Leaving the mode gives the target its whole viewport back.
    Device().SetSinglePassStereo(kSinglePassStereoNone);
    // The last surface bound was the second one, so this is a real target change, and the viewport
    // is worked out anew.
    Device().SetRenderTargets(MetalDeviceTestEnv::Targets(first));
    EXPECT_EQ(RectInt(0, 0, 64, 32), Context().GetViewportRect());
    stereo.SetStereoActive(false);
    Device().PresentFrame();
}

TEST_F(MetalPassTest, SubPassMapsAreTheIdentityOutsidePassesAndThePlainIndicesInside)
{
    RenderSurfaceMetal* first = m_Env->MakeColorSurface(MTLPixelFormatRGBA8Unorm, 4, 4);
    RenderSurfaceMetal* second = m_Env->MakeColorSurface(MTLPixelFormatRGBA8Unorm, 4, 4);
    // One hexadecimal digit per slot, slot 0 in the highest. Digit n holding n means that slot n
    // maps to itself.
    EXPECT_EQ(0x01234567u, Context().GetColorOutputMap());
    EXPECT_EQ(0x01234567u, Context().GetInputMap());
    RenderPassSetup pass;
    // The order of the list sets the attachment indices that the sub-pass uses: first is 0 and
    // second is 1.
    for (RenderSurfaceBase* surface : {static_cast<RenderSurfaceBase*>(first), static_cast<RenderSurfaceBase*>(second)})
    {
        RenderPassAttachment attachment = {};
        attachment.surface = surface;
        attachment.loadAction = kLoadActionClear;
        attachment.storeAction = kStoreActionStore;
        pass.attachments.push_back(attachment);
    }
    RenderPassSubPass subPass;
    // The colours are swapped on purpose, since a sub-pass that listed them in order would give
    // the identity and prove nothing.
    subPass.colors.push_back(1);
    subPass.colors.push_back(0);
    subPass.inputs.push_back(1);
    pass.subPasses.push_back(subPass);
    Device().BeginRenderPassChecked(pass);
    // Slots 0 and 1 now hold 1 and 0, and the slots the sub-pass does not use keep their own
    // number.
    EXPECT_EQ(0x10234567u, Context().GetColorOutputMap());
    // Input 0 reads attachment 1. Slot 1 is unused and still holds its identity value, so the
    // digit 1 appears twice.
    EXPECT_EQ(0x11234567u, Context().GetInputMap());
    EXPECT_EQ(2, Device().GetActiveRenderTargetCount());
    Device().EndRenderPassChecked();
    EXPECT_EQ(0x01234567u, Context().GetColorOutputMap());
    EXPECT_EQ(0x01234567u, Context().GetInputMap());
    Device().FlushCommands();
}

TEST_F(MetalPassTest, AttachmentFormatIndicesStartAtZeroAndNeverChange)
{
    RenderSurfaceMetal* rgba = m_Env->MakeColorSurface(MTLPixelFormatRGBA8Unorm, 4, 4);
    RenderSurfaceMetal* bgra = m_Env->MakeColorSurface(MTLPixelFormatBGRA8Unorm, 4, 4);
    RenderSurfaceMetalDepth* depth = m_Env->MakeDepthSurface(4, 4);
    // A new device has no formats yet: the first index is 0.
    ASSERT_EQ(0u, m_Env->device().GetAttachmentFormatCount());
    const uint16_t first = 0;
    Device().SetRenderTargets(MetalDeviceTestEnv::Targets(rgba));
    EXPECT_EQ(first, Context().GetFormatSetIndex());
    // Another colour format together with a depth format is a new combination and takes the next
    // index.
    Device().SetRenderTargets(MetalDeviceTestEnv::Targets(bgra, depth));
    EXPECT_EQ(first + 1, Context().GetFormatSetIndex());
    // Coming back to the first combination has to find the existing entry. Anything that stored
    // the index earlier would otherwise refer to a different entry from the one now in use.
    Device().SetRenderTargets(MetalDeviceTestEnv::Targets(rgba));
    EXPECT_EQ(first, Context().GetFormatSetIndex());
    const MetalAttachmentFormatKey& key = m_Env->device().GetAttachmentFormatKey(first + 1);
    EXPECT_EQ(uint16_t(MTLPixelFormatBGRA8Unorm), key.colorFormats[0]);
    EXPECT_EQ(uint16_t(MTLPixelFormatDepth32Float), key.depthFormat);
    EXPECT_EQ(1, key.colorCount);
    // Three target changes but two combinations, so the repeated one added no entry.
    EXPECT_EQ(2u, m_Env->device().GetAttachmentFormatCount());
}

TEST_F(MetalPassTest, RecordsAre112BytesForColourAnd144ForDepth)
{
    // The flag selects the colour record, and false selects the depth one. The sizes are written
    // as numbers so that a change in either record's layout shows up here.
    EXPECT_EQ(112u, Device().GetRenderSurfaceRecordSize(true));
    EXPECT_EQ(144u, Device().GetRenderSurfaceRecordSize(false));
}

TEST_F(MetalPassTest, AResolveIdOutOfRangeIsReportedAndTreatedAsNoTexture)
{
    RenderSurfaceMetal* target = m_Env->MakeColorSurface(MTLPixelFormatRGBA8Unorm, 4, 4, 4);
    // 0x100000 is 1048576, the first value past the largest valid ID 1048575. The surface has four
    // samples because a single-sampled one gets no resolve texture anyway.
    target->resolveTextureID = 0x100000;
    LogCapture log;
    Device().SetRenderTargets(MetalDeviceTestEnv::Targets(target));
    Context().EnsureRenderEncoder();
    // Exactly one message: the pass setup must not look the bad ID up, and report it, more than
    // once.
    EXPECT_EQ(1, log.Count("Resource ID out of range in GetResource: 1048576 (max is 1048575)"));
    EXPECT_EQ(nullptr, Context().GetRenderPassDescriptor()->colorAttachments()->Made(0)->resolveTexture());
    Device().FlushCommands();
}
} // namespace
