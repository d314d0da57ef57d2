// Custom render textures and their manager on Mesa: the zone arrays and pass groups, the stored period and
// zone spaces, dependency sets, the second buffer, the manager's frame (once per frame, requests, periods,
// material edits, grab-pass refusals, dependency order) and zone-limited updates, cube faces and volume
// slices read back in pixels.

#include "Runtime/Graphics/CopyTexture.h"
#include "Runtime/Graphics/CustomRenderTexture.h"
#include "Runtime/Graphics/CustomRenderTextureManager.h"
#include "Runtime/Graphics/Tests/RenderTargetGLESTestSupport.h"
#include "Runtime/Input/TimeManager.h"
#include "Tests/Support/LogCapture.h"

#include <cmath>
#include <string>
#include <vector>

namespace customtexturetest
{
using namespace materialtest;
using rendertargettest::Pixel;

// Draws each zone of the group as its box (rotation ignored), in normalized or texel space by
// "CustomRenderTextureParameters".x, with _Color times _MainTex at the box's texture coordinates.
const char* kZoneGlsl =
    "#ifdef VERTEX\n"
    "uniform highp vec4 CustomRenderTextureCenters[16];\n"
    "uniform highp vec4 CustomRenderTextureSizesAndRotations[16];\n"
    "uniform highp vec4 CustomRenderTextureParameters;\n"
    "uniform highp vec4 _CustomRenderTextureInfo;\n"
    "out highp vec2 uv;\n"
    "void main() {\n"
    "  int zone = gl_VertexID / 6;\n"
    "  int corner = gl_VertexID - zone * 6;\n"
    "  vec2 offsets[6] = vec2[6](vec2(-1.0, -1.0), vec2(1.0, -1.0), vec2(1.0, 1.0),\n"
    "                            vec2(-1.0, -1.0), vec2(1.0, 1.0), vec2(-1.0, 1.0));\n"
    "  vec2 scale = CustomRenderTextureParameters.x > 0.5 ? _CustomRenderTextureInfo.xy : vec2(1.0);\n"
    "  vec2 p = (CustomRenderTextureCenters[zone].xy +\n"
    "            offsets[corner] * CustomRenderTextureSizesAndRotations[zone].xy * 0.5) / scale;\n"
    "  uv = p;\n"
    "  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);\n"
    "}\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "uniform highp vec4 _Color;\n"
    "uniform sampler2D _MainTex;\n"
    "in highp vec2 uv;\n"
    "ZORVA_FRAGMENT_OUTPUT\n"
    "void main() { ZORVA_FRAG_COLOR = _Color * texture(_MainTex, uv); }\n"
    "#endif\n";

// Both passes run the same program, so a zone looks alike whichever of the two draws it. SetUp
// hands zones.glsl to m_Sources before it loads this text.
const char* kZoneShader = "shader Test/Zones\n"
                          "property _Color color 1 1 1 1\n"
                          "property _MainTex texture white\n"
                          "subshader\npass\ncull 0\nztest 8\nzwrite 0\nvariant zones.glsl\n"
                          "pass\ncull 0\nztest 8\nzwrite 0\nvariant zones.glsl\n";

// The grabpass entry ahead of the ordinary pass is what gets a material of this shader refused
// when a texture using it awakes.
const char* kGrabShader = "shader Test/Grabbing\n"
                          "property _Color color 1 1 1 1\n"
                          "subshader\ngrabpass\npass\ncull 0\nvariant color.glsl\n";

// The z values, centre 0.5 and size 1, span the whole depth in normalized space. Pass -1 stands
// for the texture's own shader pass, so such a zone can share a group with zones that name that
// pass by number.
UpdateZoneInfo Zone(float x, float y, float width, float height, int32_t pass = -1, bool swap = false)
{
    UpdateZoneInfo zone;
    zone.updateZoneCenter = Vector3f(x, y, 0.5f);
    zone.updateZoneSize = Vector3f(width, height, 1.0f);
    zone.passIndex = pass;
    zone.needSwap = swap;
    return zone;
}

// Runs the manager on a stepped clock, so a test decides when a frame begins and how much time it
// takes. Textures from Make are destroyed through m_Owned at the end; the time manager is the
// fixture's own to delete.
class CustomRenderTextureTest : public rendertargettest::RenderTargetGLESTest
{
protected:
    void SetUp() override
    {
        RenderTargetGLESTest::SetUp();
        m_Sources.Glsl("zones.glsl", kZoneGlsl);
        m_Time = CreateObjectFromCode<TimeManager>();
        // The time manager is in its slot before the custom texture manager is created, and
        // TearDown takes them down in the opposite order.
        SetManagerInSlot(ManagerContext::kTimeManager, m_Time);
        // A fixed step makes periods countable in frames: 0.5 s is two frames.
        TimeManager::SetFrameStep(0.25);
        CreateCustomRenderTextureManager();
        m_Mapper->AddShader(*LoadPlayerDataShader("BlitCopy.shader"));
        m_ZoneShader = Load(kZoneShader);
    }
    void TearDown() override
    {
        // The textures leave the manager before it goes.
        DestroyOwned();
        DestroyCustomRenderTextureManager();
        // The step is static state of TimeManager and would carry over into later tests if it were
        // not put back.
        TimeManager::SetFrameStep(0.0);
        // The slot is emptied before the object is deleted, so it does not point at a destroyed
        // time manager.
        SetManagerInSlot(ManagerContext::kTimeManager, nullptr);
        DeleteObjectAndUnregister(m_Time);
        RenderTargetGLESTest::TearDown();
    }
    // Advances the clock without running the manager. Calling the manager's Update again without
    // this step stays in the same frame, which the once-per-frame test relies on.
    void NextFrame()
    {
        TimeManager::BeginSteppedFrame();
        m_Time->Update();
    }
    // The frame's manager step, as the player loop runs it.
    void Frame(bool force = false)
    {
        NextFrame();
        GetCustomRenderTextureManager().Update(force);
    }
    // _MainTex a white texture of its own (the built-in defaults are not made here).
    Material* ZoneMaterial(const ColorRGBAf& color)
    {
        // Made on first use and shared by the zone materials. White leaves the shader's product
        // equal to _Color until a test puts another texture in _MainTex.
        if (m_White == nullptr)
        {
            m_White = NewTexture();
            for (int32_t y = 0; y < 4; ++y)
                for (int32_t x = 0; x < 4; ++x)
                    m_White->SetPixel(0, x, y, ColorRGBAf(1, 1, 1, 1));
            m_White->Apply(false, false);
        }
        // A new material for each call, so a test can edit one texture's material without touching
        // another's.
        Material* material = New(m_ZoneShader);
        material->SetColor(ID("_Color"), color);
        material->SetTexture(ID("_MainTex"), m_White);
        return material;
    }
    // Set up and registered (its AwakeFromLoad); the zones as given.
    CustomRenderTexture& Make(int32_t width, int32_t height, Material* material, int32_t updateMode,
                              int32_t dimension = kTexDim2D, int32_t depth = 1)
    {
        // Awakened once set up, as a loaded texture is.
        CustomRenderTexture* texture = static_cast<CustomRenderTexture*>(
            Object::Produce(TypeOf<CustomRenderTexture>(), TypeOf<CustomRenderTexture>(), kInstanceIDNone,
                            kMemBaseObject, kCreateObjectDefault));
        texture->Reset();
        // DestroyOwned destroys what is listed here. A test that destroys a texture itself must
        // take it out of the list first.
        m_Owned.push_back(texture);
        texture->SetName("crt");
        texture->SetWidth(width);
        texture->SetHeight(height);
        texture->SetDimension(dimension);
        texture->SetVolumeDepth(depth);
        texture->SetMaterial(material);
        texture->SetUpdateMode(updateMode);
        // Initialization to opaque black gives the pixel tests their background: a texel no zone
        // covers reads 0, 0, 0, 255.
        texture->SetInitializationMode(CustomRenderTexture::kModeOnLoad);
        texture->SetInitializationColor(ColorRGBAf(0, 0, 0, 1));
        // Comes last because awakening registers the texture with the manager, and its material is
        // judged at that point: one with a grab pass is logged and refused here. Settings changed
        // after Make need CheckConsistency, RefreshDependencies or a frame to take effect.
        texture->AwakeFromLoad(kDefaultAwakeFromLoad);
        return *texture;
    }
    // Texel (x, y) of one element (face or slice) of a texture, through a 1 x 1 copy into a render texture.
    Pixel ReadElement(Texture& texture, int32_t element, int32_t x, int32_t y)
    {
        // One probe serves all reads of a test, since each copy overwrites its single texel.
        if (m_Probe == nullptr)
            m_Probe = &Target(1, 1);
        EXPECT_TRUE(CopyTexture(&texture, element, 0, x, y, 1, 1, m_Probe, 0, 0, 0, 0));
        return Read(*m_Probe, 0, 0);
    }

    // Created in SetUp and deleted in TearDown, apart from the list of owned textures.
    TimeManager* m_Time = nullptr;
    Shader* m_ZoneShader = nullptr;
    RenderTexture* m_Probe = nullptr;
    Texture2D* m_White = nullptr;
};

// A group is a run of neighbouring zones drawn with the same pass. Zones are not reordered to make
// longer runs: passes -1, 2, -1 stay three groups when the shader pass is 0, but become one when
// it is 2, since -1 then means the same pass. The group keeps the number its first zone was given.
TEST_F(CustomRenderTextureTest, ZonesBecomeArraysAndPassGroups)
{
    struct Group
    {
        int32_t pass, count;
        bool swap;
    };
    // An empty list of centers means that the case checks the groups only.
    struct Case
    {
        const char* what;
        std::vector<UpdateZoneInfo> zones;
        uint32_t shaderPass;
        int32_t space;
        bool wrap;
        std::vector<Group> groups;
        std::vector<Vector4f> centers;
    };
    // One more than the 16 entries of the shader's zone arrays, so the run has to split into
    // groups of 16 and 1.
    std::vector<UpdateZoneInfo> seventeen(17, Zone(0.5f, 0.5f, 0.1f, 0.1f, 1));
    // A texture without zones gets one covering all of it, centred at 128, 64 in texels of a 256 x
    // 128 texture. A zone asking for a swap starts a new group, and the plain zone after it joins
    // that group. Wrapping adds a copy one unit away for each edge crossed: centre 0.95 with width
    // 0.2 reaches 1.05, so a copy goes to -0.05. At a corner both axes cross, which makes the
    // zone, two copies and a diagonal one.
    const Case cases[] = {
        {"no zones", {}, 0, 0, false, {{-1, 1, false}}, {Vector4f(0.5f, 0.5f, 0.5f, 0)}},
        {"no zones in texels", {}, 0, 1, false, {{-1, 1, false}}, {Vector4f(128, 64, 0.5f, 0)}},
        {"seventeen of one pass", seventeen, 0, 0, false, {{1, 16, false}, {1, 1, false}}, {}},
        {"-1, 2, -1 with shader pass 2",
         {Zone(0.5f, 0.5f, 0.1f, 0.1f, -1), Zone(0.5f, 0.5f, 0.1f, 0.1f, 2), Zone(0.5f, 0.5f, 0.1f, 0.1f, -1)},
         2,
         0,
         false,
         {{-1, 3, false}},
         {}},
        {"-1, 2, -1 with shader pass 0",
         {Zone(0.5f, 0.5f, 0.1f, 0.1f, -1), Zone(0.5f, 0.5f, 0.1f, 0.1f, 2), Zone(0.5f, 0.5f, 0.1f, 0.1f, -1)},
         0,
         0,
         false,
         {{-1, 1, false}, {2, 1, false}, {-1, 1, false}},
         {}},
        {"swaps false, true, false",
         {Zone(0.5f, 0.5f, 0.1f, 0.1f, 1), Zone(0.5f, 0.5f, 0.1f, 0.1f, 1, true), Zone(0.5f, 0.5f, 0.1f, 0.1f, 1)},
         0,
         0,
         false,
         {{1, 1, false}, {1, 2, true}},
         {}},
        {"wrapping once",
         {Zone(0.95f, 0.5f, 0.2f, 0.2f)},
         0,
         0,
         true,
         {{-1, 2, false}},
         {Vector4f(0.95f, 0.5f, 0.5f, 0), Vector4f(-0.05f, 0.5f, 0.5f, 0)}},
        {"wrapping at a corner",
         {Zone(0.02f, 0.98f, 0.2f, 0.2f)},
         0,
         0,
         true,
         {{-1, 4, false}},
         {Vector4f(0.02f, 0.98f, 0.5f, 0), Vector4f(1.02f, 0.98f, 0.5f, 0), Vector4f(0.02f, -0.02f, 0.5f, 0),
          Vector4f(1.02f, -0.02f, 0.5f, 0)}},
    };
    for (const Case& c : cases)
    {
        // No material is needed, as the zones are built without drawing and no frame is run.
        CustomRenderTexture& texture = Make(256, 128, nullptr, CustomRenderTexture::kModeOnDemand);
        texture.SetShaderPass(c.shaderPass);
        texture.SetUpdateZoneSpace(c.space);
        texture.SetWrapUpdateZones(c.wrap);
        // The new space takes effect in this call, which also rescales the zones held at the time.
        // Calling it before SetUpdateZones keeps the case's coordinates as written.
        texture.CheckConsistency();
        texture.SetUpdateZones(c.zones.data(), c.zones.size());
        texture.RebuildZones();
        EXPECT_FALSE(texture.AreZonesDirty());
        const auto& groups = texture.GetZoneGroups();
        // ASSERT, because the loop below indexes the expected groups by the actual count.
        ASSERT_EQ(c.groups.size(), groups.size()) << c.what;
        for (size_t i = 0; i < groups.size(); ++i)
        {
            EXPECT_EQ(c.groups[i].pass, groups[i].passIndex) << c.what << " group " << i;
            EXPECT_EQ(c.groups[i].count, groups[i].count) << c.what << " group " << i;
            EXPECT_EQ(c.groups[i].swap, groups[i].swap) << c.what << " group " << i;
        }
        // Copies made by wrapping count as zones here too, so the arrays stay parallel.
        EXPECT_EQ(texture.GetZoneCenters().size(), texture.GetZonePrimitiveIDs().size());
        if (c.centers.empty())
            continue;
        ASSERT_EQ(c.centers.size(), texture.GetZoneCenters().size()) << c.what;
        for (size_t i = 0; i < c.centers.size(); ++i)
        {
            EXPECT_NEAR(c.centers[i].x, texture.GetZoneCenters()[i].x, 1e-5f) << c.what << " zone " << i;
            EXPECT_NEAR(c.centers[i].y, texture.GetZoneCenters()[i].y, 1e-5f) << c.what << " zone " << i;
            EXPECT_NEAR(c.centers[i].z, texture.GetZoneCenters()[i].z, 1e-5f) << c.what << " zone " << i;
            EXPECT_EQ(0u, texture.GetZonePrimitiveIDs()[i]);
        }
    }
    CustomRenderTexture& texels = Make(256, 128, nullptr, CustomRenderTexture::kModeOnDemand);
    texels.SetUpdateZoneSpace(1);
    texels.CheckConsistency();
    texels.RebuildZones();
    // The zone that stands in for an empty list takes its size from the texture: 256 by 128 texels
    // and a depth of 1.
    EXPECT_EQ(256.0f, texels.GetZoneSizesAndRotations()[0].x);
    EXPECT_EQ(128.0f, texels.GetZoneSizesAndRotations()[0].y);
    EXPECT_EQ(1.0f, texels.GetZoneSizesAndRotations()[0].z);
}

TEST_F(CustomRenderTextureTest, PeriodsAndZoneSpacesAreCorrectedByTheConsistencyCheck)
{
    CustomRenderTexture& texture = Make(64, 32, nullptr, CustomRenderTexture::kModeOnDemand);
    // Negative and NaN periods become 0, while valid ones are kept. NaN needs its own case because
    // it compares false with everything, so a plain test for less than zero would let it through.
    for (const std::pair<float, float>& c : {std::make_pair(-1.0f, 0.0f), std::make_pair(0.0f, 0.0f),
                                             std::make_pair(std::nanf(""), 0.0f), std::make_pair(0.5f, 0.5f)})
    {
        texture.SetUpdatePeriod(c.first);
        texture.CheckConsistency();
        EXPECT_EQ(c.second, texture.GetUpdatePeriod()) << c.first;
    }
    UpdateZoneInfo zone;
    zone.updateZoneCenter = Vector3f(0.5f, 0.25f, 0.5f);
    zone.updateZoneSize = Vector3f(0.5f, 0.5f, 1.0f);
    texture.SetUpdateZones(&zone, 1);
    // Setting the space does not yet convert the zones; CheckConsistency does. In a 64 x 32
    // texture of depth 1 the centre 0.5, 0.25, 0.5 becomes 32, 8, 0.5 and the size 0.5, 0.5, 1
    // becomes 32, 16, 1.
    texture.SetUpdateZoneSpace(1);
    texture.CheckConsistency();
    EXPECT_EQ(1, texture.GetCurrentUpdateZoneSpace());
    const UpdateZoneInfo& texels = texture.GetUpdateZones()[0];
    EXPECT_EQ(Vector3f(32, 8, 0.5f), texels.updateZoneCenter);
    EXPECT_EQ(Vector3f(32, 16, 1), texels.updateZoneSize);
    texture.SetUpdateZoneSpace(0);
    texture.CheckConsistency();
    // Exact equality holds on the way back because the dimensions are powers of two, so scaling by
    // them loses no bits.
    EXPECT_EQ(zone.updateZoneCenter, texture.GetUpdateZones()[0].updateZoneCenter);
    EXPECT_EQ(zone.updateZoneSize, texture.GetUpdateZones()[0].updateZoneSize);
}

TEST_F(CustomRenderTextureTest, DependenciesFollowTheMaterialsTexturesBothWays)
{
    Material* selfMaterial = ZoneMaterial(ColorRGBAf(1, 1, 1, 1));
    CustomRenderTexture& self = Make(8, 8, selfMaterial, CustomRenderTexture::kModeOnDemand);
    selfMaterial->SetTexture(ID("_MainTex"), &self);
    // The material was changed after Make, so the dependencies are scanned again by hand. A
    // texture that reads itself is in neither of its own sets.
    self.RefreshDependencies();
    EXPECT_TRUE(self.GetDependencies().empty());
    EXPECT_TRUE(self.GetDependents().empty());

    Material* aMaterial = ZoneMaterial(ColorRGBAf(1, 1, 1, 1));
    Material* bMaterial = ZoneMaterial(ColorRGBAf(1, 1, 1, 1));
    CustomRenderTexture& a = Make(8, 8, aMaterial, CustomRenderTexture::kModeOnDemand);
    CustomRenderTexture& b = Make(8, 8, bMaterial, CustomRenderTexture::kModeOnDemand);
    aMaterial->SetTexture(ID("_MainTex"), &b);
    bMaterial->SetTexture(ID("_MainTex"), &a);
    // Both need the call: a scan records what its own texture reads and enters that texture among
    // the dependents of what it reads. So a learns that b depends on it from b's refresh.
    a.RefreshDependencies();
    b.RefreshDependencies();
    const CustomTextureIDSet onlyB = {b.GetInstanceID()}, onlyA = {a.GetInstanceID()};
    EXPECT_EQ(onlyB, a.GetDependencies());
    EXPECT_EQ(onlyB, a.GetDependents());
    EXPECT_EQ(onlyA, b.GetDependencies());
    // The two read each other, so following dependencies leads back to the start. The walk must
    // end there and leave out the texture it began from: a gets only b, and b only a.
    EXPECT_EQ(onlyB, a.GetAllDependencies());
    EXPECT_EQ(onlyA, b.GetAllDependencies());
    EXPECT_FALSE(b.MaterialsChanged());

    // Destroying a read texture makes its readers rescan at their next tick.
    m_Owned.erase(std::find(m_Owned.begin(), m_Owned.end(), &a));
    // Off the owned list first, or TearDown would destroy it a second time.
    DestroyObjectHighLevel(&a);
    EXPECT_TRUE(b.GetDependencies().empty());
    EXPECT_TRUE(b.GetDependents().empty());
    // The test has not touched b's material since the refresh; losing the texture it read is
    // enough to call for a new scan.
    EXPECT_TRUE(b.MaterialsChanged());
}

TEST_F(CustomRenderTextureTest, TheManagerUpdatesOncePerFrameOnRequestAndByPeriod)
{
    Material* material = ZoneMaterial(ColorRGBAf(0, 1, 0, 1));
    // All three use one material, so the edit near the end reaches each of them and only the
    // update mode decides who responds.
    CustomRenderTexture& onDemand = Make(8, 8, material, CustomRenderTexture::kModeOnDemand);
    CustomRenderTexture& onLoad = Make(8, 8, material, CustomRenderTexture::kModeOnLoad);
    CustomRenderTexture& realtime = Make(8, 8, material, CustomRenderTexture::kModeRealtime);
    realtime.SetUpdatePeriod(0.5f);
    realtime.CheckConsistency();
    Frame();
    EXPECT_EQ(0, onDemand.GetUpdateCount());
    EXPECT_EQ(1, onLoad.GetUpdateCount());
    // Taken as a baseline and not checked, so the test does not depend on whether the first frame
    // falls on a period.
    const int32_t realtime0 = realtime.GetUpdateCount();
    // The request is made after this frame's update has run. The repeated Update must neither
    // serve it nor drop it: the next frame does, which brings the count to 2.
    onLoad.RequestUpdate(1);
    GetCustomRenderTextureManager().Update(false);
    EXPECT_EQ(1, onLoad.GetUpdateCount()) << "a second update in one frame draws nothing";

    // Frames of 0.25 s against a period of 0.5 s: every second frame.
    std::vector<int32_t> realtimeUpdates;
    for (int32_t frame = 0; frame < 4; ++frame)
    {
        const int32_t before = realtime.GetUpdateCount();
        Frame();
        realtimeUpdates.push_back(realtime.GetUpdateCount() - before);
    }
    EXPECT_EQ(2, realtime.GetUpdateCount() - realtime0);
    // Only the alternation is checked, not which of the frames draws, as that depends on the phase
    // left by the first frame.
    EXPECT_NE(realtimeUpdates[0], realtimeUpdates[1]);
    EXPECT_NE(realtimeUpdates[1], realtimeUpdates[2]);
    EXPECT_EQ(2, onLoad.GetUpdateCount()) << "the request of the first frame, once";

    // A request for three updates is served in full by a single frame.
    onDemand.RequestUpdate(3);
    const int32_t realtime1 = realtime.GetUpdateCount();
    realtime.RequestUpdate(2);
    Frame();
    EXPECT_EQ(3, onDemand.GetUpdateCount());
    // The period is two frames, so this fifth frame has the phase of the first of the four and
    // must draw just when that one did.
    EXPECT_EQ(realtime1 + realtimeUpdates[0], realtime.GetUpdateCount()) << "requests do not reach real-time mode";

    // Editing the update material asks every texture using it for one more update, except in real-time mode.
    material->SetColor(ID("_Color"), ColorRGBAf(0, 0, 1, 1));
    // Two frames make up one period of 0.5 s, so real-time mode gains exactly one update whatever
    // its phase. The edit takes onDemand from 3 to 4 and onLoad from 2 to 3, once each though two
    // frames pass.
    const int32_t realtime2 = realtime.GetUpdateCount();
    Frame();
    Frame();
    EXPECT_EQ(4, onDemand.GetUpdateCount());
    EXPECT_EQ(3, onLoad.GetUpdateCount());
    EXPECT_EQ(realtime2 + 1, realtime.GetUpdateCount()) << "its period, not the edit";
}

TEST_F(CustomRenderTextureTest, GrabPassMaterialsAreRefusedAndTheSecondBufferFollowsTheTexture)
{
    Material* grabbing = New(Load(kGrabShader));
    grabbing->SetName("Grabbing");
    {
        // Capturing starts before Make because the refusal is logged while the texture awakes, not
        // when a frame runs.
        LogCapture log;
        CustomRenderTexture& refused = Make(8, 8, grabbing, CustomRenderTexture::kModeOnDemand);
        EXPECT_FALSE(GetCustomRenderTextureManager().IsRegistered(refused));
        EXPECT_EQ(1, log.Count("Material Grabbing used in Custom Render Texture crt uses Grab Pass which is not "
                               "allowed with Custom Render Texture. Texture will not be rendered."));
    }
    CustomRenderTexture& texture = Make(8, 8, ZoneMaterial(ColorRGBAf(1, 0, 0, 1)), CustomRenderTexture::kModeOnDemand);
    EXPECT_TRUE(GetCustomRenderTextureManager().IsRegistered(texture));
    texture.SetDoubleBuffered(true);
    EXPECT_EQ(nullptr, texture.GetRenderTarget()) << "not made before the tick";
    Frame();
    // The tick makes the second buffer and names it after the texture, "crt" giving "crt_2". From
    // then on it is the render target in place of the texture itself.
    RenderTexture* second = texture.GetSecondBuffer();
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(second, texture.GetRenderTarget());
    EXPECT_STREQ("crt_2", second->GetName());
    EXPECT_EQ(61u, second->GetHideFlags());
    EXPECT_TRUE(second->IsCreated());
    // Switching off also waits for the tick: the next frame drops the second buffer, and the
    // texture is its own target again.
    texture.SetDoubleBuffered(false);
    Frame();
    EXPECT_EQ(nullptr, texture.GetSecondBuffer());
    EXPECT_EQ(&texture, texture.GetRenderTarget());
}

TEST_F(CustomRenderTextureTest, AZoneLimitedUpdateChangesOnlyItsRectangleAndReadersUpdateAfterWhatTheyRead)
{
    // The reader is listed first, yet it sees what its source drew in the same frame.
    Material* readerMaterial = ZoneMaterial(ColorRGBAf(1, 1, 1, 1));
    CustomRenderTexture& reader = Make(8, 8, readerMaterial, CustomRenderTexture::kModeOnLoad);
    CustomRenderTexture& source = Make(8, 8, ZoneMaterial(ColorRGBAf(0, 1, 0, 1)), CustomRenderTexture::kModeOnLoad);
    // Set after the reader has awakened and with no RefreshDependencies, so the manager has to
    // notice the new texture during the frame and then order the two.
    readerMaterial->SetTexture(ID("_MainTex"), &source);
    // Centre 0.25, 0.75 with size 0.5 covers x 0 to 0.5 and y 0.5 to 1, which in 8 texels is
    // columns 0 to 3 and rows 4 to 7.
    const UpdateZoneInfo zone = Zone(0.25f, 0.75f, 0.5f, 0.5f);
    source.SetUpdateZones(&zone, 1);
    source.CheckConsistency();
    Frame();

    const Pixel black = {0, 0, 0, 255}, green = {0, 255, 0, 255};
    for (int32_t y = 0; y < 8; ++y)
        for (int32_t x = 0; x < 8; ++x)
        {
            // The reader has no zones and draws its whole area with white times the source. Both
            // are 8 x 8, so it samples at texel centres and must repeat the source exactly; drawn
            // too early, it would lack the green square.
            const Pixel expected = x < 4 && y >= 4 ? green : black;
            EXPECT_EQ(expected, ReadElement(source, 0, x, y)) << x << "," << y;
            EXPECT_EQ(expected, ReadElement(reader, 0, x, y)) << "reader " << x << "," << y;
        }
}

TEST_F(CustomRenderTextureTest, CubeFacesByMaskAndVolumeSlicesByZone)
{
    CustomRenderTexture& cube =
        Make(4, 4, ZoneMaterial(ColorRGBAf(1, 0, 0, 1)), CustomRenderTexture::kModeOnLoad, kTexDimCube);
    // One bit per face: 0x21 has bits 0 and 5 set, so faces 0 and 5 are drawn and the other four
    // keep the initialization colour.
    cube.SetCubemapFaceMask(0x21);
    CustomRenderTexture& volume =
        Make(4, 4, ZoneMaterial(ColorRGBAf(0, 0, 1, 1)), CustomRenderTexture::kModeOnLoad, kTexDim3D, 16);
    UpdateZoneInfo zone;
    // In depth the zone runs from 0.375 to 0.625, which in 16 slices is 6 to 10: slices 6, 7, 8
    // and 9.
    zone.updateZoneCenter = Vector3f(0.5f, 0.5f, 0.5f);
    zone.updateZoneSize = Vector3f(1.0f, 1.0f, 0.25f);
    volume.SetUpdateZones(&zone, 1);
    volume.CheckConsistency();
    CustomRenderTexture& beyond =
        Make(4, 4, ZoneMaterial(ColorRGBAf(0, 0, 1, 1)), CustomRenderTexture::kModeOnLoad, kTexDim3D, 4);
    // This zone runs from 0.65 to 1.15, or 2.6 to 4.6 in 4 slices. Slice 2 is drawn although the
    // zone begins past its middle, and the range ends at the last slice, 3.
    zone.updateZoneCenter.z = 0.9f;
    zone.updateZoneSize.z = 0.5f;
    beyond.SetUpdateZones(&zone, 1);
    beyond.CheckConsistency();
    {
        LogCapture log;
        Frame();
        EXPECT_EQ(0, log.Count("")) << log.Console();
    }

    const Pixel black = {0, 0, 0, 255}, red = {255, 0, 0, 255}, blue = {0, 0, 255, 255};
    for (int32_t face = 0; face < 6; ++face)
        EXPECT_EQ(face == 0 || face == 5 ? red : black, ReadElement(cube, face, 1, 1)) << "face " << face;
    for (int32_t slice = 0; slice < 16; ++slice)
        EXPECT_EQ(slice >= 6 && slice <= 9 ? blue : black, ReadElement(volume, slice, 2, 2)) << "slice " << slice;
    for (int32_t slice = 0; slice < 4; ++slice)
        EXPECT_EQ(slice >= 2 ? blue : black, ReadElement(beyond, slice, 0, 0)) << "slice " << slice;
}
} // namespace customtexturetest
