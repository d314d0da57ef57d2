/*
 * Tests the render pass logic that works without a device: checking a setup, deriving load and
 * store actions for its subpasses, and turning one subpass into bindable targets. The first test
 * runs a table of setups through Validate and compares the log. The second takes one setup through
 * Validate, ComputeEmulatedPassActions and BuildEmulatedSubPassTargets, in that order, because the
 * last step consumes the actions of the one before. Attachments hold raw pointers to surfaces on
 * the stack, which must outlive the setup.
 */
#include <gtest/gtest.h>

#include "Runtime/GfxDevice/RenderSurface.h"
#include "Tests/Support/LogCapture.h"

#include <string>
#include <vector>

namespace
{
// Width and height are narrowed to 16 bits and samples to 8, so larger arguments would wrap.
// Fields not set here stay zero.
RenderSurfaceBase PassSurface(int width, int height, bool color, int samples = 1)
{
    RenderSurfaceBase surface = {};
    surface.width = uint16_t(width);
    surface.height = uint16_t(height);
    surface.samples = uint8_t(samples);
    surface.colorSurface = color;
    return surface;
}

RenderPassAttachment Attach(RenderSurfaceBase* surface, int load = 0, int store = 0)
{
    RenderPassAttachment attachment = {};
    attachment.surface = surface;
    attachment.loadAction = load;
    attachment.storeAction = store;
    return attachment;
}

// The numbers are indices into the setup's attachments. They are copied unchecked, so a case can
// carry -1 or an index past the end.
RenderPassSubPass SubPass(std::initializer_list<int32_t> colors, std::initializer_list<int32_t> inputs = {})
{
    RenderPassSubPass subPass;
    for (int32_t c : colors)
        subPass.colors.push_back(c);
    for (int32_t i : inputs)
        subPass.inputs.push_back(i);
    return subPass;
}

TEST(RenderPassSetupTest, ValidationReportsTheFirstFault)
{
    RenderSurfaceBase big = PassSurface(1024, 768, true);
    RenderSurfaceBase empty = PassSurface(0, 0, true);
    // This surface, multisampled and depth differ from big in one respect apiece: size, sample
    // count and kind. Pairing one with big therefore trips a single check.
    RenderSurfaceBase small = PassSurface(512, 512, true);
    RenderSurfaceBase multisampled = PassSurface(1024, 768, true, 4);
    RenderSurfaceBase depth = PassSurface(1024, 768, false);
    struct Case
    {
        const char* name;
        std::vector<RenderSurfaceBase*> surfaces;
        std::vector<RenderPassSubPass> subPasses;
        // -1 stands for a pass without depth; other values index surfaces.
        int depthIndex;
        const char* error; // null: valid
    };
    // The first two rows pin the size rule: a 0x0 surface is skipped, and the reference is the
    // first surface that has a size. In the second row that is 512x512, which the third surface
    // matches. Attachments are compared even when no subpass uses them: the sample count row fails
    // although its subpass names just index 0. The rows of nine repeat the valid index 0, so the
    // count is the fault.
    const std::vector<Case> cases = {
        {"empty surface size is not compared", {&big, &empty}, {SubPass({0, 1})}, -1, nullptr},
        {"reference taken again after a 0x0 first", {&empty, &small, &small}, {SubPass({1})}, -1, nullptr},
        {"sizes differ",
         {&big, &small},
         {SubPass({0, 1})},
         -1,
         "BeginRenderPass: Attachment resolutions must match: (1024x768) vs (512x512) in attachment 1"},
        {"sample counts differ",
         {&big, &multisampled},
         {SubPass({0})},
         -1,
         "BeginRenderPass: Attachment AA sample counts must match"},
        {"no attachments", {}, {SubPass({})}, -1, "BeginRenderPass: No attachments specified"},
        {"no subpasses", {&big}, {}, -1, "BeginRenderPass: No subpasses specified"},
        {"null surface", {&big, nullptr}, {SubPass({0})}, -1, "BeginRenderPass: Attachment surface == NULL"},
        {"colour as depth",
         {&big, &depth},
         {SubPass({0})},
         0,
         "BeginRenderPass: Cannot use color surface as depth attachment"},
        {"depth as colour",
         {&big, &depth},
         {SubPass({1})},
         1,
         "BeginRenderPass: Cannot use depth surface as color attachment"},
        {"colour index beyond the attachments",
         {&big},
         {SubPass({1})},
         -1,
         "BeginRenderPass: Color attachment index 1 out of range"},
        {"negative colour index",
         {&big},
         {SubPass({-1})},
         -1,
         "BeginRenderPass: Color attachment index -1 out of range"},
        {"input index beyond the attachments",
         {&big},
         {SubPass({0}, {3})},
         -1,
         "BeginRenderPass: Input attachment index 3 out of range"},
        {"depth index beyond the attachments",
         {&big},
         {SubPass({0})},
         2,
         "BeginRenderPass: Depth attachment index 2 out of range"},
        {"nine colour targets",
         {&big},
         {SubPass({0, 0, 0, 0, 0, 0, 0, 0, 0})},
         -1,
         "BeginRenderPass: Too many color attachments in a subpass (9, at most 8)"},
        {"nine inputs",
         {&big},
         {SubPass({0}, {0, 0, 0, 0, 0, 0, 0, 0, 0})},
         -1,
         "BeginRenderPass: Too many input attachments in a subpass (9, at most 8)"},
    };
    for (const Case& c : cases)
    {
        RenderPassSetup setup;
        for (RenderSurfaceBase* surface : c.surfaces)
            setup.attachments.push_back(Attach(surface));
        setup.subPasses = c.subPasses;
        setup.depthAttachment = c.depthIndex;
        // Created after the setup is built and anew for each case, so the entries below come from
        // this Validate call.
        LogCapture log;
        EXPECT_EQ(c.error == nullptr, setup.Validate()) << c.name;
        const std::vector<LogCapture::Entry> entries = log.Entries();
        if (c.error == nullptr)
            EXPECT_TRUE(entries.empty()) << c.name;
        else
        {
            // One entry shows that validation stops at its first fault. The ASSERT also guards
            // entries[0], and its failure ends the whole test, not just this row.
            ASSERT_EQ(1u, entries.size()) << c.name;
            EXPECT_EQ(c.error, entries[0].message) << c.name;
            EXPECT_NE(std::string::npos, entries[0].file.find("Runtime/GfxDevice/RenderPassSetup")) << c.name;
        }
    }
}

TEST(RenderPassSetupTest, EmulatedActionsLoadAndStoreWhatLaterSubpassesNeed)
{
    RenderSurfaceBase a = PassSurface(64, 64, true);
    RenderSurfaceBase b = PassSurface(64, 64, true);
    RenderSurfaceBase depth = PassSurface(64, 64, false);
    RenderPassSetup setup;
    // a: cleared, written in 0 and 1, contents not needed after the pass.
    setup.attachments.push_back(Attach(&a, kLoadActionClear, kStoreActionDontCare));
    // b: written in 0 with store "not needed", read as input in 1.
    setup.attachments.push_back(Attach(&b, kLoadActionDontCare, kStoreActionDontCare));
    // depth: cleared, resolved at the end.
    setup.attachments.push_back(Attach(&depth, kLoadActionClear, kStoreActionStoreAndResolve));
    setup.subPasses = {SubPass({0, 1}), SubPass({0}, {1})};
    setup.depthAttachment = 2;
    ASSERT_TRUE(setup.Validate());

    std::vector<RenderPassSubPassActions> actions;
    ComputeEmulatedPassActions(setup.subPasses, setup.attachments, setup.depthAttachment, actions);
    ASSERT_EQ(2u, actions.size());
    // Subpass 0: a cleared and kept for subpass 1; b kept for its reading; depth cleared, stored.
    EXPECT_EQ((std::vector<int32_t>{kLoadActionClear, kLoadActionDontCare}),
              std::vector<int32_t>(actions[0].colorLoad.begin(), actions[0].colorLoad.end()));
    EXPECT_EQ((std::vector<int32_t>{kStoreActionStore, kStoreActionStore}),
              std::vector<int32_t>(actions[0].colorStore.begin(), actions[0].colorStore.end()));
    EXPECT_EQ(kLoadActionClear, actions[0].depthLoad);
    // The requested store and resolve becomes a plain store; the resolve is not part of the
    // subpass actions.
    EXPECT_EQ(kStoreActionStore, actions[0].depthStore);
    // Subpass 1: a loads what subpass 0 drew and may drop it after its last use; depth loads.
    EXPECT_EQ(kLoadActionLoad, actions[1].colorLoad[0]);
    EXPECT_EQ(kStoreActionDontCare, actions[1].colorStore[0]);
    // Repeating the requested clear here would wipe the depth written in subpass 0.
    EXPECT_EQ(kLoadActionLoad, actions[1].depthLoad);
    EXPECT_EQ(kStoreActionStore, actions[1].depthStore);

    // The targets of subpass 0: flags 32, a colour clear with a's colour, a depth and stencil clear.
    setup.attachments[0].clearColor[0] = 0.25f;
    // Mip 2, face -1 and slice 5 share one packed value and are expected back separately below.
    // The negative face checks that the sign survives.
    setup.attachments[0].packedTarget = RenderPassAttachment::PackTarget(2, -1, 5);
    // A depth attachment carries its clear depth in the first colour channel, from where it
    // reaches targets.clearDepth.
    setup.attachments[2].clearColor[0] = 1.0f;
    // Set after the actions were computed, so it adds a target flag while the depth clear stays in
    // place.
    setup.subPasses[0].readOnlyDepth = true;
    EmulatedSubPassTargets targets;
    BuildEmulatedSubPassTargets(setup.subPasses, setup.attachments, setup.depthAttachment, actions[0], 0, targets);
    EXPECT_EQ(uint32_t(kRenderTargetEmulatedPass | kRenderTargetReadOnlyDepth), targets.setup.flags);
    EXPECT_EQ(2, targets.setup.colorCount);
    EXPECT_EQ(&a, targets.setup.color[0]);
    EXPECT_EQ(&depth, targets.setup.depth);
    EXPECT_EQ(2, targets.setup.mipLevel);
    EXPECT_EQ(-1, targets.setup.cubemapFace);
    EXPECT_EQ(5, targets.setup.depthSlice);
    // The bits follow the load actions: a adds colour, b with DontCare adds nothing, and the one
    // depth clear covers both depth and stencil.
    EXPECT_EQ(uint32_t(kGfxClearColor | kGfxClearDepth | kGfxClearStencil), targets.clearFlags);
    EXPECT_EQ(0.25f, targets.clearColor[0]);
    EXPECT_EQ(1.0f, targets.clearDepth);
}
} // namespace
