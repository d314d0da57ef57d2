// Pixels on Mesa: the engine's test plug-in drives the display over the stereo sample's picture (a camera two
// metres before a quad whose left half is red and right half blue); the camera renders both eyes into the
// plug-in's textures, the plug-in reads them back, and the mirror puts the left eye, fitted to the screen, into
// the back buffer.

#include "Modules/XR/Subsystems/Display/Tests/XRDisplayTestSupport.h"
#include "Modules/XR/Subsystems/Display/VRDeviceToXRDisplay.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/Tests/StereoSampleGLES.h"
#include "Tools/XRTestPlugin/XRTestPlugin.h"

#include <GLES3/gl32.h>

#include <fstream>
#include <iterator>

namespace
{
using namespace xrdisplaytest;
using cameraglestest::Pixel;

using stereosample::kBlue;
using stereosample::kRed;
using stereosample::Share;

// On a screen twice as wide as high.
class XRDisplayPixelTest : public xrtest::XRManifestTestOn<stereosample::StereoSampleOn<cameraglestest::CameraGLESTest>>
{
protected:
    XRDisplayPixelTest() : XRManifestTestOn(64, 32) {}
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(XRManifestTestOn::SetUp());
        m_Mapper->AddShader(*LoadPlayerDataShader("BlitCopy.shader"));
        std::ifstream in(std::string(ZORVA_SOURCE_DIR) + "/content/player/xr/ZorvaSubsystemsManifest.json");
        const std::string manifest((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_FALSE(manifest.empty());
        WriteManifest("ZorvaTestXR", manifest);
        Manager().LoadManifests();
        xrtestplugin::ResetDisplayReadback();
    }
    void Frame()
    {
        XRModuleCallbacks& hub = XRModuleCallbacks::Get();
        hub.xrEarlyUpdate.Invoke();
        if (hub.renderThreadSync.GetNumRegistered() != 0)
            hub.RunGPUSynchronisedList();
        hub.frameStarted.Invoke();
        RenderTexture::SetActive(nullptr);
        m_Device->Clear(kGfxClearColor | kGfxClearDepth, ColorRGBAf(0, 1, 0, 1), 1.0f, 0);
        GetRenderManager().RenderCameras(0);
        hub.frameComplete.Invoke();
        hub.framePostPresent.Invoke();
    }
    XRDisplaySubsystem* StartDisplay()
    {
        XRSubsystemDescriptor* descriptor =
            Manager().FindDescriptor(xrtestplugin::kPluginName, xrtestplugin::kDisplayId, Manager().GetDescriptors());
        EXPECT_NE(nullptr, descriptor);
        auto* display =
            descriptor != nullptr ? dynamic_cast<XRDisplaySubsystem*>(Manager().CreateSubsystem(*descriptor)) : nullptr;
        EXPECT_NE(nullptr, display);
        if (display != nullptr)
        {
            EXPECT_EQ(kXRSuccess, display->Start());
        }
        return display;
    }
};

TEST_F(XRDisplayPixelTest, TheStereoCameraRendersTheLeftEyeRedAndTheRightEyeBlueIntoThePluginsTextures)
{
    MakeStereoSample();
    XRDisplaySubsystem* display = StartDisplay();
    ASSERT_NE(nullptr, display);
    for (int frame = 0; frame < 2; ++frame)
        Frame();
    ASSERT_GE(xrtestplugin::GetDisplaySubmits(), 2);
    const std::vector<uint8_t>& left = xrtestplugin::GetDisplayReadback(0);
    const std::vector<uint8_t>& right = xrtestplugin::GetDisplayReadback(1);
    ASSERT_EQ(size_t(64 * 64 * 4), left.size());
    ASSERT_EQ(size_t(64 * 64 * 4), right.size());
    EXPECT_EQ(1.0f, Share(left, kRed));
    EXPECT_EQ(1.0f, Share(right, kBlue));
    // The mirror: the left eye fills the screen (the lower 64 x 32 of the back buffer).
    for (int32_t x : {1, 32, 62})
        for (int32_t y : {1, 16, 30})
            EXPECT_EQ(kRed, Read(x, y)) << x << "," << y;
}

// A provider texture whose middle band of rows is red and the rest blue, handed to the display as pass 0's.
class XRDisplayMirrorTest : public XRDisplayGLESTest
{
protected:
    XRDisplayMirrorTest() : XRDisplayGLESTest(64, 32) {}
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(XRDisplayGLESTest::SetUp());
        m_Mapper->AddShader(*LoadPlayerDataShader("BlitCopy.shader"));
    }
};

TEST_F(XRDisplayMirrorTest, TheMirrorFitsPassZerosTextureToTheScreensAspectKeepingItsCentre)
{
    ApiGLES& api = m_Device->GetApi();
    GLuint name = 0;
    api.gl.glGenTextures(1, &name);
    std::vector<uint8_t> texels(64 * 64 * 4);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
        {
            uint8_t* p = &texels[size_t(y * 64 + x) * 4];
            const bool band = y >= 16 && y < 48;
            p[0] = band ? 255 : 0;
            p[2] = band ? 0 : 255;
            p[3] = 255;
        }
    api.gl.glBindTexture(GL_TEXTURE_2D, name);
    api.gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 64, 64, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    XRTextureRequest request = {};
    request.colorFormat = kXRColorRGBA32;
    request.colorNative = reinterpret_cast<void*>(uintptr_t(name));
    request.depthFormat = kXRDepthNone;
    request.width = request.height = 64;
    m_Script.requestsAtStart = {request};
    XRDisplaySubsystem* display = Display();
    ASSERT_NE(nullptr, display);
    ASSERT_EQ(1u, m_Script.idsAtStart.size());
    m_Script.frame.renderPassCount = 1;
    SetPass(m_Script.frame, 0, int32_t(m_Script.idsAtStart[0]), 0, 1);
    Frame();
    Frame();
    ASSERT_NE(nullptr, GetIVRDevice()->GetEyeTexture(0));
    EXPECT_EQ(reinterpret_cast<void*>(uintptr_t(name)), GetIVRDevice()->GetEyeTexture(0)->GetNativeTexturePtr());

    // A square texture on a 2:1 screen (the lower 64 x 32 of the back buffer): only its middle half of rows, the
    // red band, is shown; unfitted, the screen's first and last rows would be blue.
    RenderTexture::SetActive(nullptr);
    m_Device->Clear(kGfxClearColor, ColorRGBAf(0, 1, 0, 1), 1.0f, 0);
    GetIVRDevice()->MirrorToGameView();
    for (int32_t x : {1, 32, 62})
        for (int32_t y : {0, 16, 31})
            EXPECT_EQ(kRed, Read(x, y)) << x << "," << y;
    api.gl.glDeleteTextures(1, &name);
}
} // namespace
