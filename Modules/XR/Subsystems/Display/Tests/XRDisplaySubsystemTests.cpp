// The display subsystem on Mesa: texture requests that become render textures at the next frame start, the
// provider's calls at their moments of the frame, its failures and the pause.

#include "Modules/XR/Subsystems/Display/Tests/XRDisplayTestSupport.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/opengles/ExtensionsGLES.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "ScriptAPI/XR/PluginSubsystems.h"
#include "ScriptAPI/XR/Subsystems.h"
#include "Tests/Support/CoreModuleScriptScope.h"
#include "Tests/Support/LogCapture.h"
#include "artifacts/iOS/codegenerator/XRScriptingClasses.h"

#include <GLES3/gl32.h>

#include <memory>

namespace
{
using namespace xrdisplaytest;

// The native pointers stay null, which asks the engine to create the textures itself, and the
// array length stays 0 for a plain 2D texture.
XRTextureRequest ColorRequest(int32_t colorFormat = kXRColorRGBA32, uint32_t size = 32)
{
    XRTextureRequest request = {};
    request.colorFormat = colorFormat;
    request.depthFormat = kXRDepth24Stencil;
    request.width = size;
    request.height = size;
    return request;
}

class XRDisplaySubsystemTest : public XRDisplayGLESTest
{
protected:
    // Gives the GL name behind an engine texture ID, or 0 if the device does not know the ID.
    // Sharing is checked by this name, since two render textures can have different IDs and still
    // use one GL texture.
    uint32_t GLName(TextureID id)
    {
        const GLESTexture* texture = m_Device->GetTextures().Get(id);
        return texture != nullptr ? texture->texture : 0;
    }
    // A refused request is recorded as a test failure and yields id 0, which is never a valid
    // texture id.
    uint32_t Create(XRDisplaySubsystem& display, const XRTextureRequest& request)
    {
        uint32_t id = 0;
        EXPECT_EQ(kXRSuccess, GetXRDisplayInterface().CreateDisplayTexture(display.GetHandle(), &request, &id));
        return id;
    }
    // Hands back the status unchecked, because the tests also use it to show that a texture does
    // not exist.
    int32_t Request(XRDisplaySubsystem& display, uint32_t id, XRTextureRequest& out)
    {
        return GetXRDisplayInterface().GetDisplayTextureRequest(display.GetHandle(), id, &out);
    }
};

TEST_F(XRDisplaySubsystemTest, TexturesOfOneFrameGetConsecutiveIdsAndExistFromTheNextFrameStartWithTheirPointers)
{
    XRDisplaySubsystem* display = Display();
    ASSERT_NE(nullptr, display);
    // Opened before the first request, because the request itself already logs a line that is
    // looked for below.
    LogCapture log;
    const uint32_t first = Create(*display, ColorRequest());
    const uint32_t second = Create(*display, ColorRequest(kXRColorBGRA32));
    EXPECT_NE(0u, first);
    EXPECT_EQ(first + 1, second);
    XRTextureRequest seen = {};
    // An id is handed out at once, but the texture behind it is made only at the next frame start;
    // until then the query fails.
    EXPECT_EQ(kXRFailure, Request(*display, first, seen));
    EXPECT_EQ(kXRFailure, Request(*display, second, seen));

    Frame();
    for (uint32_t id : {first, second})
    {
        ASSERT_EQ(kXRSuccess, Request(*display, id, seen)) << id;
        RenderTexture* texture = display->GetTextureManager().FindTexture(id);
        ASSERT_NE(nullptr, texture);
        EXPECT_TRUE(texture->IsCreated());
        EXPECT_EQ(texture->GetNativeTexturePtr(), seen.colorNative) << "the engine's colour texture";
        EXPECT_NE(nullptr, seen.depthNative) << "the engine's depth texture";
        EXPECT_NE(seen.colorNative, seen.depthNative);
        EXPECT_EQ("XR Texture [" + std::to_string(id) + "]", std::string(texture->GetName()));
        EXPECT_EQ(1, texture->GetVRUsage());
        EXPECT_TRUE(texture->GetEyeTexture());
        EXPECT_EQ(61u, texture->GetHideFlags());
    }
    // The provider's colour formats are translated to the engine's: the RGBA request gives 8 and
    // the BGRA one 59.
    EXPECT_EQ(8u, display->GetTextureManager().FindTexture(first)->GetColorFormat());
    EXPECT_EQ(59u, display->GetTextureManager().FindTexture(second)->GetColorFormat());
    const std::string console = log.Console();
    EXPECT_NE(std::string::npos, console.find("RequestCreateTexture\n"));
    EXPECT_NE(std::string::npos, console.find("RenderTexture->Create\n"));
    EXPECT_NE(std::string::npos,
              console.find("SetupRenderTextureFromXRRequest (id: " + std::to_string(first) + " col: "));

    // Destroyed at the next frame start; id 0 is refused.
    EXPECT_EQ(kXRFailure, GetXRDisplayInterface().DestroyDisplayTexture(display->GetHandle(), 0));
    EXPECT_EQ(kXRSuccess, GetXRDisplayInterface().DestroyDisplayTexture(display->GetHandle(), first));
    // The destruction is only queued, so the texture can still be queried until the next frame
    // starts.
    EXPECT_EQ(kXRSuccess, Request(*display, first, seen));
    Frame();
    EXPECT_EQ(kXRFailure, Request(*display, first, seen));
    EXPECT_EQ(kXRSuccess, Request(*display, second, seen));
    // A frame with nothing to do gives the shim's eye-surface entries back.
    Frame();
    EXPECT_FALSE(display->GetTextureManager().IsAttached());
}

TEST_F(XRDisplaySubsystemTest, AColourReferenceSharesTheSurfaceOfAnEarlierBatchAndOnlyTheDescriptorOfItsOwn)
{
    XRDisplaySubsystem* display = Display();
    ASSERT_NE(nullptr, display);
    // This texture gets a frame of its own, so that it already exists when the next batch refers
    // to it.
    const uint32_t earlier = Create(*display, ColorRequest(kXRColorRGBA32, 48));
    Frame();
    XRTextureRequest shareEarlier = ColorRequest(kXRColorReference, 16);
    // The request's own size of 16 has no effect; width and format come from the texture named by
    // colorTextureId.
    shareEarlier.colorTextureId = earlier;
    const uint32_t sharing = Create(*display, shareEarlier);
    const uint32_t sameBatch = Create(*display, ColorRequest(kXRColorBGRA32, 40));
    XRTextureRequest shareSame = ColorRequest(kXRColorReference, 16);
    shareSame.colorTextureId = sameBatch;
    // Its source is queued in the same batch and has no surface yet to share, so only the
    // descriptor can be taken over.
    const uint32_t copying = Create(*display, shareSame);
    XRTextureRequest array = ColorRequest();
    // An array length of 2 turns the request into a 2D array of two slices, with a VR usage of 2
    // where the plain textures have 1.
    array.arrayLength = 2;
    const uint32_t arrayId = Create(*display, array);
    Frame();
    XRTextureManager& textures = display->GetTextureManager();
    RenderTexture* source = textures.FindTexture(earlier);
    RenderTexture* shared = textures.FindTexture(sharing);
    ASSERT_TRUE(source != nullptr && shared != nullptr);
    // Equal GL names prove that there is one surface; comparing the render textures would not,
    // since they are separate objects.
    EXPECT_EQ(GLName(source->GetColorSurface()->textureID), GLName(shared->GetColorSurface()->textureID));
    EXPECT_EQ(48, shared->GetWidth()) << "the referenced texture's descriptor";

    RenderTexture* own = textures.FindTexture(sameBatch);
    RenderTexture* copied = textures.FindTexture(copying);
    ASSERT_TRUE(own != nullptr && copied != nullptr);
    EXPECT_EQ(40, copied->GetWidth());
    EXPECT_EQ(59u, copied->GetColorFormat());
    // The copy took over width 40 and format 59, yet drawing into one of the two does not reach
    // the other.
    EXPECT_NE(GLName(own->GetColorSurface()->textureID), GLName(copied->GetColorSurface()->textureID));

    RenderTexture* layered = textures.FindTexture(arrayId);
    ASSERT_NE(nullptr, layered);
    EXPECT_EQ(int32_t(kTexDim2DArray), layered->GetDimension());
    EXPECT_EQ(2, layered->GetVolumeDepth());
    EXPECT_EQ(2, layered->GetVRUsage());
}

TEST_F(XRDisplaySubsystemTest, AProviderColourTextureBecomesTheSurfaceAndItsDepthTextureIsIgnoredOnOpenGLES)
{
    XRDisplaySubsystem* display = Display();
    ASSERT_NE(nullptr, display);
    ApiGLES& api = m_Device->GetApi();
    GLuint names[2] = {0, 0};
    // The first name is the colour texture. The second serves only as a depth pointer that must be
    // ignored, so it does not matter that it gets colour storage.
    api.gl.glGenTextures(2, names);
    for (GLuint name : names)
    {
        api.gl.glBindTexture(GL_TEXTURE_2D, name);
        api.gl.glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, 32, 32);
    }
    XRTextureRequest request = ColorRequest();
    // On OpenGL ES a native texture pointer carries the GL name as an integer and is not an
    // address to follow.
    request.colorNative = reinterpret_cast<void*>(uintptr_t(names[0]));
    request.depthNative = reinterpret_cast<void*>(uintptr_t(names[1]));
    const uint32_t id = Create(*display, request);
    LogCapture log;
    Frame();
    const XRTextureEntry* entry = display->GetTextureManager().FindEntry(id);
    ASSERT_TRUE(entry != nullptr && entry->texture != nullptr && entry->texture->IsCreated());
    // The entry notes for each surface whether the provider owns it. Here that holds for the
    // colour alone, and the depth surface is one the engine made.
    EXPECT_TRUE(entry->colorFromProvider);
    EXPECT_FALSE(entry->depthFromProvider);
    EXPECT_EQ(names[0], GLName(entry->texture->GetColorSurface()->textureID));
    EXPECT_NE(names[1], GLName(entry->texture->GetDepthSurface()->textureID));
    EXPECT_TRUE(XRTextureManager::PendingNativeTextures().empty());
    EXPECT_NE(std::string::npos, log.Console().find("IVRDeviceCallback_CreateEyeTextureResources 0x"));
    // Drawing into it fills the provider's texture.
    ASSERT_TRUE(RenderTexture::SetActive(entry->texture));
    m_Device->Clear(kGfxClearColor | kGfxClearDepth, ColorRGBAf(0, 1, 0, 1), 1.0f, 0);
    EXPECT_EQ((cameraglestest::Pixel{0, 255, 0, 255}), Read(5, 5));
    // The texture is unbound as the render target before it is destroyed.
    RenderTexture::SetActive(nullptr);
    // Destroying the texture leaves the provider's GL texture to the provider.
    EXPECT_EQ(kXRSuccess, GetXRDisplayInterface().DestroyDisplayTexture(display->GetHandle(), id));
    Frame();
    // glIsTexture is true for a name that has been bound and not yet deleted, so it tells whether
    // the engine deleted the provider's texture with its own.
    const auto isTexture = reinterpret_cast<GLboolean (*)(GLuint)>(GetGLProcAddress("glIsTexture"));
    ASSERT_NE(nullptr, isTexture);
    EXPECT_EQ(GL_TRUE, isTexture(names[0]));
    api.gl.glDeleteTextures(2, names);
}

TEST_F(XRDisplaySubsystemTest, AFullRingRefusesTheRequestWithoutAnIdAndLosesNothingQueued)
{
    XRDisplaySubsystem* display = Display();
    ASSERT_NE(nullptr, display);
    const XRTextureRequest request = ColorRequest(kXRColorRGBA32, 8);
    std::vector<uint32_t> ids;
    LogCapture log;
    // Forty requests without a frame in between are more than the ring holds. The loop ends at the
    // first refusal, and ids keeps only the accepted ones.
    for (int i = 0; i < 40; ++i)
    {
        // A recognisable value, to show that a refusal leaves the output untouched.
        uint32_t id = 12345;
        const int32_t answer = GetXRDisplayInterface().CreateDisplayTexture(display->GetHandle(), &request, &id);
        if (answer != kXRSuccess)
        {
            EXPECT_EQ(kXRFailure, answer);
            EXPECT_EQ(12345u, id) << "no id for a refused request";
            break;
        }
        ids.push_back(id);
    }
    // The bounds are loose because the exact capacity depends on the size of a queued entry; fewer
    // than 40 shows that a refusal did happen.
    EXPECT_GE(ids.size(), 15u);
    EXPECT_LT(ids.size(), 40u);
    // One frame start works off the whole queue, so each accepted id must have its texture after
    // it.
    Frame();
    for (uint32_t id : ids)
        EXPECT_NE(nullptr, display->GetTextureManager().FindTexture(id)) << id;
    int destroyed = 0;
    for (uint32_t id : ids)
    {
        // Destroy requests pile up in a ring of their own, which is not emptied before the next
        // frame and so fills up as well.
        if (GetXRDisplayInterface().DestroyDisplayTexture(display->GetHandle(), id) != kXRSuccess)
            break;
        ++destroyed;
    }
    EXPECT_GE(destroyed, 14);
    EXPECT_LT(size_t(destroyed), ids.size()) << "the destroy ring is the smaller";
    Frame();
    // Textures whose destroy request was refused stay alive: with 20 created and 15 accepted for
    // destruction, 5 would remain.
    EXPECT_EQ(ids.size() - size_t(destroyed), display->GetTextureManager().GetTextureCount());
}

TEST_F(XRDisplaySubsystemTest, OnlyADescribeFunctionKeepsTheDefaultStartSubmitAndStop)
{
    // The provider registers nothing but its describe function, so start, submit and stop have to
    // be served by the defaults.
    m_Script.registerAll = false;
    XRDisplaySubsystem* display = Display();
    ASSERT_NE(nullptr, display);
    for (int frame = 0; frame < 3; ++frame)
        Frame();
    EXPECT_TRUE(display->IsRunning());
    // The default submit must answer success, since a failure would stop the display.
    EXPECT_EQ(kXRSuccess, display->GetMainResult().status);
    // The first populate runs at the start, one more after each frame.
    EXPECT_EQ(4, m_Script.Count("GfxDescribeNextFrame"));
    EXPECT_EQ(0, m_Script.Count("GfxSubmitFrame"));
    display->Stop();
    EXPECT_FALSE(display->IsRunning());
}

TEST_F(XRDisplaySubsystemTest, TheCallsComeAtTheirMomentsAndADescribeFailureStopsAtTheNextFrameStart)
{
    XRDisplaySubsystem* display = Display();
    ASSERT_NE(nullptr, display);
    // Starting the display makes the first describe call as well, so the first frame already has a
    // description to work with.
    EXPECT_EQ((std::vector<std::string>{"GfxStart", "GfxDescribeNextFrame"}), m_Script.calls);
    // Cleared before each frame, so that every comparison covers the calls of that frame alone.
    m_Script.calls.clear();
    Frame();
    // Within a frame the main thread's refresh comes first, then the submit of the current frame,
    // and the description of the next one last.
    EXPECT_EQ((std::vector<std::string>{"OnFrameDescription", "GfxSubmitFrame", "GfxDescribeNextFrame"}),
              m_Script.calls);
    m_Script.calls.clear();
    // Answers the describe call at the end of the coming frame. That frame has already been
    // submitted by then, so the display keeps running until the next frame starts.
    m_Script.describeAnswers = {kXRFailure};
    Frame();
    EXPECT_TRUE(display->IsRunning()) << "the failure reaches the main thread at the next frame start";
    m_Script.calls.clear();
    Frame();
    EXPECT_FALSE(display->IsRunning());
    EXPECT_EQ((std::vector<std::string>{"GfxStop"}), m_Script.calls) << "no submit or populate after the failure";
}

TEST_F(XRDisplaySubsystemTest, WithoutSinglePassTheDescribeCallNeverSeesTheSinglePassHint)
{
    for (bool unsupported : {false, true})
    {
        // A new script drops the hints recorded in the round before, so the checks below count
        // this round's calls only.
        m_Script = ScriptedDisplay();
        m_Script.capabilities.singlePassUnsupported = unsupported ? 1 : 0;
        XRDisplaySubsystem* display = Display();
        ASSERT_NE(nullptr, display);
        for (int frame = 0; frame < 3; ++frame)
        {
            Frame();
            // The hint is set again after every frame and is seen by the describe call of the
            // frame after it.
            display->GetMainHints().singlePassHint = 1;
        }
        // One describe call at the start and one for each of the three frames. The last came after
        // the hint had been set twice, so a 0 there means it was withheld.
        ASSERT_GE(m_Script.hintsSeen.size(), 4u);
        EXPECT_EQ(unsupported ? 0 : 1, m_Script.hintsSeen.back()) << unsupported;
        Manager().DestroySubsystem(display);
    }
}

TEST_F(XRDisplaySubsystemTest, AFocusChangeIsAnnouncedOnceAndARefreshFailureAnnouncesNothing)
{
    XRDisplaySubsystem* display = Display();
    ASSERT_NE(nullptr, display);
    // A lambda without captures cannot reach local variables, so the record is static and has to
    // be emptied at the start.
    static std::vector<bool> s_Changes;
    s_Changes.clear();
    auto record = [](bool unfocused) { s_Changes.push_back(unfocused); };
    XRModuleCallbacks::Get().displayFocusChanged.Register(record);
    struct Step
    {
        uint8_t unfocused;
        int32_t answer;
        std::vector<bool> changes;
    };
    // The second step repeats the state and adds nothing. In the third the display regains focus
    // but the refresh fails, so its status is ignored; the fourth reports the same status with
    // success, and only then is the change announced.
    const Step steps[] = {
        {1, kXRSuccess, {true}}, {1, kXRSuccess, {true}}, {0, kXRFailure, {true}}, {0, kXRSuccess, {true, false}}};
    for (const Step& step : steps)
    {
        m_Script.nextStatus.displayUnfocused = step.unfocused;
        m_Script.refreshAnswer = step.answer;
        Frame();
        EXPECT_EQ(step.changes, s_Changes);
    }
    // The callback list outlives the test, so the handler is taken out with the same lambda it was
    // registered with.
    XRModuleCallbacks::Get().displayFocusChanged.Unregister(record);
}

// A change seen before the scripting runtime is up reaches no script and leaves nothing behind that keeps later
// changes from reaching the script class's handlers.
TEST_F(XRDisplaySubsystemTest, AScriptHearsTheFocusOnceTheScriptingRuntimeIsUp)
{
    // An earlier test may have built the scripting classes; they are torn down so that the first
    // focus change meets a runtime that is not up.
    if (XRScriptingClasses::IsBuilt())
        XRScriptingClasses::Cleanup();
    XRDisplaySubsystem* display = Display();
    ASSERT_NE(nullptr, display);
    m_Script.nextStatus.displayUnfocused = 1;
    // The display becomes unfocused here, with no script to hear it. The first step below can
    // count as a change only because this state was still recorded.
    Frame();
    auto scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>(
        "XR Display Focus Tests", std::vector<const char*>{XRScriptingClasses::kAssembly});
    ASSERT_TRUE(IsXRScriptingAvailable());
    using ScriptDisplay = ZorvaEngine::Experimental::XR::XRDisplaySubsystem;
    static std::vector<bool> s_Heard;
    s_Heard.clear();
    ScriptDisplay::add_displayFocusChanged(
        ScriptDisplay::Handler::FromLambda<ScriptDisplay::Handler>([](bool focus) { s_Heard.push_back(focus); }));
    struct Step
    {
        uint8_t unfocused;
        std::vector<bool> heard;
    };
    // Scripts hear whether the display has focus, the opposite of the provider's flag. From the
    // unfocused state, 0 announces true, a second 0 adds nothing, 1 announces false and the last 0
    // announces true again.
    const Step steps[] = {{0, {true}}, {0, {true}}, {1, {true, false}}, {0, {true, false, true}}};
    for (const Step& step : steps)
    {
        m_Script.nextStatus.displayUnfocused = step.unfocused;
        Frame();
        EXPECT_EQ(step.heard, s_Heard) << int(step.unfocused);
    }
    // The event is static, so the handler is dropped here rather than left for later tests.
    ScriptDisplay::displayFocusChanged = nullptr;
    // The order matters: the native display goes first, then the managed instances and
    // descriptors, then the scripting scope they live in, and the class table last.
    Manager().DestroySubsystem(display);
    ZorvaEngine::Experimental::Internal_SubsystemInstances::Internal_ClearManagedInstances();
    ZorvaEngine::Experimental::Internal_SubsystemDescriptors::Internal_ClearManagedDescriptors();
    scripts.reset();
    XRScriptingClasses::Cleanup();
}

TEST_F(XRDisplaySubsystemTest, PausingStopsTheSubsystemAndResumingStartsIt)
{
    // The display is created but not started, so the first pause has nothing to stop.
    XRDisplaySubsystem* display = Display(false);
    ASSERT_NE(nullptr, display);
    XRModuleCallbacks::Get().pauseChanged.Invoke(true);
    EXPECT_FALSE(display->IsRunning());
    XRModuleCallbacks::Get().pauseChanged.Invoke(false);
    EXPECT_TRUE(display->IsRunning()) << "resuming starts it whether or not it ran before";
    XRModuleCallbacks::Get().pauseChanged.Invoke(true);
    EXPECT_FALSE(display->IsRunning());
    // Of the three pause changes, only the resume starts the provider and only the last pause
    // stops it; the first pause must not call GfxStop on a display that never ran.
    EXPECT_EQ(1, m_Script.Count("GfxStart"));
    EXPECT_EQ(1, m_Script.Count("GfxStop"));
}
} // namespace
