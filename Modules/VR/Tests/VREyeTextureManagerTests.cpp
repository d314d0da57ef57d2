// The eye-texture manager on Mesa's OpenGL ES device: which layout it renders with, whether the cameras draw
// straight into the device's textures or into the engine's own set, the sizes, names and depth of what it
// creates, the set each frame selects, and the descriptors it hands out.

#include "Modules/VR/Tests/VRBlitShaderScope.h"
#include "Modules/VR/VREyeTextureManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Graphics/GraphicsHelper.h"
#include "Runtime/Graphics/Mesh/DynamicVBO.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Graphics/Tests/RenderTextureTestSupport.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// The parameters do not follow the field order: flags comes before depthCode here, but after it in
// the struct, so that tests can leave out the depth code more often than the flags. The fifth
// field is 0 in every description made here.
VREyeTextureDesc Desc(uint32_t layouts, uint32_t width, uint32_t height, uint32_t sets, uint32_t flags = 0,
                      uint32_t depthCode = 0)
{
    return VREyeTextureDesc{layouts, width, height, sets, 0, depthCode, flags};
}

class VREyeTextureManagerTest : public RenderTextureGLESTest
{
protected:
    // The manager goes first, so that the textures it still owns are released before the base
    // fixture takes down what it set up.
    void TearDown() override
    {
        m_Manager.reset();
        RenderTextureGLESTest::TearDown();
    }
    // Replaces the fixture's manager, so a reference from an earlier call dangles after the next
    // one; the loops below fetch a new one on each pass. The manager is returned configured but
    // without textures: a test still has to call CreateEyeTextures, and SetActiveFrame before it
    // asks for a current eye.
    VREyeTextureManager& Make(int32_t requested, const VREyeTextureDesc& desc, int32_t antiAliasing = 1)
    {
        // The new manager is constructed before the assignment destroys the old one, so for a
        // moment both exist.
        m_Manager = std::make_unique<VREyeTextureManager>();
        m_Manager->Configure(requested, false, antiAliasing);
        m_Manager->SetDeviceDescription(desc);
        return *m_Manager;
    }
    std::unique_ptr<VREyeTextureManager> m_Manager;
};

// Each row is run through a whole life of a manager: configure, create, select a frame, destroy.
// The expected current layout and the null or non-null textures are derived from the row's columns
// instead of being listed.
TEST_F(VREyeTextureManagerTest, TheEffectiveLayoutAndWhereTheCamerasRender)
{
    struct Case
    {
        int32_t requested;
        // A mask of layout bits, while the requested and effective layouts are single values: 5 is
        // 1 and 4 together.
        uint32_t supported;
        uint32_t flags;
        float scale;
        int32_t effective;
        // True where the cameras draw into the engine's textures. It can be true with a device
        // layout of 0, when there is nothing to copy into.
        bool engineSet;
        int32_t deviceLayout;
        int32_t engineLayout;
    };
    const Case cases[] = {
        // No layout stated: device sets of the frame buffer without textures, and success; the cameras still
        // render into the engine's set.
        {1, 0, 0, 1.0f, 0, true, 0, 1},
        {0, 0, 0, 1.0f, 0, false, 0, 0},
        // The requested layout is accepted: the cameras render into the device's textures.
        {1, 1, 0, 1.0f, 1, false, 1, 0},
        // Double wide on a device that takes separate and array textures: separate device textures, filled
        // from a double-wide engine set.
        {2, 5, 0, 1.0f, 1, true, 1, 2},
        // A device that is never rendered into directly.
        {1, 1, kVREyeNeverDirect, 1.0f, 1, true, 1, 1},
        // Fixed-size device textures refuse a scaled image.
        {1, 1, kVREyeDeviceFixedSize, 1.5f, 1, true, 1, 1},
        {1, 1, kVREyeDeviceFixedSize, 1.0f, 1, false, 1, 0},
        // Neither requested nor separate: what the device offers.
        {1, 4, 0, 1.0f, 4, true, 4, 1},
    };
    for (const Case& c : cases)
    {
        const std::string label = std::to_string(c.requested) + " on " + std::to_string(c.supported) + " flags " +
                                  std::to_string(c.flags) + " scale " + std::to_string(c.scale);
        VREyeTextureManager& manager = Make(c.requested, Desc(c.supported, 16, 8, 1, c.flags));
        EXPECT_EQ(c.effective, manager.GetEffectiveLayout()) << label;
        // Success is expected even where the device states no layout and no texture at all is
        // made.
        EXPECT_TRUE(manager.CreateEyeTextures(false, false, c.scale)) << label;
        EXPECT_EQ(c.engineSet, manager.UsesEngineSet()) << label;
        // Fatal, because the next line indexes set 0.
        ASSERT_EQ(1u, manager.GetDeviceSetCount()) << label;
        EXPECT_EQ(c.deviceLayout, manager.GetDeviceSet(0).layout) << label;
        EXPECT_EQ(c.engineLayout, manager.GetEngineSet().layout) << label;
        // Creation alone makes no set current; without this call the eye texture would be null in
        // every row.
        manager.SetActiveFrame(0);
        // The cameras see the engine's layout when that set is in use and the device's otherwise.
        // Double wide on a mask of 5 gives 2, the accepted separate layout gives 1, and nothing
        // requested on a device without layouts gives 0, which must go with a null eye texture.
        const int32_t current = c.engineSet ? c.engineLayout : c.deviceLayout;
        EXPECT_EQ(current, manager.GetCurrentLayout()) << label;
        EXPECT_EQ(current != 0, manager.GetEyeTexture(0) != nullptr) << label;
        // A separate device texture is handed out only as the destination of a copy. It is null
        // when the cameras already draw into the device's textures, and also when the engine's set
        // is used but the device has no textures.
        EXPECT_EQ(c.engineSet && c.deviceLayout != 0, manager.GetDeviceEyeTexture(0) != nullptr) << label;
        // The result tells whether there was anything to destroy, so it is false just for the row
        // where both layouts are 0.
        EXPECT_EQ(c.deviceLayout != 0 || c.engineLayout != 0, manager.DestroyEyeTextures()) << label;
        // Destruction must also drop the selected set, or the frame chosen above would still lead
        // to a released texture.
        EXPECT_EQ(nullptr, manager.GetEyeTexture(0)) << label;
    }
}

TEST_F(VREyeTextureManagerTest, TexturesAreNamedAndSizedByTheirSetAndLayout)
{
    // Double wide is requested but the mask 5 lacks it, so the device gets two separate sets and
    // the engine one double-wide set. The fixed-size flag keeps the scale of 1.5 away from the
    // device's textures.
    VREyeTextureManager& manager = Make(2, Desc(5, 20, 10, 2, kVREyeDeviceFixedSize));
    ASSERT_TRUE(manager.CreateEyeTextures(false, false, 1.5f));
    // Device textures keep the eye size; the engine's set is 1.5 times larger.
    for (size_t set = 0; set < 2; ++set)
    {
        const EyeTextureSet& device = manager.GetDeviceSet(set);
        ASSERT_NE(nullptr, device.texture[0]);
        ASSERT_NE(nullptr, device.texture[1]);
        // The number at the end of the name is the index of the set, not of the eye.
        EXPECT_EQ("RTDeviceEyeTextureLeft" + std::to_string(set), std::string(device.texture[0]->GetName()));
        EXPECT_EQ("RTDeviceEyeTextureRight" + std::to_string(set), std::string(device.texture[1]->GetName()));
        EXPECT_EQ(20, device.texture[0]->GetWidth());
        EXPECT_EQ(10, device.texture[0]->GetHeight());
        EXPECT_EQ(1, device.texture[0]->GetVRUsage());
        EXPECT_TRUE(device.texture[0]->GetEyeTexture());
        // Filled by a copy and not submitting depth: no depth buffer.
        EXPECT_EQ(kDepthFormatNone, device.texture[0]->GetDepthFormat());
        EXPECT_TRUE(device.texture[0]->IsCreated());
    }
    const EyeTextureSet& engine = manager.GetEngineSet();
    ASSERT_NE(nullptr, engine.texture[0]);
    // One double-wide texture holds both eyes, so the second slot stays empty.
    EXPECT_EQ(nullptr, engine.texture[1]);
    EXPECT_EQ(std::string("RTZorvaEyeTextureDoubleWide0"), engine.texture[0]->GetName());
    // 20 scaled by 1.5 is 30 for one eye, and two eyes side by side make 60. The height is scaled
    // but not doubled: 10 by 1.5 is 15.
    EXPECT_EQ(60, engine.texture[0]->GetWidth());
    EXPECT_EQ(15, engine.texture[0]->GetHeight());
    EXPECT_EQ(2, engine.texture[0]->GetVRUsage());
    // The cameras render here, so this texture has the depth buffer that the device's copies go
    // without; depth code 0 selects this format.
    EXPECT_EQ(kDepthFormat24Stencil, engine.texture[0]->GetDepthFormat());
    EXPECT_FALSE(engine.texture[0]->GetMipMap());
}

TEST_F(VREyeTextureManagerTest, RenderScaleIsClampedAndEachFrameSelectsItsSet)
{
    VREyeTextureManager& manager = Make(1, Desc(1, 100, 100, 3));
    ASSERT_TRUE(manager.CreateEyeTextures(false, false, 0.005f));
    // 0.005 is raised to the lower limit of 0.01, which turns the eye size of 100 into a texture 1
    // pixel wide.
    EXPECT_FLOAT_EQ(0.01f, manager.GetRenderScale());
    // No set is current before a frame selects one.
    EXPECT_EQ(nullptr, manager.GetEyeTexture(0));
    manager.SetActiveFrame(0);
    ASSERT_NE(nullptr, manager.GetEyeTexture(0));
    EXPECT_EQ(1, manager.GetEyeTexture(0)->GetWidth());
    manager.DestroyEyeTextures();
    // 12 becomes 10; the size check against the largest render texture then fails, and the textures made so
    // far stay in their slots until they are destroyed.
    const bool fits = 1000 <= GetGraphicsCaps().maxRenderTextureSize;
    // The clamped scale asks for 100 by 10, so 1000 pixels a side. Whether that succeeds depends
    // on the device's limit, and the expectation is computed from the same limit.
    EXPECT_EQ(fits, manager.CreateEyeTextures(false, false, 12.0f));
    EXPECT_FLOAT_EQ(10.0f, manager.GetRenderScale());
    EXPECT_NE(nullptr, manager.GetDeviceSet(0).texture[0]);
    // True even after a failed creation, since the textures made before the failure still have to
    // be released.
    EXPECT_TRUE(manager.DestroyEyeTextures());

    ASSERT_TRUE(manager.CreateEyeTextures(false, false, 0.1f));
    // Frame numbers wrap around the three sets: 7 modulo 3 selects set 1, and 9 further down
    // selects set 0.
    manager.SetActiveFrame(7);
    EXPECT_EQ(manager.GetDeviceSet(1).texture[0], manager.GetEyeTexture(0));
    EXPECT_EQ(manager.GetDeviceSet(1).texture[1], manager.GetEyeTexture(1));
    manager.SetActiveFrame(9);
    EXPECT_EQ(manager.GetDeviceSet(0).texture[1], manager.GetEyeTexture(1));
}

// Two independent parts: how the device's depth code maps to a depth format, and how the
// descriptors derive their sizes from the eye size and the render scale.
TEST_F(VREyeTextureManagerTest, DepthCodesAndTheMirrorDescriptor)
{
    const struct
    {
        // Codes 0 to 3 are accepted. 7 stands for a value out of range, which falls back to 24
        // bits and logs an error.
        uint32_t code;
        int32_t depth;
        // Messages expected from one call of GetDepthFormat, not from the whole case.
        int errors;
    } cases[] = {{0, kDepthFormat24Stencil, 0}, {1, kDepthFormat24Stencil, 0}, {2, kDepthFormat16, 0},
                 {3, kDepthFormatNone, 0}, {7, kDepthFormat24Stencil, 1}};
    for (const auto& c : cases)
    {
        // Opened anew for each case and before the manager is made, so messages of an earlier case
        // are not counted and any logged during configuration would be.
        LogCapture log;
        VREyeTextureManager& manager = Make(1, Desc(1, 8, 8, 1, 0, c.code));
        EXPECT_EQ(c.depth, manager.GetDepthFormat()) << c.code;
        // Asked a second time to show that the error is logged on each call and not just once:
        // code 7 gives two messages, hence the factor of 2 below.
        manager.GetDepthFormat();
        EXPECT_EQ(2 * c.errors,
                  log.Count("The assigned VR depth buffer format is invalid.  Defaulting to a 24 bit depth buffer."))
            << c.code;
    }

    // The scale of the last creation applies; a device without layouts creates nothing at that scale.
    VREyeTextureManager& scaled = Make(1, Desc(0, 1000, 800, 0));
    ASSERT_TRUE(scaled.CreateEyeTextures(false, false, 1.2f));
    const RenderTextureDesc mirror = scaled.GetMirrorTextureDesc(0, 0);
    // A requested size of 0 by 0 means the default, both scaled eyes side by side: 1000 by 1.2 is
    // 1200, doubled to 2400, and 800 by 1.2 is 960.
    EXPECT_EQ(2400, mirror.width);
    EXPECT_EQ(960, mirror.height);
    EXPECT_EQ(1, mirror.vrUsage);
    EXPECT_EQ(0x82u, mirror.flags);
    // A size given by the caller is taken as it is, neither scaled nor doubled.
    const RenderTextureDesc explicitSize = scaled.GetMirrorTextureDesc(300, 200);
    EXPECT_EQ(300, explicitSize.width);
    EXPECT_EQ(200, explicitSize.height);
    const RenderTextureDesc eye = scaled.GetDefaultEyeTextureDesc();
    // The eye descriptor covers a single eye, so its width is half that of the default mirror.
    EXPECT_EQ(1200, eye.width);
    EXPECT_EQ(960, eye.height);
    EXPECT_EQ(8u, eye.flags);
}

TEST_F(VREyeTextureManagerTest, WithoutImplicitResolveEveryDeviceSetOfAnEyeSharesOneMultisampledSurface)
{
    // A reference to the shared capabilities, so the writes below change what the manager reads
    // during creation and must be undone.
    GraphicsCaps& caps = GetGraphicsCaps();
    const bool saved = caps.hasMultiSampleAutoResolve;
    for (const bool implicitResolve : {false, true})
    {
        caps.hasMultiSampleAutoResolve = implicitResolve;
        // Three sets at four samples, so there are later sets that can be made over the surfaces
        // of the first.
        VREyeTextureManager& manager = Make(1, Desc(1, 16, 16, 3), 4);
        const bool ok = manager.CreateEyeTextures(false, true, 1.0f);
        // Restored straight after creation and before the assertion: a failing ASSERT leaves the
        // function at once, and the changed capability would then reach later tests.
        caps.hasMultiSampleAutoResolve = saved;
        ASSERT_TRUE(ok) << implicitResolve;
        EXPECT_EQ(4, manager.GetAntiAliasing());
        for (int eye = 0; eye < 2; ++eye)
        {
            const RenderTexture* first = manager.GetDeviceSet(0).texture[eye];
            // Without this check two null surfaces would compare equal below and the sharing would
            // seem to hold.
            ASSERT_NE(nullptr, first->GetColorSurface());
            // The first set's surfaces are the ones the later sets are made over.
            EXPECT_EQ(implicitResolve ? nullptr : first->GetColorSurface(), manager.GetSharedColorSurface(eye))
                << implicitResolve << eye;
            // The depth surface is shared in both cases; only the sharing of the colour surface
            // depends on the implicit resolve.
            EXPECT_EQ(first->GetDepthSurface(), manager.GetSharedDepthSurface(eye)) << implicitResolve << eye;
            EXPECT_TRUE(manager.GetDeviceSet(2).texture[eye]->IsCreated()) << implicitResolve << eye;
        }
        // Sharing runs across the sets of one eye, never across the two eyes.
        EXPECT_NE(manager.GetSharedDepthSurface(0), manager.GetSharedDepthSurface(1));
    }
}

// Registration searches the colour surfaces of the device's textures and records the match in its
// set. The later lookup finds only what has been recorded.
TEST_F(VREyeTextureManagerTest, DeviceSurfacesAreFoundByTheirTextureInSetAndEyeOrder)
{
    VREyeTextureManager& manager = Make(1, Desc(1, 16, 16, 2, kVREyeNeverDirect));
    ASSERT_TRUE(manager.CreateEyeTextures(false, false, 1.0f));
    RenderSurfaceBase* surface = manager.GetDeviceSet(1).texture[1]->GetColorSurface();
    ASSERT_NE(nullptr, surface);
    // Start values that no set or eye can have, so a result that was never written shows up.
    int32_t eye = -1, set = -1;
    bool neverDirect = false;
    // The surface already belongs to a device texture, yet it is not found until it has been
    // registered.
    EXPECT_FALSE(manager.FindDeviceSurface(surface, &eye, &set));
    ASSERT_TRUE(manager.RegisterDeviceSurface(surface, &eye, &set, &neverDirect));
    EXPECT_EQ(1, eye);
    EXPECT_EQ(1, set);
    EXPECT_TRUE(neverDirect);
    EXPECT_EQ(surface, manager.GetDeviceSet(1).colorSurface[1]);
    // Cleared again, so the values checked next must come from the lookup and not from the
    // registration.
    eye = set = -1;
    ASSERT_TRUE(manager.FindDeviceSurface(surface, &eye, &set));
    EXPECT_EQ(1, eye);
    EXPECT_EQ(1, set);
    // A surface of no device texture is not theirs.
    RenderSurfaceBase* engine = manager.GetEngineSet().texture[0]->GetColorSurface();
    // The engine's set exists here because the device is never rendered into directly, which makes
    // its surface a real one that still has to be refused.
    EXPECT_FALSE(manager.RegisterDeviceSurface(engine, &eye, &set, &neverDirect));
    EXPECT_FALSE(manager.FindDeviceSurface(engine, &eye, &set));
}

// The engine's eyes filled red (left) and blue (right), copied and mirrored through the built-in blit shader.
class VREyeTextureBlitTest : public VREyeTextureManagerTest
{
protected:
    // The base fixture comes first, so its set-up is complete when the shaders are loaded.
    // Internal-Colored serves DrawGreenAtHalfDepth; the others are blit shaders, for colour and
    // depth, plain and array textures.
    void SetUp() override
    {
        VREyeTextureManagerTest::SetUp();
        m_Shaders = std::make_unique<vrtest::BlitShaderScope>(
            std::initializer_list<const char*>{"BlitCopy.shader", "BlitTexArraySlice.shader", "BlitToDepth.shader",
                                               "BlitTexArraySliceToDepth.shader", "Internal-Colored.shader"});
    }
    // Undone in reverse: the manager, then the shaders, then the base. The base resets the manager
    // again, which does nothing on an empty pointer.
    void TearDown() override
    {
        m_Manager.reset();
        m_Shaders.reset();
        VREyeTextureManagerTest::TearDown();
    }
    // Leaves the texture as the active render target, as PixelOf does too. The default depth of 1
    // is the farthest, so later drawing passes the depth test unless a test fills in a nearer
    // value.
    static void Fill(RenderTexture* texture, const ColorRGBAf& color, int32_t slice = 0, float depth = 1.0f)
    {
        RenderTexture::SetActive(texture, 0, -1, slice);
        GraphicsHelper::Clear(kGfxClearAll, color, depth, 0, GetGlobalPassContext());
    }
    rendertexturetest::Pixel PixelOf(RenderTexture* texture, int32_t x, int32_t y, int32_t slice = 0)
    {
        RenderTexture::SetActive(texture, 0, -1, slice);
        return ReadPixel(x, y);
    }
    // Draws green over the whole of the texture at depth 0.5 where its depth is not nearer: what shows where
    // its depth came from.
    void DrawGreenAtHalfDepth(RenderTexture* texture, int32_t slice = 0)
    {
        ScriptMapper* mapper = GetScriptMapperPtr();
        Shader* shader = mapper != nullptr ? mapper->FindShader("Hidden/Internal-Colored") : nullptr;
        // ASSERT needs a function returning void, and a failure leaves only this helper; the
        // calling test runs on and fails by the recorded error.
        ASSERT_NE(nullptr, shader);
        Material* material = Material::CreateMaterial(shader, 0);
        material->SetColor(GetPropertyID("_Color"), ColorRGBAf(0, 1, 0, 1));
        // The source replaces the target without blending, so a covered pixel reads back as exact
        // green.
        material->SetFloat(GetPropertyID("_SrcBlend"), 1.0f);
        material->SetFloat(GetPropertyID("_DstBlend"), 0.0f);
        material->SetFloat(GetPropertyID("_Cull"), 0.0f);
        // The probe must not change the depth it tests.
        material->SetFloat(GetPropertyID("_ZWrite"), 0.0f);
        // Passes where the stored depth is equal or farther: 0.5 fails against 0.25 and passes
        // against 1.0.
        material->SetFloat(GetPropertyID("_ZTest"), 4.0f);
        RenderTexture::SetActive(texture, 0, -1, slice);
        GfxDevice& device = GetGfxDevice();
        Matrix4x4f identity;
        identity.SetIdentity();
        // With identity matrices the vertices are already clip coordinates. The corners at -1 and
        // 1 cover the whole target, and z = 0 lands at depth 0.5 in OpenGL's default depth range.
        device.SetProjectionMatrix(identity);
        device.SetViewMatrix(identity);
        device.SetWorldMatrix(identity);
        // The returned channel mask tells the immediate draw which vertex data the pass reads; a
        // negative value means the pass could not be set.
        const int32_t channels = material->SetPass(0);
        ASSERT_GE(channels, 0);
        device.ImmediateBegin(kDynamicVBOQuads, uint32_t(channels));
        device.ImmediateColor(1.0f, 1.0f, 1.0f, 1.0f);
        device.ImmediateVertex(-1.0f, -1.0f, 0.0f);
        device.ImmediateVertex(-1.0f, 1.0f, 0.0f);
        device.ImmediateVertex(1.0f, 1.0f, 0.0f);
        device.ImmediateVertex(1.0f, -1.0f, 0.0f);
        device.ImmediateEnd();
        DeleteObjectAndUnregister(material);
    }
    // The engine's separate eyes, copied each frame into separate device textures.
    VREyeTextureManager& Filled()
    {
        VREyeTextureManager& manager = Make(1, Desc(1, 16, 16, 2, kVREyeNeverDirect));
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value.
        EXPECT_TRUE(manager.CreateEyeTextures(false, false, 1.0f));
        // Has to come before the fills, as there is no current eye until a frame is selected.
        // Frame 1 of two sets selects set 1, which leaves set 0 as the one that must stay
        // untouched.
        manager.SetActiveFrame(1);
        Fill(manager.GetEyeTexture(0), ColorRGBAf(1, 0, 0, 1));
        Fill(manager.GetEyeTexture(1), ColorRGBAf(0, 0, 1, 1));
        return manager;
    }

    std::unique_ptr<vrtest::BlitShaderScope> m_Shaders;
};

const rendertexturetest::Pixel kRed = {255, 0, 0, 255};
const rendertexturetest::Pixel kBlue = {0, 0, 255, 255};
// Alpha is 0 too, matching the clear colour of the mirror targets, so it marks pixels nothing was
// drawn to.
const rendertexturetest::Pixel kBlack = {0, 0, 0, 0};
const rendertexturetest::Pixel kGreen = {0, 255, 0, 255};

TEST_F(VREyeTextureBlitTest, TextureArrayEyesAreCopiedAndMirroredSliceBySlice)
{
    VREyeTextureManager& manager = Make(kVRLayoutTextureArray, Desc(kVRLayoutTextureArray, 16, 16, 1, kVREyeNeverDirect));
    ASSERT_TRUE(manager.CreateEyeTextures(false, false, 1.0f));
    manager.SetActiveFrame(0);
    // Both eyes live in one array texture, with the eye as the slice: 0 is left and 1 is right.
    RenderTexture* eyes = manager.GetEyeTexture(0);
    ASSERT_NE(nullptr, eyes);
    ASSERT_EQ(int32_t(kTexDim2DArray), eyes->GetDimension());
    Fill(eyes, ColorRGBAf(1, 0, 0, 1), 0);
    Fill(eyes, ColorRGBAf(0, 0, 1, 1), 1);
    RenderTexture* device = manager.GetDeviceEyeTexture(0);
    ASSERT_NE(nullptr, device);
    manager.BlitToDeviceTextures(false);
    EXPECT_EQ(kRed, PixelOf(device, 8, 8, 0));
    EXPECT_EQ(kBlue, PixelOf(device, 8, 8, 1));

    RenderTexture& target = New(64, 32);
    ASSERT_TRUE(target.Create());
    const Rectf full(0, 0, 1, 1);
    const struct
    {
        int32_t mode;
        rendertexturetest::Pixel left, right;
    } cases[] = {{3, kRed, kBlue}, {1, kRed, kRed}, {2, kBlue, kBlue}};
    for (const auto& c : cases)
    {
        // Cleared before each mode, so the image of the previous mode cannot pass for this one.
        Fill(&target, ColorRGBAf(0, 0, 0, 0));
        manager.MirrorToTarget(c.mode, false, full, full, &target);
        // On a target 64 wide, x = 4 lies in the left half and x = 60 in the right, so mode 3
        // shows a different eye at each point and modes 1 and 2 the same eye at both.
        EXPECT_EQ(c.left, PixelOf(&target, 4, 16)) << c.mode;
        EXPECT_EQ(c.right, PixelOf(&target, 60, 16)) << c.mode;
    }
}

// Depth cannot be read back here, so it is probed: green drawn at depth 0.5 is hidden where a
// depth of 0.25 has arrived and covers the pixel otherwise.
TEST_F(VREyeTextureBlitTest, SubmittedDepthFollowsTheColourIntoTheDeviceSetAndTheCamerasDepthIntoTheEyes)
{
    struct Case
    {
        uint32_t layout;
        bool submitDepth;
    };
    const Case cases[] = {{kVRLayoutSeparate, true}, {kVRLayoutSeparate, false}, {kVRLayoutTextureArray, true}};
    for (const Case& c : cases)
    {
        const std::string label = std::to_string(c.layout) + (c.submitDepth ? " with depth" : " without");
        VREyeTextureManager& manager = Make(int32_t(c.layout), Desc(c.layout, 16, 16, 1, kVREyeNeverDirect));
        ASSERT_TRUE(manager.CreateEyeTextures(c.submitDepth, false, 1.0f)) << label;
        manager.SetActiveFrame(0);
        const bool array = c.layout == kVRLayoutTextureArray;
        // The engine's eyes are nearer than half depth, the device's as far as can be.
        for (int32_t eye = 0; eye < 2; ++eye)
            Fill(manager.GetEyeTexture(eye), ColorRGBAf(1, 0, 0, 1), array ? eye : 0, 0.25f);
        manager.BlitToDeviceTextures(c.submitDepth);
        RenderTexture* device = manager.GetDeviceEyeTexture(0);
        ASSERT_NE(nullptr, device) << label;
        // Without depth the device's texture has none, and green covers it.
        for (int32_t slice = 0; slice < (array ? 2 : 1); ++slice)
        {
            DrawGreenAtHalfDepth(device, slice);
            EXPECT_EQ(c.submitDepth ? kRed : kGreen, PixelOf(device, 8, 8, slice)) << label << " " << slice;
        }
    }

    // The cameras' own targets: their depth goes into the current eyes, each into its own.
    VREyeTextureManager& manager = Make(kVRLayoutSeparate, Desc(kVRLayoutSeparate, 16, 16, 1));
    // This device can be rendered into directly, so the current eyes are the device's own
    // textures.
    ASSERT_TRUE(manager.CreateEyeTextures(true, false, 1.0f));
    manager.SetActiveFrame(0);
    RenderTexture& left = New(16, 16);
    RenderTexture& right = New(16, 16);
    ASSERT_TRUE(left.Create() && right.Create());
    // Only the left target is nearer than the probe. With different depths on the two sides, a
    // copy into the wrong eye would swap the expected colours.
    Fill(&left, ColorRGBAf(0, 0, 0, 1), 0, 0.25f);
    Fill(&right, ColorRGBAf(0, 0, 0, 1), 0, 1.0f);
    for (int32_t eye = 0; eye < 2; ++eye)
        Fill(manager.GetEyeTexture(eye), ColorRGBAf(0, 0, 1, 1), 0, 1.0f);
    manager.CopyDepthIntoEyeTextures(&left, &right);
    DrawGreenAtHalfDepth(manager.GetEyeTexture(0));
    DrawGreenAtHalfDepth(manager.GetEyeTexture(1));
    // The left eye received 0.25 and hides the green. It shows its own blue and not the black of
    // the source, so depth was copied without colour.
    EXPECT_EQ(kBlue, PixelOf(manager.GetEyeTexture(0), 8, 8));
    EXPECT_EQ(kGreen, PixelOf(manager.GetEyeTexture(1), 8, 8));
}

TEST_F(VREyeTextureBlitTest, TheFrameEndCopiesTheEnginesEyesIntoTheDeviceSetOfTheFrame)
{
    VREyeTextureManager& manager = Filled();
    // Checked before the copy, so the red found afterwards must have come from
    // BlitToDeviceTextures.
    EXPECT_EQ(kBlack, PixelOf(manager.GetDeviceEyeTexture(0), 8, 8));
    manager.BlitToDeviceTextures(false);
    EXPECT_EQ(kRed, PixelOf(manager.GetDeviceEyeTexture(0), 8, 8));
    EXPECT_EQ(kBlue, PixelOf(manager.GetDeviceEyeTexture(1), 8, 8));
    EXPECT_EQ(manager.GetDeviceSet(1).texture[0], manager.GetDeviceEyeTexture(0));
    // The other device set was not this frame's.
    EXPECT_EQ(kBlack, PixelOf(manager.GetDeviceSet(0).texture[0], 8, 8));
}

TEST_F(VREyeTextureBlitTest, MirrorModesShowBothEyesSideBySideOrOneEye)
{
    VREyeTextureManager& manager = Filled();
    RenderTexture& target = New(64, 32);
    ASSERT_TRUE(target.Create());
    const Rectf full(0, 0, 1, 1);
    struct Case
    {
        int32_t mode;
        rendertexturetest::Pixel left;
        rendertexturetest::Pixel right;
    };
    // Modes 3 and 4 both put the two eyes side by side and are told apart by nothing here; 1 shows
    // the left eye alone and 2 the right.
    const Case cases[] = {{3, kRed, kBlue}, {4, kRed, kBlue}, {1, kRed, kRed}, {2, kBlue, kBlue}};
    for (const Case& c : cases)
    {
        Fill(&target, ColorRGBAf(0, 0, 0, 0));
        manager.MirrorToTarget(c.mode, false, full, full, &target);
        EXPECT_EQ(c.left, PixelOf(&target, 4, 16)) << c.mode;
        EXPECT_EQ(c.right, PixelOf(&target, 60, 16)) << c.mode;
    }
    // Fitted, each square eye keeps its shape inside its half: the rows above and below stay untouched.
    RenderTexture& wide = New(64, 16);
    ASSERT_TRUE(wide.Create());
    Fill(&wide, ColorRGBAf(0, 0, 0, 0));
    // A square eye fitted into 64 by 16 can take only 16 of the 64 columns, around the middle. x =
    // 4 therefore keeps the clear colour while x = 32 shows the left eye.
    manager.MirrorToTarget(1, true, full, full, &wide);
    EXPECT_EQ(kBlack, PixelOf(&wide, 4, 8));
    EXPECT_EQ(kRed, PixelOf(&wide, 32, 8));
}
} // namespace
