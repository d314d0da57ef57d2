// The start-up splash screen on the OpenGL ES device (Mesa), timed by a test clock: its states and their
// timing, pausing, the background colour after the overlay, the fade-out, the clear in linear space and a
// logo drawn through the GUI-texture shader.

#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Graphics/SplashScreen.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderImpl/Tests/ShaderDrawGLES.h"
#include "Runtime/Shaders/ShaderImpl/Tests/ShaderTestSupport.h"
#include "Tests/Support/BuiltinTextureCleanup.h"
#include "Tests/Support/ColorSpaceScope.h"
#include "Tools/DataWriters/ShaderAssetWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{
using namespace shadertest;

double s_SplashTestNow = 0.0;
double SplashTestClock()
{
    return s_SplashTestNow;
}

std::vector<int32_t> s_SeenStates;
void RecordSplashState(int32_t state)
{
    s_SeenStates.push_back(state);
}

// The engine logo the sprite class would hand out: any object as the sprite, the normal map as its image.
Object* s_LogoSprite = nullptr;
bool LoadTestEngineLogo(SplashSpriteImage& image)
{
    image.sprite = s_LogoSprite;
    image.texture = GetNormalMapTexture();
    image.aspect = 1.0f;
    return true;
}

class SplashScreenGLESTest : public ShaderDrawGLESTest
{
protected:
    void SetUp() override
    {
        ShaderDrawGLESTest::SetUp();
        m_ColorSpace = std::make_unique<ColorSpaceScope>(0);
        m_Mapper = CreateObjectFromCode<ScriptMapper>();
        SetManagerInSlot(ManagerContext::kScriptMapper, m_Mapper);
        BuiltShader built;
        std::string error;
        ASSERT_TRUE(
            BuildShaderFromFile(std::string(ZORVA_SOURCE_DIR) + "/content/player/shaders/Internal-GUITexture.shader",
                                Es3Targets(), built, error))
            << error;
        m_Shader = LoadBuilt(built);
        m_Mapper->AddShader(*m_Shader);
        InitializeBuiltinTextures();
        s_SplashTestNow = 0.0;
        s_SeenStates.clear();
        SetSplashScreenClock(&SplashTestClock);
        GetSplashStateCallbacks().Register(&RecordSplashState);
        ResetSplashScreen();
        InstallSplashScreen();
        m_Device->SetRenderTargets(BackBufferSetup());
    }
    void TearDown() override
    {
        ResetSplashScreen();
        SetSplashScreenState(SplashScreenState());
        SetSplashSpriteAccess(SplashSpriteAccess());
        SetSplashScreenClock(nullptr);
        GetSplashStateCallbacks().Unregister(&RecordSplashState);
        DestroyBuiltinTextures();
        if (s_LogoSprite != nullptr)
            DeleteObjectAndUnregister(s_LogoSprite);
        s_LogoSprite = nullptr;
        if (m_Shader != nullptr)
            DeleteObjectAndUnregister(m_Shader);
        SetManagerInSlot(ManagerContext::kScriptMapper, nullptr);
        DeleteObjectAndUnregister(m_Mapper);
        m_ColorSpace.reset();
        ShaderDrawGLESTest::TearDown();
    }

    static PlayerSettings& Settings() { return *GetPlayerSettingsPtr(); }

    void UseEngineLogo()
    {
        s_LogoSprite = CreateObjectFromCode<Texture2D>();
        SplashSpriteAccess access;
        access.loadEngineLogo = &LoadTestEngineLogo;
        SetSplashSpriteAccess(access);
    }

    // The state the splash reports at that time.
    int32_t StateAt(double seconds)
    {
        s_SplashTestNow = seconds;
        // The first update starts the splash; later ones come with the finished query.
        if (GetSplashState() == kSplashNotStarted)
            UpdateSplashScreen();
        else
            IsSplashScreenFinished();
        return GetSplashState();
    }

    // One frame of the splash at that time over the target cleared to `under`, the pixel read back.
    Pixel FrameAt(double seconds, const ColorRGBAf& under = ColorRGBAf(0, 0, 1, 1), int32_t x = 32, int32_t y = 32)
    {
        ClearTarget(under);
        s_SplashTestNow = seconds;
        DrawSplashScreen();
        return Capture(x, y);
    }

    std::unique_ptr<ColorSpaceScope> m_ColorSpace;
    ScriptMapper* m_Mapper = nullptr;
    Shader* m_Shader = nullptr;
};

TEST_F(SplashScreenGLESTest, TheEngineLogoAloneShowsForTwoSecondsThenTheBackgroundFades)
{
    UseEngineLogo();
    EXPECT_TRUE(IsSplashScreenConfigured());
    EXPECT_EQ(kSplashShowingLogos, StateAt(0.0));
    EXPECT_EQ(2.0, GetSplashTotalDuration());
    EXPECT_EQ(kSplashShowingLogos, StateAt(1.99));
    EXPECT_FALSE(IsSplashScreenClosing());
    EXPECT_EQ(kSplashFadingOut, StateAt(2.0));
    EXPECT_TRUE(IsSplashScreenClosing());
    EXPECT_EQ(kSplashFadingOut, StateAt(2.49));
    EXPECT_FALSE(IsSplashScreenFinished());
    EXPECT_EQ(kSplashDone, StateAt(2.5));
    EXPECT_TRUE(IsSplashScreenFinished());
    EXPECT_EQ((std::vector<int32_t>{1, 2, 3}), s_SeenStates);
}

TEST_F(SplashScreenGLESTest, ALogoIsShownForAtLeastTwoSecondsAndPausesDoNotShortenIt)
{
    UseEngineLogo();
    Settings().m_SplashScreenLogos.resize_initialized(1);
    Settings().m_SplashScreenLogos[0].duration = 1.0f;
    EXPECT_EQ(kSplashShowingLogos, StateAt(0.0));
    EXPECT_EQ(2.0, GetSplashTotalDuration());
    EXPECT_EQ(kSplashShowingLogos, StateAt(1.5));
    EXPECT_EQ(kSplashFadingOut, StateAt(2.0));

    // Again with ten seconds of pause in the middle of the logo.
    ResetSplashScreen();
    EXPECT_EQ(kSplashShowingLogos, StateAt(100.0));
    s_SplashTestNow = 101.0;
    SetSplashScreenClockPaused(true);
    EXPECT_EQ(kSplashShowingLogos, StateAt(105.0));
    s_SplashTestNow = 111.0;
    SetSplashScreenClockPaused(false);
    EXPECT_EQ(kSplashShowingLogos, StateAt(111.9));
    EXPECT_EQ(kSplashFadingOut, StateAt(112.0));
}

TEST_F(SplashScreenGLESTest, SwitchedOffItIsFinishedBeforeAnythingIsDrawn)
{
    Settings().m_ShowZorvaSplashScreen = false;
    EXPECT_FALSE(IsSplashScreenConfigured());
    EXPECT_TRUE(IsSplashScreenFinished());
    EXPECT_EQ((Pixel{0, 0, 255, 255}), FrameAt(0.0));
    EXPECT_EQ(kSplashNotStarted, GetSplashState());
    EXPECT_TRUE(s_SeenStates.empty());
}

TEST_F(SplashScreenGLESTest, TheBackgroundIsDrawnInTheOverlaidColourAndFadesWithoutClearing)
{
    // The sample's colour: every pixel of the frame.
    ClearTarget(ColorRGBAf(0, 0, 1, 1));
    DrawSplashScreen();
    std::vector<uint8_t> frame(64 * 64 * 4);
    ASSERT_TRUE(m_Device->CaptureScreenshot(RectInt(0, 0, 64, 64), frame.data()));
    for (size_t at = 0; at < frame.size(); at += 4)
        ASSERT_EQ((Pixel{35, 31, 32, 255}), (Pixel{frame[at], frame[at + 1], frame[at + 2], frame[at + 3]})) << at / 4;

    // Light logos darken a light background to half.
    ResetSplashScreen();
    Settings().m_SplashScreenBackgroundColor = ColorRGBAf(0.9f, 0.9f, 0.9f, 1.0f);
    const Pixel light = FrameAt(0.0);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(128, light[i], 1) << i;
    const ColorRGBAf dark = splashscreen::OverlaidBackgroundColor(ColorRGBAf(0.2f, 0.2f, 0.2f, 1), 1.0f, 0);
    EXPECT_NEAR(0.5f, dark.r, 1e-5f);

    // A quarter second into the fade, without a clear: half the background over red.
    Settings().m_SplashScreenBackgroundColor = ColorRGBAf(0.0f, 0.0f, 1.0f, 1.0f);
    Settings().m_SplashScreenOverlayOpacity = 0.0f;
    ResetSplashScreen();
    EXPECT_EQ(kSplashFadingOut, StateAt(0.0));
    const Pixel faded = FrameAt(0.25, ColorRGBAf(1, 0, 0, 1));
    EXPECT_NEAR(128, faded[0], 2);
    EXPECT_NEAR(0, faded[1], 1);
    EXPECT_NEAR(128, faded[2], 2);
    EXPECT_EQ((Pixel{255, 0, 0, 255}), FrameAt(0.5, ColorRGBAf(1, 0, 0, 1)));
    EXPECT_EQ(kSplashDone, GetSplashState());
}

TEST_F(SplashScreenGLESTest, InLinearSpaceTheClearColourIsLinearised)
{
    m_ColorSpace.reset();
    m_ColorSpace = std::make_unique<ColorSpaceScope>(1);
    Settings().m_SplashScreenBackgroundColor = ColorRGBAf(0.5f, 0.25f, 1.0f, 1.0f);
    // Without the GUI shader only the clear reaches the target.
    SetManagerInSlot(ManagerContext::kScriptMapper, nullptr);
    const Pixel cleared = FrameAt(0.0);
    EXPECT_NEAR(std::lround(std::pow((0.5 + 0.055) / 1.055, 2.4) * 255.0), cleared[0], 1);
    EXPECT_NEAR(std::lround(std::pow((0.25 + 0.055) / 1.055, 2.4) * 255.0), cleared[1], 1);
    EXPECT_EQ(255, cleared[2]);
}

TEST_F(SplashScreenGLESTest, TheEngineLogoIsDrawnInTheMiddleOverTheBackground)
{
    UseEngineLogo();
    Settings().m_SplashScreenBackgroundColor = ColorRGBAf(0.0f, 0.0f, 0.0f, 1.0f);
    EXPECT_EQ(kSplashShowingLogos, StateAt(0.0));
    // Halfway: fully faded in; the normal map's colour in the middle, the background at the edge.
    const Pixel middle = FrameAt(1.0);
    EXPECT_NEAR(127, middle[0], 2);
    EXPECT_NEAR(127, middle[1], 2);
    EXPECT_NEAR(255, middle[2], 2);
    EXPECT_EQ((Pixel{0, 0, 0, 255}), Capture(32, 2));
    EXPECT_EQ((Pixel{0, 0, 0, 255}), Capture(2, 32));
    // At the very start it has not faded in yet.
    ResetSplashScreen();
    EXPECT_EQ((Pixel{0, 0, 0, 255}), FrameAt(0.0));
}
} // namespace
