// Clears inside an open pass are drawn by the built-in clear programs in that pass, with the states that write
// only what the clear asks for; afterwards every state, program, constant, the wireframe flag and the matrices
// are as they were.

#include "Runtime/GfxDevice/metal/Tests/MetalDrawTestFixture.h"

#include "Runtime/GfxDevice/GfxRenderStates.h"
#include "Runtime/GfxDevice/metal/DepthStencilStateCache.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/RenderSurfaceMetal.h"

namespace
{
// Passed for both arguments of SetDrawPrograms. The second test later compares the digest of these
// sixteen bytes with the one recorded for the fragment buffer.
const std::array<float, 4> kTint = {0.25f, 0.5f, 0.75f, 1.0f};

class MetalDrawnClearTest : public MetalDrawTest
{
};

TEST_F(MetalDrawnClearTest, AClearInsideAnOpenPassIsDrawnWithStatesThatWriteOnlyWhatItClears)
{
    struct Case
    {
        const char* name;
        // Bit 1 asks for colour, 2 for depth and 4 for stencil, so 7 = 1 + 2 + 4 clears all three.
        uint32_t flags;
        MTLColorWriteMask colorMask;
        bool depthWrite;
        bool stencil;
    };
    const Case cases[] = {
        {"depth only", 2, MTLColorWriteMaskNone, true, false},
        {"colour only", 1, MTLColorWriteMaskAll, false, false},
        {"stencil only", 4, MTLColorWriteMaskNone, false, true},
        {"everything", 7, MTLColorWriteMaskAll, true, true},
    };
    // The format needs a stencil part as well as depth, or the stencil cases would have nothing to
    // write to.
    RenderSurfaceMetalDepth* depth = m_Env->MakeDepthSurface(4, 4, MTLPixelFormatDepth32Float_Stencil8);
    Device().SetRenderTargets(MetalDeviceTestEnv::Targets(m_Target, depth));
    GfxBuffer* triangle = Triangle();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetDrawPrograms(kTint, kTint);
        // This draw is what opens the pass. Without it the clear would wait as a load action, as
        // the last test shows, and no clear program would run.
        Draw(triangle);
        MTLRenderCommandEncoder* encoder = Context().GetRenderEncoder();
        ASSERT_NE(nullptr, encoder);
        // Recording starts after the set-up draw, so the single call expected below is the clear's
        // own.
        MetalRecording recording(MTLRecorder::Selectors(
            {"drawIndexedPrimitives:indexCount:indexType:indexBuffer:indexBufferOffset:instanceCount:"}));
        Device().Clear(c.flags, ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f), 1.0f, 9);
        // Drawn in the pass that was open.
        EXPECT_EQ(encoder, Context().GetRenderEncoder());
        EXPECT_EQ(1u, MTLRecorder::Calls().size());
        // Nothing is encoded after the clear, so the pipeline and depth-stencil state still
        // current on the encoder are the ones it was drawn with.
        const MTLRenderPipelineState* pipeline = encoder->CurrentPipelineState();
        ASSERT_NE(nullptr, pipeline);
        const MTLRenderPipelineDescriptor& descriptor = pipeline->Descriptor();
        ASSERT_NE(nullptr, descriptor.fragmentFunction());
        EXPECT_EQ("mtlClearFragmentShader", descriptor.fragmentFunction()->name());
        EXPECT_EQ("mtlClearVertexShader", descriptor.vertexFunction()->name());
        // With depth or stencil alone the pipeline still has a colour attachment, and only the
        // empty write mask keeps the clear colour out of it.
        EXPECT_EQ(c.colorMask, descriptor.colorAttachments()->objectAtIndexedSubscript(0)->writeMask());
        const MTLDepthStencilState* state = encoder->CurrentDepthStencilState();
        ASSERT_NE(nullptr, state);
        const MTLDepthStencilDescriptor& depthStencil = state->Descriptor();
        // The comparison has to pass for every pixel, even when depth is not written; a test
        // against the stored depth could leave some pixels uncleared.
        EXPECT_EQ(MTLCompareFunctionAlways, depthStencil.depthCompareFunction());
        EXPECT_EQ(c.depthWrite, depthStencil.depthWriteEnabled());
        const MTLStencilDescriptor* front = depthStencil.frontFaceStencil();
        if (c.stencil)
        {
            // Stencil 0, whatever value the clear asked for.
            ASSERT_NE(nullptr, front);
            EXPECT_EQ(MTLStencilOperationZero, front->depthStencilPassOperation());
            EXPECT_EQ(MTLCompareFunctionAlways, front->stencilCompareFunction());
            // All eight stencil bits must be writable, since a narrower mask would leave old bits
            // standing.
            EXPECT_EQ(0xFFu, front->writeMask());
        }
        else if (front != nullptr)
        {
            // When stencil is not cleared, a missing descriptor and one that keeps the value are
            // both accepted, as either leaves the stored stencil alone.
            EXPECT_EQ(MTLStencilOperationKeep, front->depthStencilPassOperation());
        }
        RunFrame();
        // Bound again after the frame so that the next case draws into the same colour and depth
        // surfaces.
        Device().SetRenderTargets(MetalDeviceTestEnv::Targets(m_Target, depth));
    }
}

TEST_F(MetalDrawnClearTest, StatesProgramsConstantsWireframeAndMatricesAreAsBeforeAfterADrawnClear)
{
    GfxBuffer* triangle = Triangle();
    // The states are set unlike those of a depth-only clear: stencil is enabled with reference 3,
    // and the colour write mask is 0x08 rather than none. A state the clear left behind would
    // therefore show up in the comparisons.
    const GfxDepthState depthState = {1, 4};
    const GfxRasterState rasterState = {2, 3, 0.5f, 1};
    GfxStencilState stencilState = {};
    stencilState.enabled = 1;
    stencilState.readMask = stencilState.writeMask = 0x0F;
    stencilState.frontFunction = stencilState.backFunction = 3;
    GfxBlendState blendState = {};
    blendState.targets[0].writeMask = 0x08;
    Device().SetDepthState(Device().CreateDepthState(depthState));
    Device().SetRasterState(Device().CreateRasterState(rasterState));
    Device().SetStencilState(Device().CreateStencilState(stencilState), 3);
    Device().SetBlendState(Device().CreateBlendState(blendState));
    Device().SetWireframe(true);
    // The three matrices differ from each other and from identity, so one that was reset or
    // swapped is noticed.
    Matrix4x4f view, projection, world;
    view.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
    projection.SetOrtho(-2.0f, 2.0f, -1.0f, 1.0f, 0.5f, 20.0f);
    world.SetScale(Vector3f(2.0f, 2.0f, 2.0f));
    Device().SetViewMatrix(view);
    Device().SetProjectionMatrix(projection);
    Device().SetWorldMatrix(world);
    SetDrawPrograms(kTint, kTint);
    Draw(triangle);
    // Copied by value, as is the matrix block below. GetState gives access to the live state, and
    // a reference taken here would later be compared with itself.
    const MetalCommandContext::State before = Context().GetState();
    const BuiltinShaderParamValues matricesBefore = Device().GetBuiltinParamValues();

    // Depth only, and drawn because the draw above left a pass open.
    Device().Clear(2, ColorRGBAf(0.0f, 0.0f, 0.0f, 0.0f), 1.0f, 0);

    const MetalCommandContext::State& after = Context().GetState();
    EXPECT_EQ(before.blend, after.blend);
    EXPECT_EQ(before.depth, after.depth);
    EXPECT_EQ(before.stencil, after.stencil);
    EXPECT_EQ(before.stencilRef, after.stencilRef);
    EXPECT_EQ(before.raster, after.raster);
    EXPECT_TRUE(Device().GetWireframe());
    // Index 1 is the vertex program and index 2 the fragment program, and the parameter layouts
    // use the same indices.
    EXPECT_EQ(m_Vertex, Context().GetProgram(1));
    EXPECT_EQ(m_Fragment, Context().GetProgram(2));
    EXPECT_EQ(m_VertexLayout, Context().GetParameters(1));
    EXPECT_EQ(m_FragmentLayout, Context().GetParameters(2));
    const BuiltinShaderParamValues& matricesAfter = Device().GetBuiltinParamValues();
    // The bytes are compared, so a matrix rebuilt with a slight rounding difference would fail
    // too.
    EXPECT_EQ(0, std::memcmp(&matricesBefore.world, &matricesAfter.world, sizeof(Matrix4x4f)));
    for (int kind : {kBuiltinMatrixView, kBuiltinMatrixProjection})
        EXPECT_EQ(0, std::memcmp(&matricesBefore.matrices[kind], &matricesAfter.matrices[kind], sizeof(Matrix4x4f)))
            << kind;

    // The next draw reads the constants the programs had, without setting them again.
    Draw(triangle);
    RunFrame();
    // Draw 0 is the one before the clear, draw 1 the clear itself and draw 2 the one after, which
    // is why the digests of 0 and 2 are compared.
    ASSERT_EQ(3u, DrawCount());
    EXPECT_EQ(DigestOf(0, "fragment buffer", 0), DigestOf(2, "fragment buffer", 0));
    EXPECT_EQ(Digest16(kTint), DigestOf(2, "fragment buffer", 0));
    // Checked first so that the equality below cannot hold merely because both digests are zero.
    EXPECT_NE(0u, DigestOf(2, "vertex buffer", 0));
    EXPECT_EQ(DigestOf(0, "vertex buffer", 0), DigestOf(2, "vertex buffer", 0));
}

TEST_F(MetalDrawnClearTest, AClearWithoutAnOpenPassBecomesTheNextPassesLoadAction)
{
    MetalRecording recording(MTLRecorder::Selectors(
        {"drawIndexedPrimitives:indexCount:indexType:indexBuffer:indexBufferOffset:instanceCount:"}));
    Device().Clear(1, ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f), 1.0f, 0);
    EXPECT_TRUE(Context().IsPassPending());
    RunFrame();
    // No indexed draw was made in the whole frame, so the colour read back below came from the
    // load action.
    EXPECT_TRUE(MTLRecorder::Calls().empty());
    // The target is read as 4 x 4 pixels of 4 bytes: 16 bytes a row and 64 in all.
    std::vector<uint8_t> bytes(16 * 4);
    m_Target->mainTexture->ReadRegion(MTLRegionMake3D(0, 0, 0, 4, 4, 1), 0, 0, bytes.data(), 16, 64);
    // Opaque green reads as 0, 255, 0, 255 in both RGBA and BGRA order, so the check does not
    // depend on the target's channel order.
    for (size_t pixel = 0; pixel < 16; ++pixel)
        EXPECT_EQ((std::vector<uint8_t>{0, 255, 0, 255}),
                  std::vector<uint8_t>(bytes.begin() + pixel * 4, bytes.begin() + pixel * 4 + 4));
}
} // namespace
