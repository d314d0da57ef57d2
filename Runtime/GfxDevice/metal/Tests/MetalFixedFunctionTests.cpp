// The Metal device's fixed-function state and matrices: what marks the encoder state dirty, and what the stereo
// support is handed.

#include <gtest/gtest.h>

#include "Runtime/GfxDevice/GfxRenderStates.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/MetalDeviceTestEnv.h"

#include <cstring>

namespace
{
// Gives each test its own device environment, so states and flags set by one test are not carried
// into the next through it.
class MetalStateTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        m_Env = std::make_unique<MetalDeviceTestEnv>();
    }
    void TearDown() override
    {
        // Released before the base class tears down, the reverse of SetUp, so the environment does
        // not outlive the harness it was made under.
        m_Env.reset();
        EngineTest::TearDown();
    }
    GfxDevice& Device() { return m_Env->gfx(); }
    MetalCommandContext::State& State() { return m_Env->context().GetState(); }
    // Resets just the two dirty flags and keeps the states themselves, so a flag found set
    // afterwards was raised by a call made since.
    void Clean() { State().depthDirty = State().rasterDirty = false; }

    std::unique_ptr<MetalDeviceTestEnv> m_Env;
};

TEST_F(MetalStateTest, EqualDescriptionsGiveOneStateAndOnlyAChangeMarksTheEncoderStateDirty)
{
    GfxDepthState depth = {1, 4};
    DeviceDepthState* first = Device().CreateDepthState(depth);
    EXPECT_EQ(first, Device().CreateDepthState(depth));
    Device().SetDepthState(first);
    Clean();
    Device().SetDepthState(first);
    EXPECT_FALSE(State().depthDirty);
    EXPECT_FALSE(State().rasterDirty);

    GfxStencilState stencil;
    std::memset(&stencil, 0, sizeof(stencil));
    stencil.enabled = 1;
    stencil.readMask = stencil.writeMask = 0xFF;
    stencil.frontFunction = stencil.backFunction = 8;
    DeviceStencilState* state = Device().CreateStencilState(stencil);
    Device().SetStencilState(state, 1);
    Clean();
    Device().SetStencilState(state, 1);
    EXPECT_FALSE(State().depthDirty);
    // The state object is the same and only the reference goes from 1 to 2. That alone must raise
    // the depth flag, which covers stencil changes too.
    Device().SetStencilState(state, 2);
    EXPECT_TRUE(State().depthDirty);
    EXPECT_EQ(2, State().stencilRef);

    GfxRasterState raster = {2, 0, 0.0f, 1};
    DeviceRasterState* rasterState = Device().CreateRasterState(raster);
    Device().SetRasterState(rasterState);
    Clean();
    Device().SetRasterState(rasterState);
    // Wireframe has not been turned on in this test, so false repeats the current value; true,
    // below, is a real change and raises the raster flag.
    Device().SetWireframe(false);
    EXPECT_FALSE(State().rasterDirty);
    Device().SetWireframe(true);
    EXPECT_TRUE(State().rasterDirty);
    EXPECT_TRUE(Device().GetWireframe());
}

TEST_F(MetalStateTest, InvertingTheProjectionToItsCurrentValueChangesNothing)
{
    Matrix4x4f projection;
    projection.SetIdentity();
    projection.Get(1, 3) = 0.5f;
    Device().SetProjectionMatrix(projection);
    // Fixes the current value first, so the second call with false is a repeat whatever the device
    // started with.
    Device().SetInvertProjectionMatrix(false);
    const Matrix4x4f before = Device().GetProjectionMatrix();
    Clean();
    m_Env->device().ClearStereoUploads();
    Device().SetInvertProjectionMatrix(false);
    const Matrix4x4f after = Device().GetProjectionMatrix();
    // Repeating the value must not apply the inversion again or rebuild the matrix differently,
    // hence the exact comparison.
    EXPECT_EQ(0, std::memcmp(&before, &after, sizeof(before)));
    EXPECT_FALSE(State().depthDirty);
    EXPECT_FALSE(State().rasterDirty);
    EXPECT_TRUE(m_Env->device().GetStereoUploads().empty());
    Device().SetInvertProjectionMatrix(true);
    EXPECT_TRUE(State().depthDirty);
    EXPECT_TRUE(State().rasterDirty);
    EXPECT_FALSE(m_Env->device().GetStereoUploads().empty());
}

TEST_F(MetalStateTest, TheViewMatrixReachesTheStereoSupportAsViewInverseViewAndViewProjection)
{
    Matrix4x4f view;
    view.SetIdentity();
    // A shift of 2 along x has an inverse of -2, which tells the view upload from its inverse.
    view.Get(0, 3) = 2.0f;
    m_Env->device().ClearStereoUploads();
    Device().SetViewMatrix(view);
    std::vector<int> offsets;
    for (const GfxDeviceMetalBase::StereoUpload& upload : m_Env->device().GetStereoUploads())
        offsets.push_back(upload.offset);
    // The view-projection update inside the base operation hands it over too.
    ASSERT_GE(offsets.size(), 3u);
    const std::vector<int> last(offsets.end() - 3, offsets.end());
    // In order these are the view, its inverse and the view-projection. The slots lie 128 bytes
    // apart, room for two matrices of 64 bytes.
    EXPECT_EQ((std::vector<int>{128, 256, 384}), last);
    const GfxDeviceMetalBase::StereoUpload& viewUpload = m_Env->device().GetStereoUploads().end()[-3];
    EXPECT_FLOAT_EQ(2.0f, viewUpload.matrix.Get(0, 3));
    const GfxDeviceMetalBase::StereoUpload& inverse = m_Env->device().GetStereoUploads().end()[-2];
    EXPECT_FLOAT_EQ(-2.0f, inverse.matrix.Get(0, 3));
}

TEST_F(MetalStateTest, InvalidateStateForgetsTheEncodersStateAndTheStencilReference)
{
    GfxStencilState stencil;
    std::memset(&stencil, 0, sizeof(stencil));
    Device().SetStencilState(Device().CreateStencilState(stencil), 3);
    int marker = 0;
    // Any non-null address serves here, because the test only checks that it is replaced by null.
    State().lastPipeline = &marker;
    Clean();
    Device().InvalidateState();
    // The reference was 3 before, and -1 lies outside the 0 to 255 of an eight-bit stencil value.
    EXPECT_EQ(-1, State().stencilRef);
    EXPECT_TRUE(State().depthDirty);
    EXPECT_TRUE(State().rasterDirty);
    EXPECT_EQ(nullptr, State().lastPipeline);
}
} // namespace
