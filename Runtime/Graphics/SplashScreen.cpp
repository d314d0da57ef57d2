/*
 * Plays the start-up splash: a background with timed logos, then a fade-out. General queries such
 * as IsSplashScreenFinished go through the hook table s_State, which InstallSplashScreen points at
 * the functions here. UpdateSplashScreen moves s_Splash from not started through showing logos and
 * fading out to done, by a replaceable clock, and RenderSplashFrame draws the state that leaves.
 * The engine logo must load before the logos are set up, since StartLogo refuses to work without
 * it. Once the splash is done, ReleaseSplashScreen hands the engine logo back.
 */
#include "Runtime/Graphics/SplashScreen.h"

#include "Runtime/Camera/DeviceMatrixHelpers.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Input/TimeHelper.h"
#include "Runtime/Interfaces/IVRDevice.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <algorithm>
#include <cmath>

namespace
{
SplashScreenState s_State;

// The GUI material is made once and kept: neither shown nor saved nor unloaded.
constexpr uint32_t kSplashMaterialHideFlags = 61;
constexpr double kSplashMinimumLogoSeconds = 2.0;
constexpr double kSplashFadeOutSeconds = 0.5;
// Logos fade in and out over this many seconds at each end of their time.
constexpr double kSplashLogoFadeSeconds = 0.8;

struct SplashLogo
{
    Texture* texture = nullptr;
    float aspect = 1.0f;
    ColorRGBAf tint{1, 1, 1, 1};
    Rectf uv{0, 0, 1, 1};
    bool isEngineLogo = false;
};

struct SplashData
{
    int32_t state = kSplashNotStarted;
    bool paused = false;
    double pausedAt = 0.0;
    double splashStart = 0.0;
    // Start of the current phase, which is one logo or the fade-out; UpdateSplashScreen resets it
    // at each change.
    double logoStart = 0.0;
    // Length of that phase. It stays 0 when no logo could be set up, so the first update goes
    // straight on to the fade-out.
    double logoDuration = 0.0;
    int32_t logoIndex = 0;
    double totalDuration = 0.0;
    float backgroundZoom = 0.0f;
    float logoZoom = 0.0f;
    // True when the engine logo is not among the listed logos and is to be shown beside them.
    bool showEngineLogo = false;
    // The engine logo is a sprite of the built-in resources; with none the splash draws its background only.
    SplashSpriteImage engineLogo;
    bool hasLogo = false;
    SplashLogo logo;
};

SplashData s_Splash;
// Held by instance ID: the material may go with the objects at shutdown.
PPtr<Material> s_Material;
double (*s_Clock)() = &GetElapsedRealtime;

CallbackArray<int32_t> s_StateCallbacks;
SplashSpriteAccess s_Sprites;

double SplashNow()
{
    return s_Clock();
}

const PlayerSettings* SplashSettings()
{
    return GetPlayerSettingsPtr();
}

// The sRGB curve in pieces: 0.5 becomes about 0.214. Exactly 1 is returned as it is, and values
// above 1 follow a plain 2.2 power.
float SplashSRGBToLinear(float c)
{
    if (c <= 0.04045f)
        return c / 12.92f;
    if (c < 1.0f)
        return std::pow((c + 0.055f) / 1.055f, 2.4f);
    if (c == 1.0f)
        return 1.0f;
    return std::pow(c, 2.2f);
}

bool LoadEngineLogoSprite(SplashSpriteImage& image)
{
    image = SplashSpriteImage();
    return s_Sprites.loadEngineLogo != nullptr && s_Sprites.loadEngineLogo(image) && image.sprite != nullptr;
}

ColorRGBAf LogoStyleTint()
{
    const PlayerSettings* settings = SplashSettings();
    return settings != nullptr && settings->m_SplashScreenLogoStyle == 0 ? ColorRGBAf(0, 0, 0, 1)
                                                                         : ColorRGBAf(1, 1, 1, 1);
}

void UseEngineLogo(SplashLogo& logo)
{
    logo.isEngineLogo = true;
    logo.texture = s_Splash.engineLogo.texture;
    logo.aspect = s_Splash.engineLogo.aspect;
    logo.uv = s_Splash.engineLogo.uv;
    logo.tint = LogoStyleTint();
}

// Sets up logo i of the settings; false when there is none. A logo whose sprite or texture is missing is
// timed but has no image.
bool StartLogo(int32_t index)
{
    const PlayerSettings* settings = SplashSettings();
    s_Splash.logoIndex = index;
    s_Splash.logo = SplashLogo();
    // Without the engine logo no logo is set up: only the background plays.
    if (settings == nullptr || s_Splash.engineLogo.sprite == nullptr || index < 0 ||
        size_t(index) >= settings->m_SplashScreenLogos.size())
    {
        s_Splash.hasLogo = false;
        return false;
    }
    s_Splash.hasLogo = true;
    const PlayerSettings::SplashScreenLogo& entry = settings->m_SplashScreenLogos[size_t(index)];
    SplashSpriteImage image;
    // An entry that is the engine logo itself takes the engine image and the style tint; other
    // logos keep the default white tint.
    if (s_Splash.engineLogo.sprite != nullptr &&
        entry.logo.GetInstanceID() == s_Splash.engineLogo.sprite->GetInstanceID())
        UseEngineLogo(s_Splash.logo);
    else if (s_Sprites.resolveLogo != nullptr && s_Sprites.resolveLogo(entry.logo.GetInstanceID(), image) &&
             image.texture != nullptr)
    {
        s_Splash.logo.texture = image.texture;
        s_Splash.logo.aspect = image.aspect;
        s_Splash.logo.uv = image.uv;
    }
    // A duration of 0.5 is raised to 2 seconds. BeginSplashScreen applies the same minimum when it
    // sums the total, and the two must agree.
    s_Splash.logoDuration = std::max(double(entry.duration), kSplashMinimumLogoSeconds);
    return true;
}

// The landscape texture is required: without it there is no sprite background. The portrait one is
// taken only on a screen higher than wide, so a square screen uses landscape.
Texture* BackgroundTexture(float& aspect, Rectf& uv, int32_t width, int32_t height)
{
    const PlayerSettings* settings = SplashSettings();
    if (settings == nullptr)
        return nullptr;
    Texture* landscape = object_cast<Texture>(static_cast<Object*>(settings->m_SplashScreenBackgroundLandscape));
    if (landscape == nullptr)
        return nullptr;
    Texture* portrait = object_cast<Texture>(static_cast<Object*>(settings->m_SplashScreenBackgroundPortrait));
    const bool usePortrait = portrait != nullptr && height > width;
    const PlayerSettings::UVRect& rect =
        usePortrait ? settings->m_SplashScreenBackgroundPortraitUvs : settings->m_SplashScreenBackgroundLandscapeUvs;
    aspect = usePortrait ? settings->m_SplashScreenBackgroundPortraitAspect
                         : settings->m_SplashScreenBackgroundLandscapeAspect;
    uv = Rectf(rect.x, rect.y, rect.width, rect.height);
    return usePortrait ? portrait : landscape;
}

// Creates the material on first use, and again if the held object is gone. When the shader is not
// found the result is null and the next call tries again.
Material* SplashMaterial()
{
    Material* material = s_Material;
    if (material == nullptr)
    {
        ScriptMapper* mapper = GetScriptMapperPtr();
        Shader* shader = mapper != nullptr ? mapper->FindShader("Hidden/Internal-GUITexture") : nullptr;
        if (shader != nullptr)
            material = Material::CreateMaterial(shader, kSplashMaterialHideFlags);
        s_Material = PPtr<Material>(material);
    }
    return material;
}

// A textured quad in pixels; the GUI-texture shader doubles the vertex colour, so the tint goes in halved.
void DrawTexturedQuad(GfxDevice& device, Texture* texture, const Rectf& rect, const Rectf& uv, const ColorRGBAf& tint)
{
    Material* material = SplashMaterial();
    if (material == nullptr || texture == nullptr)
        return;
    static const int32_t kMainTex = GetPropertyID("_MainTex");
    material->SetTexture(kMainTex, texture);
    // The texture has to be set before the pass is applied, or the quad would be drawn with the
    // previous one. A negative result ends the draw before ImmediateBegin.
    const int32_t channels = material->SetPass(0);
    if (channels < 0)
        return;
    device.ImmediateBegin(kDynamicVBOQuads, uint32_t(channels));
    device.ImmediateColor(tint.r * 0.5f, tint.g * 0.5f, tint.b * 0.5f, tint.a * 0.5f);
    const float x0 = rect.x, y0 = rect.y, x1 = rect.x + rect.width, y1 = rect.y + rect.height;
    const float u0 = uv.x, v0 = uv.y, u1 = uv.x + uv.width, v1 = uv.y + uv.height;
    device.ImmediateTexCoordAll(u0, v0, 0.0f);
    device.ImmediateVertex(x0, y0, 0.0f);
    device.ImmediateTexCoordAll(u0, v1, 0.0f);
    device.ImmediateVertex(x0, y1, 0.0f);
    device.ImmediateTexCoordAll(u1, v1, 0.0f);
    device.ImmediateVertex(x1, y1, 0.0f);
    device.ImmediateTexCoordAll(u1, v0, 0.0f);
    device.ImmediateVertex(x1, y0, 0.0f);
    device.ImmediateEnd();
}

// Pixel rows count up from the bottom; the layout's boxes are given from the top of the screen.
Rectf SplashFromTop(const Rectf& box, float screenHeight)
{
    return Rectf(box.x, screenHeight - box.y - box.height, box.width, box.height);
}

void DrawLogo(GfxDevice& device, const SplashLogo& logo, Rectf box, float scale, bool zooming, bool topAligned,
              double start, double end, float screenHeight)
{
    const double now = SplashNow();
    // The nearer end of the time span sets the alpha: a 2 second logo fades in for 0.8 seconds, is
    // full for 0.4 and fades out for 0.8. Outside the span it is clamped to 0 and nothing is
    // drawn.
    const float alpha = float(std::clamp(std::min(now - start, end - now) / kSplashLogoFadeSeconds, 0.0, 1.0));
    if (alpha <= 0.0f || logo.texture == nullptr)
        return;
    // The logo grows slowly and reaches its full size at the end: with logoZoom 0.6 and 2 seconds
    // left the factor is 1 / 1.06, about 0.94.
    const float zoom = zooming ? float(1.0 / ((end - now) * 0.05 * s_Splash.logoZoom + 1.0)) : 1.0f;
    const float boxWidth = box.width * scale * zoom, boxHeight = box.height * scale * zoom;
    // Fits the logo into the box without changing its aspect: full width first, then limited by
    // the height. A square logo in a 400 x 300 box is tried at 400 x 400 and ends at 300 x 300.
    float width = boxWidth, height = boxWidth / logo.aspect;
    if (height > boxHeight)
    {
        height = boxHeight;
        width = boxHeight * logo.aspect;
    }
    const float x = box.x + (box.width - width) * 0.5f;
    const float y = topAligned ? box.y : box.y + (box.height - height) * 0.5f;
    ColorRGBAf tint = splashscreen::ToActiveColorSpace(logo.tint);
    tint.a = alpha;
    DrawTexturedQuad(device, logo.texture, SplashFromTop(Rectf(x, y, width, height), screenHeight), logo.uv, tint);
}

void DrawBackground(GfxDevice& device, float width, float height)
{
    const PlayerSettings* settings = SplashSettings();
    float aspect = 1.0f;
    Rectf uv(0, 0, 1, 1);
    Texture* sprite = BackgroundTexture(aspect, uv, int32_t(width), int32_t(height));
    ColorRGBAf color(1, 1, 1, 1);
    if (sprite == nullptr && settings != nullptr)
        color = splashscreen::OverlaidBackgroundColor(settings->m_SplashScreenBackgroundColor,
                                                      settings->m_SplashScreenOverlayOpacity,
                                                      settings->m_SplashScreenLogoStyle);
    color = splashscreen::ToActiveColorSpace(color);
    if (s_Splash.state == kSplashFadingOut)
    {
        // t runs from 0 to 1 over the fade, and the smooth curve gives half the alpha at 0.25
        // seconds. The factor 2 is 1 / kSplashFadeOutSeconds, so the two must be changed together.
        const double t = std::clamp(2.0 * std::min(SplashNow() - s_Splash.logoStart, kSplashFadeOutSeconds), 0.0, 1.0);
        color.a *= float(1.0 - (3.0 * t * t - 2.0 * t * t * t));
    }
    if (sprite == nullptr)
    {
        DrawTexturedQuad(device, GetWhiteTexture(), Rectf(0, 0, width, height), Rectf(0, 0, 1, 1), color);
        return;
    }
    // Fill the screen with the sprite's aspect, the wider side cropped evenly, slowly zooming out.
    Rectf rect(0, 0, width, height);
    // Before the zoom, a square sprite on 1600 x 900 becomes 1600 x 1600 with y = -350, which cuts
    // 350 pixels at the top and at the bottom.
    if (width / height > aspect)
    {
        rect.height = width / aspect;
        rect.y = (height - rect.height) * 0.5f;
    }
    else
    {
        rect.width = height * aspect;
        rect.x = (width - rect.width) * 0.5f;
    }
    const double z = 0.05 * s_Splash.backgroundZoom, total = s_Splash.totalDuration;
    const float scale = float((z * (total - (SplashNow() - s_Splash.splashStart)) + 1.0) / (z * total + 1.0));
    const float cx = rect.x + rect.width * 0.5f, cy = rect.y + rect.height * 0.5f;
    rect =
        Rectf(cx - rect.width * scale * 0.5f, cy - rect.height * scale * 0.5f, rect.width * scale, rect.height * scale);
    DrawTexturedQuad(device, sprite, rect, uv, color);
}

void DrawLogos(GfxDevice& device, float w, float h)
{
    const float m = std::min(w, h);
    // The central area for the logo boxes: 1920 x 1080 gives x 210, y 0, width 1500 and height
    // 1080.
    const Rectf area((w - m) / 4.0f, (h - m) / 4.0f, (w + m) / 2.0f, (h + m) / 2.0f);
    const double start = s_Splash.logoStart, end = s_Splash.logoStart + s_Splash.logoDuration;
    if (s_Splash.showEngineLogo && s_Splash.hasLogo)
    {
        // The current logo gets the lower half and hangs from its top edge, leaving the upper part
        // to the engine logo.
        DrawLogo(device, s_Splash.logo, Rectf(area.x, h / 2.0f, area.width, h / 2.0f), 0.8f, true, true, start, end, h);
        SplashLogo engine;
        UseEngineLogo(engine);
        const float height = m * 0.21f;
        const float centre = area.y + 0.15f * area.height + 0.125f * area.height;
        // Timed by the whole splash and not by the current logo, so the engine logo does not fade
        // each time the others change.
        DrawLogo(device, engine, Rectf(area.x, centre - height * 0.5f, area.width, height), 1.0f, false, false,
                 s_Splash.splashStart, s_Splash.splashStart + s_Splash.totalDuration, h);
    }
    else if (s_Splash.hasLogo)
    {
        if (s_Splash.logo.isEngineLogo)
        {
            const float height = m * 0.21f;
            DrawLogo(device, s_Splash.logo, Rectf(area.x, area.y + (area.height - height) * 0.5f, area.width, height),
                     1.0f, true, false, start, end, h);
        }
        else
            DrawLogo(device, s_Splash.logo, area, 0.8f, true, false, start, end, h);
    }
}

bool QueryConfigured()
{
    const PlayerSettings* settings = SplashSettings();
    return settings != nullptr && settings->m_ShowZorvaSplashScreen;
}

// Asking has effects: once the splash has started, this moves it on and may invoke the state
// callbacks. Before the start it counts as finished only if the settings do not ask for a splash.
bool QueryFinished()
{
    if (s_Splash.state != kSplashNotStarted)
    {
        UpdateSplashScreen();
        return s_Splash.state == kSplashDone;
    }
    return !QueryConfigured();
}

void DrawWhilePlaying()
{
    if (QueryFinished())
        ReleaseSplashScreen();
    else
        RenderSplashFrame();
}
} // namespace

void SetSplashScreenState(const SplashScreenState& state)
{
    s_State = state;
}

bool IsSplashScreenConfigured()
{
    return s_State.isConfigured != nullptr && s_State.isConfigured();
}

bool IsSplashScreenClosing()
{
    return s_State.isClosing != nullptr && s_State.isClosing();
}

bool IsSplashScreenFinished()
{
    // Unlike the two queries above, this answers true without a hook, so a splash that was not
    // installed does not count as pending.
    return s_State.isFinished == nullptr || s_State.isFinished();
}

void SetSplashScreenClockPaused(bool paused)
{
    if (s_State.setClockPaused != nullptr)
        s_State.setClockPaused(paused);
}

void DrawSplashScreen()
{
    if (s_State.draw != nullptr)
        s_State.draw();
}

void InstallSplashScreen()
{
    SplashScreenState state;
    state.isConfigured = &QueryConfigured;
    state.isClosing = &IsSplashScreenFadingOrDone;
    state.isFinished = &QueryFinished;
    state.setClockPaused = &SetSplashScreenPaused;
    state.draw = &DrawWhilePlaying;
    SetSplashScreenState(state);
}

void ResetSplashScreen()
{
    // Written directly and not through SetSplashState, so no callback hears of the reset. The
    // clock, the callbacks and the sprite access are kept.
    s_Splash = SplashData();
    if (Material* material = s_Material)
        DeleteObjectAndUnregister(material);
    s_Material = PPtr<Material>();
}

CallbackArray<int32_t>& GetSplashStateCallbacks()
{
    return s_StateCallbacks;
}

void SetSplashScreenClock(double (*clock)())
{
    s_Clock = clock != nullptr ? clock : &GetElapsedRealtime;
}

void SetSplashState(int32_t state)
{
    if (s_Splash.state == state)
        return;
    // Stored before the callbacks run, so that they read the new state from GetSplashState.
    s_Splash.state = state;
    s_StateCallbacks.Invoke(state);
}

int32_t GetSplashState()
{
    return s_Splash.state;
}

double GetSplashTotalDuration()
{
    return s_Splash.totalDuration;
}

void BeginSplashScreen()
{
    SetSplashState(kSplashShowingLogos);
    const PlayerSettings* settings = SplashSettings();
    const int32_t animation = settings != nullptr ? settings->m_SplashScreenAnimation : 0;
    // Mode 2 takes both zooms from the settings, mode 1 uses fixed ones and the rest stand still.
    // Without settings the mode is 0, so the pointer is not null here.
    if (animation == 2)
    {
        s_Splash.backgroundZoom = settings->m_SplashScreenBackgroundAnimationZoom;
        s_Splash.logoZoom = settings->m_SplashScreenLogoAnimationZoom;
    }
    else if (animation == 1)
    {
        s_Splash.backgroundZoom = 0.2f;
        s_Splash.logoZoom = 0.6f;
    }
    else
        s_Splash.backgroundZoom = s_Splash.logoZoom = 0.0f;

    // The sprite is loaded first because StartLogo fails without it; in that case no durations are
    // set and only the fade-out is left.
    if (LoadEngineLogoSprite(s_Splash.engineLogo) && settings != nullptr)
    {
        SplashMaterial();
        double total = 0.0;
        bool logoListed = false;
        for (const PlayerSettings::SplashScreenLogo& entry : settings->m_SplashScreenLogos)
        {
            // Durations of 1 and 5 seconds count as 2 + 5 = 7.
            total += std::max(double(entry.duration), kSplashMinimumLogoSeconds);
            logoListed = logoListed || entry.logo.GetInstanceID() == s_Splash.engineLogo.sprite->GetInstanceID();
        }
        s_Splash.totalDuration = std::max(total, kSplashMinimumLogoSeconds);
        s_Splash.showEngineLogo = !logoListed && settings->m_ShowZorvaSplashLogo;
        if (!StartLogo(0) && s_Splash.showEngineLogo)
        {
            // No logos: the engine logo becomes the only one, shown once.
            s_Splash.hasLogo = true;
            UseEngineLogo(s_Splash.logo);
            s_Splash.logoDuration = kSplashMinimumLogoSeconds;
            s_Splash.showEngineLogo = false;
        }
    }
    // Read last, so that the time spent loading is not taken from the first logo.
    s_Splash.splashStart = s_Splash.logoStart = SplashNow();
}

void UpdateSplashScreen()
{
    if (s_Splash.paused)
        return;
    if (s_Splash.state == kSplashNotStarted)
        BeginSplashScreen();
    if (s_Splash.state == kSplashDone)
        return;
    const double now = SplashNow();
    if (now - s_Splash.logoStart < s_Splash.logoDuration)
        return;
    if (s_Splash.state == kSplashShowingLogos)
    {
        if (!StartLogo(s_Splash.logoIndex + 1))
        {
            SetSplashState(kSplashFadingOut);
            s_Splash.logoDuration = kSplashFadeOutSeconds;
        }
    }
    else if (s_Splash.state == kSplashFadingOut)
        SetSplashState(kSplashDone);
    // The next phase starts now and not where the last one was due to end, so after a long frame
    // the next logo still gets its full time.
    s_Splash.logoStart = now;
}

bool IsSplashScreenFadingOrDone()
{
    // Relies on the fading and done states being numbered above the showing state.
    return s_Splash.state > kSplashShowingLogos;
}

void SetSplashScreenPaused(bool paused)
{
    if (paused == s_Splash.paused)
        return;
    // Resuming moves logoStart by the time paused: paused at 3 and resumed at 8, a phase begun at
    // 2 is taken to begin at 7 and has still run 1 second.
    if (paused)
        s_Splash.pausedAt = SplashNow();
    else
        s_Splash.logoStart += SplashNow() - s_Splash.pausedAt;
    s_Splash.paused = paused;
}

void RenderSplashFrame()
{
    if (QueryFinished())
    {
        ReleaseSplashScreen();
        return;
    }
    // Frames of the fade-out are not cleared, so the fading background blends over what is already
    // there. The flag is read before the update below, so if that update starts the fade-out, the
    // frame is still cleared.
    const bool clear = s_Splash.state < kSplashFadingOut;
    // A headset with a splash image of its own shows that one instead.
    if (IVRDevice* vr = GetIVRDevice(); vr != nullptr && vr->HasSplashScreen())
    {
        vr->UpdateSplashScreen();
        SetSplashState(kSplashDone);
        return;
    }
    // Comes before the device checks, so that the splash moves on and can end even when nothing
    // can be drawn.
    UpdateSplashScreen();
    if (!HasGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    if (!device.IsValidState())
        return;
    // Only a frame opened here is closed at the end; inside a running frame the splash just adds
    // its drawing.
    const bool openedFrame = !device.GetFrameStats().IsInsideFrame();
    if (openedFrame)
        device.BeginFrame();
    const float width = float(std::max(1, device.GetActiveRenderSurfaceWidth()));
    const float height = float(std::max(1, device.GetActiveRenderSurfaceHeight()));
    device.SetViewport(RectInt(0, 0, int32_t(width), int32_t(height)));
    const PlayerSettings* settings = SplashSettings();
    if (clear && settings != nullptr)
        GraphicsHelper::Clear(kGfxClearAll, splashscreen::ToActiveColorSpace(settings->m_SplashScreenBackgroundColor),
                              1.0f, 0, GetGlobalPassContext());
    {
        DeviceMatrixScope matrices(device);
        LoadPixelMatrix(Rectf(0, 0, width, height), device, true);
        device.SetWorldMatrix(Matrix4x4f::identity);
        if (s_Splash.state != kSplashDone)
        {
            DrawBackground(device, width, height);
            if (s_Splash.state == kSplashShowingLogos)
                DrawLogos(device, width, height);
        }
    }
    if (openedFrame)
        device.EndFrame();
}

void ReleaseSplashScreen()
{
    // DrawWhilePlaying and RenderSplashFrame can come here repeatedly once the splash is done; the
    // null sprite makes the later calls do nothing.
    if (s_Splash.engineLogo.sprite == nullptr)
        return;
    if (s_Sprites.releaseEngineLogo != nullptr)
        s_Sprites.releaseEngineLogo();
    s_Splash.engineLogo = SplashSpriteImage();
}

void SetSplashSpriteAccess(const SplashSpriteAccess& access)
{
    s_Sprites = access;
}

namespace splashscreen
{
// Keeps the background apart from the logo: style 1 darkens bright colours and style 0 lightens
// dark ones. At full opacity the brightest or the darkest channel lands on 0.5, while colours
// already beyond that middle stay as they are. The result is opaque whatever the input's alpha.
ColorRGBAf OverlaidBackgroundColor(const ColorRGBAf& color, float opacity, int32_t logoStyle)
{
    ColorRGBAf result(color.r, color.g, color.b, 1.0f);
    if (opacity <= 0.0f)
        return result;
    if (logoStyle == 1)
    {
        const float m = std::max(std::max(color.r, color.g), color.b);
        if (m > 0.5f)
        {
            const float k = (1.0f - 0.5f / m) * opacity;
            result = ColorRGBAf(color.r * (1.0f - k), color.g * (1.0f - k), color.b * (1.0f - k), 1.0f);
        }
    }
    else if (logoStyle == 0)
    {
        const float m = std::min(std::min(color.r, color.g), color.b);
        if (m < 0.5f)
        {
            // Blends towards white: a darkest channel of 0.2 at opacity 1 gives k = 1 - 0.5 / 0.8
            // = 0.375 and 0.375 + 0.2 x 0.625 = 0.5.
            const float k = (1.0f - 0.5f / (1.0f - m)) * opacity;
            result = ColorRGBAf(k + color.r * (1.0f - k), k + color.g * (1.0f - k), k + color.b * (1.0f - k), 1.0f);
        }
    }
    return result;
}

ColorRGBAf ToActiveColorSpace(const ColorRGBAf& color)
{
    // Only colour space 1 needs the conversion; alpha is passed through in both cases.
    if (GetActiveColorSpace() != 1)
        return color;
    return ColorRGBAf(SplashSRGBToLinear(color.r), SplashSRGBToLinear(color.g), SplashSRGBToLinear(color.b), color.a);
}
} // namespace splashscreen
