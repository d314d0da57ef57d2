// Reflection probes and their manager on Mesa: the texture a probe hands out by mode, the render schedule
// (time slicing over three or eight frames, one complete render per request, queued steps waiting while
// realtime probes are off, forced requests), the face-size clamp with its warnings, the HDR rule, the opaque
// background, and the tables that only cube probes enter.

#include "Runtime/Camera/Tests/ReflectionProbeGLES.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Graphics/GeneratedTextures.h"
#include "Runtime/Graphics/GraphicsFormat.h"
#include "Runtime/Shaders/GraphicsCaps.h"
#include "Tests/Support/BuiltinTextureCleanup.h"
#include "Tests/Support/LogCapture.h"

namespace
{
// Drives the shared probe manager on a GLES device and checks its step lists, the probes' runtime
// state, log lines and read-back pixels. RenderProbe puts work on the immediate or the queued step
// list, and later calls of Update run it, so the tests advance frames by calling Update
// themselves. The scene tests go one stage further and read what a camera sees on a reflective
// sphere; with baked probes they call RebuildTables first, because the camera works from the
// manager's tables and not from the probes. Manager, quality settings, graphics caps and callback
// record are shared state, so changed values are put back.
class ReflectionProbeTest : public ReflectionProbeGLESTest
{
protected:
    // Updates until the manager reports a finished time-sliced render; the number of updates, at most `limit`.
    int32_t UpdatesUntilFinished(int32_t limit)
    {
        // Frames count from 1, so the result includes the update that finished the render: a
        // render done in the third call gives 3.
        for (int32_t frame = 1; frame <= limit; ++frame)
            if (GetReflectionProbes().Update())
                return frame;
        // No finish within the limit. No frame count is negative, so a comparison with an expected
        // number fails.
        return -1;
    }
};

TEST_F(ReflectionProbeTest, TheTextureFollowsTheMode)
{
    // Two separate cubes, so that comparing pointers tells which of the two slots GetTexture read.
    RenderTexture& baked = NewCube(16);
    RenderTexture& custom = NewCube(16);
    ReflectionProbe& probe = MakeProbe("Probe", Vector3f(0, 0, 0));
    probe.SetBakedTexture(&baked);
    probe.SetCustomBakedTexture(&custom);
    struct Case
    {
        int32_t mode;
        Texture* expected;
    };
    // A realtime probe that never finished a render still shows its baked texture.
    for (const Case& c : {Case{0, &baked}, Case{1, &baked}, Case{2, &custom}})
    {
        probe.SetMode(c.mode);
        EXPECT_EQ(c.expected, probe.GetTexture()) << "mode " << c.mode;
    }
    // The capture starts after the valid modes. SetMode and GetTexture together must log the
    // unknown mode once, not once each.
    LogCapture log;
    probe.SetMode(3);
    EXPECT_EQ(nullptr, probe.GetTexture());
    EXPECT_EQ(1, log.Count("Unknown probe mode: 3"));
}

TEST_F(ReflectionProbeTest, TimeSlicingSpreadsOneProbeOverItsFrames)
{
    struct Case
    {
        int32_t slicing;
        int32_t frames;
    };
    // An update takes one queued step, so the length of the queue after the request is also the
    // number of updates to the finish. With all faces at once the 3 steps are: render the faces,
    // convolve the first mip, convolve the rest and publish.
    for (const Case& c : {Case{ReflectionProbe::kAllFacesAtOnce, 3}, Case{ReflectionProbe::kIndividualFaces, 8}})
    {
        // A new probe for each pass, so the runtime state checked below cannot be left over from
        // the pass before.
        ReflectionProbe& probe = MakeProbe("Sliced", Vector3f(0, 0, 0));
        GetReflectionProbes().RenderProbe(probe, c.slicing, kInstanceIDNone, false);
        EXPECT_EQ(size_t(c.frames), GetReflectionProbes().GetQueuedSteps().size());
        // The limit of 10 lies above the longest case of 8, so a render that is one or two frames
        // late reports its real number instead of -1.
        EXPECT_EQ(c.frames, UpdatesUntilFinished(10)) << "slicing " << c.slicing;
        EXPECT_NE(ReflectionProbe::kNeverRendered, probe.GetRuntime().lastRenderedFrame);
        EXPECT_TRUE(probe.GetRuntime().ownTextureValid);
        EXPECT_FALSE(probe.GetRuntime().scheduled);
        EXPECT_TRUE(GetReflectionProbes().GetQueuedSteps().empty());
    }
}

TEST_F(ReflectionProbeTest, RequestsInOneFrameQueueOnceUnlessForced)
{
    ReflectionProbe& complete = MakeProbe("Complete", Vector3f(0, 0, 0));
    GetReflectionProbes().RenderProbe(complete, ReflectionProbe::kNoTimeSlicing, kInstanceIDNone, false);
    GetReflectionProbes().RenderProbe(complete, ReflectionProbe::kNoTimeSlicing, kInstanceIDNone, false);
    // The second request finds the probe's complete render already waiting and adds nothing.
    // Complete renders go to the immediate list, not to the queued steps.
    EXPECT_EQ(1u, GetReflectionProbes().GetImmediateSteps().size());
    // A complete render is no time-sliced finish, and runs within the frame.
    EXPECT_FALSE(GetReflectionProbes().Update());
    EXPECT_TRUE(GetReflectionProbes().GetImmediateSteps().empty());
    EXPECT_TRUE(complete.GetRuntime().ownTextureValid);

    ReflectionProbe& sliced = MakeProbe("Sliced", Vector3f(0, 0, 0));
    ReflectionProbes& probes = GetReflectionProbes();
    probes.RenderProbe(sliced, ReflectionProbe::kAllFacesAtOnce, kInstanceIDNone, false);
    // One update runs the face step, which leaves 2 of the 3 steps and a target set lent to the
    // probe until its render ends.
    probes.Update();
    // Kept in a local, because the forced request clears the probe's own pointer while the free
    // flag of the set still has to be read.
    ReflectionProbeTargetSet* borrowed = sliced.GetRuntime().targetSet;
    ASSERT_NE(nullptr, borrowed);
    EXPECT_FALSE(borrowed->free);
    // Not forced: the render under way goes on alone.
    probes.RenderProbe(sliced, ReflectionProbe::kAllFacesAtOnce, kInstanceIDNone, false);
    EXPECT_EQ(2u, probes.GetQueuedSteps().size());
    // Forced: the borrowed set goes back; the two earlier steps stay ahead of the three new ones.
    probes.RenderProbe(sliced, ReflectionProbe::kAllFacesAtOnce, kInstanceIDNone, true);
    EXPECT_TRUE(borrowed->free);
    EXPECT_EQ(nullptr, sliced.GetRuntime().targetSet);
    ASSERT_EQ(5u, probes.GetQueuedSteps().size());
    // The first render's face step has already run, so its remainder starts with a convolve step.
    // The new render starts at index 2 with its faces.
    EXPECT_EQ(kProbeStepConvolveFirstMip, probes.GetQueuedSteps()[0].kind);
    EXPECT_EQ(kProbeStepConvolveRestAndPublish, probes.GetQueuedSteps()[1].kind);
    EXPECT_EQ(kProbeStepRenderFaces, probes.GetQueuedSteps()[2].kind);
}

TEST_F(ReflectionProbeTest, QueuedStepsWaitWhileRealtimeProbesAreOff)
{
    ReflectionProbe& probe = MakeProbe("Probe", Vector3f(0, 0, 0));
    // Switched off before the requests: they are still accepted and queued, and it is Update that
    // holds them back.
    CurrentQuality().realtimeReflectionProbes = false;
    GetReflectionProbes().RenderProbe(probe, ReflectionProbe::kAllFacesAtOnce, kInstanceIDNone, false);
    GetReflectionProbes().RenderProbe(MakeProbe("Complete", Vector3f(0, 0, 0)), ReflectionProbe::kNoTimeSlicing,
                                      kInstanceIDNone, false);
    // Four updates are more than the three steps need, so a queue that did not wait would report
    // its finish inside this loop.
    for (int frame = 0; frame < 4; ++frame)
        EXPECT_FALSE(GetReflectionProbes().Update());
    EXPECT_EQ(3u, GetReflectionProbes().GetQueuedSteps().size());
    EXPECT_EQ(1u, GetReflectionProbes().GetImmediateSteps().size());
    CurrentQuality().realtimeReflectionProbes = true;
    // Still three updates after the four idle ones: waiting uses up no step. The complete render
    // leaves the immediate list during the same updates and is not reported as a finish.
    EXPECT_EQ(3, UpdatesUntilFinished(5));
    EXPECT_TRUE(GetReflectionProbes().GetImmediateSteps().empty());
}

TEST_F(ReflectionProbeTest, RequestsForUnregisteredProbesAreIgnored)
{
    ReflectionProbe& probe = MakeProbe("Off", Vector3f(0, 0, 0));
    // Disabling takes the probe out of the manager, so the request below must end in a warning and
    // leave both lists empty.
    probe.SetEnabled(false);
    LogCapture log;
    GetReflectionProbes().RenderProbe(probe, ReflectionProbe::kNoTimeSlicing, kInstanceIDNone, false);
    EXPECT_EQ(1, log.Count("Attempting to update a disabled Reflection Probe. Action will be ignored."));
    EXPECT_TRUE(GetReflectionProbes().GetImmediateSteps().empty());
    EXPECT_TRUE(GetReflectionProbes().GetQueuedSteps().empty());
}

// The callback receives nothing but a camera, so the probe to schedule is passed through this
// static. Null makes the callback do nothing.
ReflectionProbe* s_ScheduledWhileRendering = nullptr;
void ScheduleWhileRendering(Camera*)
{
    // Runs while the manager is inside Update. It calls ScheduleStep directly, the same call the
    // test repeats after the update to show that only the moment makes the difference.
    if (s_ScheduledWhileRendering != nullptr)
        GetReflectionProbes().ScheduleStep(*s_ScheduledWhileRendering, 63, kProbeStepComplete);
}

TEST_F(ReflectionProbeTest, RequestsWhileTheProbesRenderAreRefused)
{
    ReflectionProbe& probe = MakeProbe("Inner", Vector3f(0, 0, 0));
    GetReflectionProbes().RenderProbe(probe, ReflectionProbe::kNoTimeSlicing, kInstanceIDNone, false);
    s_ScheduledWhileRendering = &probe;
    // Registered just around the one Update, since the record is shared and would call the
    // function for other cameras' renders too.
    GetModuleCallbackRecord().beginCameraRender.Register(&ScheduleWhileRendering);
    LogCapture log;
    GetReflectionProbes().Update();
    GetModuleCallbackRecord().beginCameraRender.Unregister(&ScheduleWhileRendering);
    s_ScheduledWhileRendering = nullptr;
    // The callback fires once for each of the six cube faces, and each of those requests is
    // refused with its own message.
    EXPECT_EQ(6, log.Count("Reflection Probe 'Inner' cannot schedule a refresh at this point. Recursive rendering "
                           "has been detected."));
    // The outer step has run and the six refused ones left nothing behind, so the request below
    // starts from an empty list.
    EXPECT_TRUE(GetReflectionProbes().GetImmediateSteps().empty());
    // Outside the update the same request queues.
    GetReflectionProbes().ScheduleStep(probe, 63, kProbeStepComplete);
    EXPECT_EQ(1u, GetReflectionProbes().GetImmediateSteps().size());
}

TEST_F(ReflectionProbeTest, RemovingAProbeDropsItsStepsAndTexture)
{
    ReflectionProbe& probe = MakeProbe("Probe", Vector3f(0, 0, 0));
    GetReflectionProbes().RenderProbe(probe, ReflectionProbe::kNoTimeSlicing, kInstanceIDNone, false);
    // The first render is completed so that the probe has a texture of its own to lose.
    GetReflectionProbes().Update();
    ASSERT_NE(nullptr, probe.GetRuntime().ownTexture);
    // Sliced and not updated, so steps are still waiting when the probe is disabled.
    GetReflectionProbes().RenderProbe(probe, ReflectionProbe::kAllFacesAtOnce, kInstanceIDNone, false);
    // Disabling has to undo both: steps left behind would refer to a probe the manager no longer
    // has, and the texture was made for its renders.
    probe.SetEnabled(false);
    EXPECT_TRUE(GetReflectionProbes().GetQueuedSteps().empty());
    EXPECT_EQ(nullptr, probe.GetRuntime().ownTexture);
    EXPECT_FALSE(probe.GetRuntime().ownTextureValid);
}

TEST_F(ReflectionProbeTest, FaceSizesAreClampedWithAWarningPerTexture)
{
    struct Case
    {
        int32_t resolution;
        int32_t size;
        const char* warning;
    };
    // The last case searches for the words both warnings share, so a count of zero rules out
    // either of them for a size within the range.
    const Case cases[] = {
        {8, 16, "The minimum cubemap resolution is 16. The reflection probe 'Probe' will use this resolution"},
        {4096, 2048, "The maximum cubemap resolution is 2048. The reflection probe 'Probe' will use this resolution"},
        {32, 32, "cubemap resolution is"},
    };
    for (const Case& c : cases)
    {
        ReflectionProbe& probe = MakeProbe("Probe", Vector3f(0, 0, 0), ReflectionProbe::kModeRealtime, c.resolution);
        LogCapture log;
        // Called directly instead of through a render, so that one texture is made and one warning
        // can be counted. The texture is then destroyed by this test.
        RenderTexture* texture = GetReflectionProbes().CreateProbeTexture(probe, false, "");
        ASSERT_NE(nullptr, texture);
        EXPECT_EQ(c.size, texture->GetWidth());
        EXPECT_EQ(kTexDimCube, texture->GetDimension());
        // A warning is expected just where the size changed: 8 becomes 16 and 4096 becomes 2048,
        // while 32 stays 32.
        EXPECT_EQ(c.size == c.resolution ? 0 : 1, log.Count(c.warning)) << c.resolution;
        DestroyObjectHighLevel(texture);
    }
    // A render at resolution 8 makes its target pair and its own texture: one warning each.
    ReflectionProbe& small = MakeProbe("Probe", Vector3f(0, 0, 0), ReflectionProbe::kModeRealtime, 8);
    LogCapture log;
    GetReflectionProbes().RenderProbe(small, ReflectionProbe::kNoTimeSlicing, kInstanceIDNone, false);
    GetReflectionProbes().Update();
    EXPECT_EQ(3, log.Count("The minimum cubemap resolution is 16."));
    ASSERT_NE(nullptr, small.GetRuntime().ownTexture);
    EXPECT_EQ(16, small.GetRuntime().ownTexture->GetWidth());
}

TEST_F(ReflectionProbeTest, HDRIsDroppedWhereTheDeviceHDRFormatIsNotFloat)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    // The caps are shared by the process, so the device's own format is saved before the loop
    // replaces it. Replacing it lets one device go through both outcomes.
    const uint32_t saved = caps.defaultFormats[kDefaultFormatHDR];
    for (const uint32_t format : {uint32_t(kFormatRGBA8_UNorm), uint32_t(kFormatRGBA16_SFloat)})
    {
        caps.defaultFormats[kDefaultFormatHDR] = format;
        ReflectionProbe& probe = MakeProbe("Probe", Vector3f(0, 0, 0));
        // HDR is set before the capture starts: the loss of the setting and its warning are
        // expected from AwakeFromLoad.
        probe.SetHDR(true);
        LogCapture log;
        probe.AwakeFromLoad(kDidLoadFromDisk);
        const bool floating = IsFloatFormat(format);
        EXPECT_EQ(floating, probe.GetHDR());
        EXPECT_EQ(floating ? 0 : 1, log.Count("HDR Render Texture not supported, disabling HDR on reflection probe."));
    }
    // A failed EXPECT does not leave the function, so the format is restored then too. An ASSERT
    // in the loop would skip this line.
    caps.defaultFormats[kDefaultFormatHDR] = saved;
}

TEST_F(ReflectionProbeTest, ABackgroundWithoutAlphaRendersOpaque)
{
    ReflectionProbe& probe = MakeProbe("Probe", Vector3f(0, 0, 0));
    probe.SetClearFlags(Camera::kSolidColor);
    probe.SetBackgroundColor(ColorRGBAf(0.5f, 0.25f, 0.75f, 0.0f));
    GetReflectionProbes().RenderProbe(probe, ReflectionProbe::kNoTimeSlicing, kInstanceIDNone, false);
    GetReflectionProbes().Update();
    RenderTexture* texture = probe.GetRuntime().ownTexture;
    ASSERT_NE(nullptr, texture);
    // With a finished render the probe hands out its own texture instead of the baked one.
    EXPECT_EQ(texture, probe.GetTexture());
    // The channels times 255 round to 128, 64 and 191. Alpha was given as 0 and has to come out as
    // 255 on all six faces.
    for (int32_t face = 0; face < 6; ++face)
        ExpectNear(Pixel{128, 64, 191, 255}, FaceCentre(*texture, face), 1);
}

TEST_F(ReflectionProbeTest, OnlyCubeProbesEnterTheTables)
{
    ReflectionProbe& cube = MakeProbe("Cube", Vector3f(1, 2, 3), ReflectionProbe::kModeBaked);
    // The box centre is position plus offset, (1, 2, 3) + (0, 1, 0) = (1, 3, 3). The extent is
    // half the absolute size, so (-4, 2, 6) gives (2, 1, 3).
    cube.SetBoxSize(Vector3f(-4, 2, 6));
    cube.SetBoxOffset(Vector3f(0, 1, 0));
    ReflectionProbe& card = MakeProbe("Card", Vector3f(0, 0, 0), ReflectionProbe::kModeBaked);
    card.SetProbeType(ReflectionProbe::kTypeCard);
    ReflectionProbes& probes = GetReflectionProbes();
    probes.RebuildTables();
    ASSERT_EQ(1u, probes.GetProbeData().size());
    EXPECT_EQ(0, cube.GetRuntime().managerSlot);
    // A slot of -1 marks a probe without a table entry. The slot is an index into the tables, so 0
    // for the cube matches the entry read below.
    EXPECT_EQ(-1, card.GetRuntime().managerSlot);
    EXPECT_EQ(cube.GetInstanceID(), probes.GetProbeData()[0].probeID);
    // Negative sizes give the same box as positive ones.
    EXPECT_EQ(Vector3f(1, 3, 3), probes.GetProbeBoxes()[0].m_Center);
    EXPECT_EQ(Vector3f(2, 1, 3), probes.GetProbeBoxes()[0].m_Extent);
    // No probe texture: the black cube, as for the default reflection without a texture.
    EXPECT_EQ(GetBlackCubeTextureID(), probes.GetProbeData()[0].texture);
    EXPECT_EQ(GetBlackCubeTextureID(), probes.GetDefaultReflectionData()[0].data.texture);
    // The second default entry has an infinite box, so it covers a node wherever it lies.
    EXPECT_TRUE(std::isinf(probes.GetDefaultReflectionData()[1].box.m_Extent.x));
}
} // namespace

namespace
{
// Adds the built-in textures and a sphere to the base fixture. What is set up last is taken down
// first.
class ReflectionProbeSceneTest : public ReflectionProbeGLESTest
{
protected:
    // The default reflection is the built-in black cube.
    void SetUp() override
    {
        ReflectionProbeGLESTest::SetUp();
        InitializeBuiltinTextures();
    }
    void TearDown() override
    {
        // Renderers go while the built-in textures still exist. The list is then emptied, so the
        // base tear-down finds no pointers to destroyed objects.
        for (GameObject* go : m_GameObjects)
            DestroyGameObject(*go);
        m_GameObjects.clear();
        DestroyBuiltinTextures();
        ReflectionProbeGLESTest::TearDown();
    }
    // A baked probe whose cube is one colour on every face.
    ReflectionProbe& ColouredProbe(const char* name, const Vector3f& position, const Vector3f& boxSize,
                                   const ColorRGBAf& color)
    {
        RenderTexture& cube = NewCube(16);
        // With the same colour on all faces the reflected direction does not matter, and a pixel
        // depends on the probes' blend alone.
        for (int32_t face = 0; face < 6; ++face)
            FillFace(cube, face, color);
        // Baked mode hands out the assigned cube directly, so no probe render is needed before the
        // camera looks.
        ReflectionProbe& probe = MakeProbe(name, position, ReflectionProbe::kModeBaked);
        probe.SetBakedTexture(&cube);
        probe.SetBoxSize(boxSize);
        return probe;
    }
    MeshRenderer& MakeSphere(const Vector3f& position)
    {
        Material* material = Material::CreateMaterial(LoadPlayerDataShader("Reflective.shader"), 0);
        m_Objects.insert(m_Objects.begin(), material);
        // MakeQuad builds the object and its renderer, and the mesh is swapped afterwards. Scale 1
        // gives the sphere bounds 1 wide, which the blend weights of the tests count on.
        MeshRenderer& renderer = MakeQuad("Sphere", position, {material});
        renderer.SetMeshID(SphereMesh().GetInstanceID());
        renderer.GetGameObjectPtr()->GetTransformPtr()->SetLocalScale(Vector3f(1, 1, 1));
        return renderer;
    }
};

TEST_F(ReflectionProbeSceneTest, AReflectiveSphereBlendsTheProbesAroundIt)
{
    // Red on the left, blue on the right; each box 2 wide, meeting at x = 0.
    ColouredProbe("Left", Vector3f(-1, 0, 0), Vector3f(2, 2, 2), ColorRGBAf(1, 0, 0, 1));
    ColouredProbe("Right", Vector3f(1, 0, 0), Vector3f(2, 2, 2), ColorRGBAf(0, 0, 1, 1));
    // Position, box and texture must be final here, since the tables are filled from the probes at
    // this call.
    GetReflectionProbes().RebuildTables();
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 0, 1));
    struct Case
    {
        float x;
        Pixel expected;
    };
    // Bounds x from -0.75 to 0.25: three quarters in the red box, w0 / (w0 + w1) = 0.75. Centred: half each.
    // Outside both boxes: the default reflection, the black cube.
    for (const Case& c :
         {Case{-0.25f, {191, 0, 64, 255}}, Case{0.0f, {128, 0, 128, 255}}, Case{0.25f, {64, 0, 191, 255}}})
    {
        MeshRenderer& sphere = MakeSphere(Vector3f(c.x, 0, 0));
        const std::vector<Pixel> pixels = Render(camera);
        // A unit covers 32 pixels, so this follows the sphere's centre: x = -0.25 gives column 24,
        // 0 gives 32 and 0.25 gives 40. The products are whole numbers, so the cast loses nothing.
        ExpectNear(c.expected, At(pixels, 32 + int(c.x * 32), 32), 3);
        GameObject* go = sphere.GetGameObjectPtr();
        // Taken off the list first, or TearDown would destroy the object again. It has to go
        // before the next pass, where it would overlap the new sphere.
        m_GameObjects.erase(std::find(m_GameObjects.begin(), m_GameObjects.end(), go));
        DestroyGameObject(*go);
    }
    // The probe boxes end at z = 1 and this sphere begins at 4.5, so neither takes part.
    MakeSphere(Vector3f(0, 0, 5));
    ExpectNear(Pixel{0, 0, 0, 255}, At(Render(camera), 32, 32), 1);
}

TEST_F(ReflectionProbeSceneTest, ARealtimeProbeShowsItsSurroundingsOnTheSphere)
{
    // The probe between six walls renders them; the sphere in front of the camera reflects the -Z wall back
    // at it at its centre.
    MakeWalls(Vector3f(0, 0, 0), 3.0f);
    ReflectionProbe& probe = MakeProbe("Walls", Vector3f(0, 0, 0));
    // Twice the wall distance of 3, so the faces of the probe's box lie on the walls.
    probe.SetBoxSize(Vector3f(6, 6, 6));
    GetReflectionProbes().RenderProbe(probe, ReflectionProbe::kNoTimeSlicing, kInstanceIDNone, false);
    GetReflectionProbes().Update();
    // Without a finished render the probe would fall back to its baked texture, and none is set.
    ASSERT_TRUE(probe.GetRuntime().ownTextureValid);
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 0, 1));
    // Between the -Z wall at -3 and the front of the sphere at -0.5, so no wall hides the sphere.
    camera.GetGameObjectPtr()->GetTransformPtr()->SetPosition(Vector3f(0, 0, -2));
    MakeSphere(Vector3f(0, 0, 0));
    const std::vector<Pixel> pixels = Render(camera);
    // Cube faces are numbered +X, -X, +Y, -Y, +Z, -Z from 0, so 5 is the -Z wall.
    ExpectNear(WallPixel(5), At(pixels, 32, 32), 3);
}

TEST_F(ReflectionProbeSceneTest, CameraCullingListsEveryProbeWithItsVisibility)
{
    ColouredProbe("Seen", Vector3f(0, 0, 0), Vector3f(1, 1, 1), ColorRGBAf(1, 0, 0, 1));
    ColouredProbe("Behind", Vector3f(0, 0, -30), Vector3f(1, 1, 1), ColorRGBAf(0, 0, 1, 1));
    GetReflectionProbes().RebuildTables();
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 0, 1));
    GetRendererScene().ApplyPendingChanges();
    CullResults results;
    camera.Cull(results);
    // Has to follow Cull and come before the list of visible probes is read.
    results.PrepareForRendering();
    // A culled probe stays in the list and is merely flagged, so its entry keeps the index of its
    // slot in the table.
    ASSERT_EQ(2u, results.visibleReflectionProbes.size());
    EXPECT_TRUE(results.visibleReflectionProbes[0].visible);
    EXPECT_FALSE(results.visibleReflectionProbes[1].visible);
    EXPECT_EQ(1u, results.visibleReflectionProbes[1].index);
}
} // namespace

namespace
{
TEST_F(ReflectionProbeTest, ACardProbeRendersTheViewInFrontOfIt)
{
    // The card at the origin faces -z (its forward +z is looked back along): the wall at z = -2 fills it.
    MakeQuad("Wall", Vector3f(0, 0, -2), {Opaque(ColorRGBAf(0, 1, 0, 1))}, 20.0f);
    ReflectionProbe& card = MakeProbe("Card", Vector3f(0, 0, 0));
    card.SetProbeType(ReflectionProbe::kTypeCard);
    card.SetClearFlags(Camera::kSolidColor);
    // Red behind a green wall: a card that looked the other way would read back red.
    card.SetBackgroundColor(ColorRGBAf(1, 0, 0, 1));
    // The wall has to be in the scene before the probe renders, and this is what brings it in.
    GetRendererScene().ApplyPendingChanges();
    GetReflectionProbes().RenderProbe(card, ReflectionProbe::kNoTimeSlicing, kInstanceIDNone, false);
    GetReflectionProbes().Update();
    RenderTexture* texture = card.GetRuntime().ownTexture;
    ASSERT_NE(nullptr, texture);
    EXPECT_EQ(kTexDim2D, texture->GetDimension());
    // The screenshot reads the active target, so the card's texture is made active for it and
    // released before the comparison.
    ASSERT_TRUE(RenderTexture::SetActive(texture));
    std::vector<uint8_t> pixel(4);
    ASSERT_TRUE(m_Device->CaptureScreenshot(RectInt(8, 8, 1, 1), pixel.data()));
    RenderTexture::SetActive(nullptr);
    ExpectNear(Pixel{0, 255, 0, 255}, Pixel{pixel[0], pixel[1], pixel[2], pixel[3]});
}
} // namespace
