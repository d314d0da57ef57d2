// A compositor layer of the test plug-in's "ZorvaTestHMD" on Mesa's OpenGL ES device: rendered red by the
// engine, read back red by the plug-in from the native texture of the record it is handed.

#include "Modules/VR/Tests/VRTestSupport.h"
#include "Modules/VR/VRDevice.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/GLESTestDevice.h"
#include "Tools/XRTestPlugin/XRTestVRDevice.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// Clears a compositor layer's texture through the engine on a real OpenGL ES context and compares
// the pixels the plug-in read back from it. The fixture puts recording analytics and audio and an
// 8 by 8 GLES device in place. The test then creates the VR device, registers one layer and runs
// two frames of clear, layer update and frame end. The headset's script and record are shared
// state outside the fixture, so they are reset on both sides of the test.
class VRCompositorLayerGLESTest : public EngineTest
{
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        xrtestplugin::ResetTestHMD();
        m_PreviousDevice = GetIVRDevice();
        SetIAnalytics(&m_Analytics);
        SetIAudio(&m_Audio);
        m_Gles = std::make_unique<GLESTestDevice>(8, 8);
        ASSERT_TRUE(m_Gles->IsValid());
    }
    void TearDown() override
    {
        // Null when an assertion stopped the test before it made the device.
        if (m_Device != nullptr)
        {
            m_Device->Shutdown();
            m_Device.reset();
        }
        SetIVRDevice(m_PreviousDevice);
        // The GLES context goes after the VR device, whose shutdown may still have layer textures
        // to give up on it.
        m_Gles.reset();
        SetIAudio(nullptr);
        SetIAnalytics(nullptr);
        xrtestplugin::ResetTestHMD();
        EngineTest::TearDown();
    }

    std::unique_ptr<VRDevice> m_Device;
    IVRDevice* m_PreviousDevice = nullptr;
    vrtest::RecordingAnalytics m_Analytics;
    vrtest::RecordingAudio m_Audio;
    std::unique_ptr<GLESTestDevice> m_Gles;
};

TEST_F(VRCompositorLayerGLESTest, ALayerRenderedRedReachesThePlugInRed)
{
    // Set before the definition and the device are made, since the device starts from the script
    // as it stands then.
    xrtestplugin::GetTestHMDScript().compositorLayers = 1;
    const VRDeviceDefinition definition = xrtestplugin::MakeTestHMDDefinition();
    m_Device = std::make_unique<VRDevice>(&definition);
    SetIVRDevice(m_Device.get());
    ASSERT_TRUE(m_Device->Initialize(true));
    ASSERT_TRUE(m_Device->IsActive());
    int32_t limits[2] = {};
    m_Device->GetCompositorLayerLimits(limits);
    EXPECT_EQ(limits[0], 1);

    const CompositorLayerRegistration layer{8, 8, 1, 0};
    // Before the frame's update the window is shut.
    EXPECT_EQ(m_Device->RegisterCompositorLayers(&layer, 1), 0);
    m_Device->Update();
    // The same registration that returned 0 above now returns 1, and Update is the one call in
    // between.
    ASSERT_EQ(m_Device->RegisterCompositorLayers(&layer, 1), 1);
    EXPECT_EQ(xrtestplugin::GetTestHMDRecord().layerRegistrations, std::vector<int32_t>{1});

    const ColorRGBAf colours[] = {ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 0, 1, 1)};
    for (const ColorRGBAf& colour : colours)
    {
        // Fetched again in each frame, not kept: after a frame ends the layer hands out its other
        // buffer.
        RenderTexture* target = m_Device->GetCompositorLayerTexture(0);
        ASSERT_NE(target, nullptr);
        ASSERT_TRUE(RenderTexture::SetActive(target));
        GetGfxDevice().Clear(kGfxClearAll, colour, 1.0f, 0);
        const CompositorLayerUpdate update{target, Vector3f(0, 0, -2), Vector3f(1, 1, 1), Quaternionf(0, 0, 0, 1), 1,
                                           0};
        m_Device->UpdateCompositorLayer(0, &update);
        m_Device->EndFrame();
    }
    const std::vector<std::vector<std::array<uint8_t, 4>>> pixels = xrtestplugin::GetTestHMDRecord().layerPixels;
    // One outer entry for each frame and one inner entry for each layer, so pixels[1][0] is the
    // second frame's single layer. The two colours differ so that reading the first buffer twice
    // would give red where blue is expected.
    ASSERT_EQ(pixels.size(), 2u);
    ASSERT_EQ(pixels[0].size(), 1u);
    EXPECT_EQ(pixels[0][0], (std::array<uint8_t, 4>{255, 0, 0, 255}));
    // The second frame renders into the other buffer.
    EXPECT_EQ(pixels[1][0], (std::array<uint8_t, 4>{0, 0, 255, 255}));
    // Unbinds the layer's texture before TearDown shuts down the device that handed it out.
    RenderTexture::SetActive(nullptr);
}
} // namespace
