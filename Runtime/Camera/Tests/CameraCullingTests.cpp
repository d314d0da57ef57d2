// Cameras culling and rendering through the camera loop: the refusals of recursive culls and renders and of
// a camera made invalid by its own callbacks, the loop's callbacks as a table, visibility notifications and
// "OnWillRenderObject", the culling results' queue and will-render callbacks, and the culling parameters.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraCullingParameters.h"
#include "Runtime/Camera/CameraMessages.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Camera/WillRenderCameraInfo.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/Tests/MeshTestSupport.h"
#include "Runtime/Graphics/QualitySettings.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Jobs/BatchedJobs.h"
#include "Runtime/Jobs/Internal/JobQueue.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/TestScreenManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

// Counts a camera's and a renderer's messages on its game object and runs a test's hooks in them.
class CameraCallbackProbe : public Component
{
    ZORVA_DECLARE_OBJECT(CameraCallbackProbe, Component)
public:
    CameraCallbackProbe(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}
    // Wires each message to its handler. The class registration macro below the class names this
    // function as its callback, so the wiring belongs to the class and not to single probes.
    static void InitializeClass()
    {
        RegisterMessageCallback<&CameraCallbackProbe::OnPreCullMessage>(kPreCull);
        RegisterMessageCallback<&CameraCallbackProbe::OnPreRenderMessage>(kPreRender);
        RegisterMessageCallback<&CameraCallbackProbe::OnPostRenderMessage>(kPostRender);
        RegisterMessageCallback<&CameraCallbackProbe::OnWillRenderMessage>(kOnWillRenderObject);
        RegisterMessageCallback<&CameraCallbackProbe::OnVisibleMessage>(kBecameVisible);
        RegisterMessageCallback<&CameraCallbackProbe::OnInvisibleMessage>(kBecameInvisible);
    }
    // Reports a bit only for "OnWillRenderObject", and only while wantsWillRender is set. The
    // tests follow each change of the flag with UpdateSupportedMessages on the game object, which
    // makes the new answer count.
    uint32_t GetSupportedMessages() override
    {
        // The ID is checked first because shifting a 32-bit 1u by 32 or more places is undefined;
        // an ID too large for the mask yields 0.
        return wantsWillRender && kOnWillRenderObject.messageID < 32 ? 1u << kOnWillRenderObject.messageID : 0u;
    }
    // The counter goes up while the argument is evaluated, before the hook runs, so a hook that
    // reads it finds the current message already counted.
    void OnPreCullMessage() { Run(++preCull, onPreCull); }
    void OnPreRenderMessage() { Run(++preRender, onPreRender); }
    void OnPostRenderMessage() { Run(++postRender, onPostRender); }
    void OnWillRenderMessage() { Run(++willRender, onWillRender); }
    void OnVisibleMessage() { ++visible; }
    void OnInvisibleMessage() { ++invisible; }

    // Totals since the probe was made. The tests don't reset them between frames, so an
    // expectation after the third frame includes the first two.
    int preCull = 0, preRender = 0, postRender = 0, willRender = 0, visible = 0, invisible = 0;
    bool wantsWillRender = false;
    // A hook stays in place until it is assigned again. The tests' lambdas capture locals by
    // reference, so no message may reach a hook once those locals are gone.
    std::function<void()> onPreCull, onPreRender, onPostRender, onWillRender;

private:
    // The int is ignored; it only lets each handler count and run its hook in one expression.
    static void Run(int, const std::function<void()>& hook)
    {
        // Calling an empty std::function throws, and most tests leave the hooks unset.
        if (hook)
            hook();
    }
};
ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(CameraCallbackProbe, 980201, kTypeNoFlags, &CameraCallbackProbe::InitializeClass,
                                      nullptr, nullptr)
ZORVA_REGISTER_TEST_CLASS(CameraCallbackProbe)

namespace
{
using meshtest::MeshDeviceTest;

// Builds small scenes of cameras and one-triangle tiles, drives the render loop by hand and
// destroys in TearDown what the tests made. Each test gets a fresh fixture object, so the lists
// and the shared mesh start empty.
class CameraCullingTest : public MeshDeviceTest
{
protected:
    void SetUp() override
    {
        // The render-node fills use the default material, made on first use: a test that makes it removes it.
        const size_t before = Object::GetLoadedObjectCount();
        // Asked for before the base set-up and destroyed after the base tear-down, so the
        // material's life encloses the base fixture's whole run.
        m_DefaultMaterial = Material::GetDefaultMaterial();
        // An unchanged object count means the material existed already. The pointer is then
        // dropped, so that TearDown leaves that material alone.
        if (Object::GetLoadedObjectCount() == before)
            m_DefaultMaterial = nullptr;
        MeshDeviceTest::SetUp();
        m_PreviousScreen = GetScreenManagerPtr();
        // A 2:1 screen, so the orthographic view is twice as wide as it is high. The tests place
        // tiles well inside or far outside it, not near its edge.
        m_Screen.width = 200;
        m_Screen.height = 100;
        SetScreenManager(&m_Screen);
    }
    // Undoes the set-up in reverse: users of a resource go before the resource, and the screen and
    // the base fixture go after the objects that may still refer to them.
    void TearDown() override
    {
        for (GameObject* go : m_GameObjects)
            DestroyGameObject(*go);
        // Textures follow the game objects because a camera may still have one as its target, as
        // camera D does in the loop table.
        for (RenderTexture* texture : m_Textures)
            DestroyObjectHighLevel(texture);
        // Removing a renderer is queued by the scene and not done at once; this carries out the
        // removals left by the destroyed tiles before the base fixture is torn down.
        GetRendererScene().ApplyPendingChanges();
        SetScreenManager(m_PreviousScreen);
        MeshDeviceTest::TearDown();
        if (m_DefaultMaterial != nullptr)
            DestroyObjectHighLevel(m_DefaultMaterial);
    }
    // A camera and the probe on the same game object. The pointers own nothing; they last until
    // TearDown destroys the game object.
    struct Viewer
    {
        Camera* camera;
        CameraCallbackProbe* probe;
    };
    // Orthographic, size 5, at (0, 0, -10) looking along +z.
    Viewer MakeCamera(const char* name, float depth, bool enabled = true)
    {
        GameObject& go = NewGameObject(name);
        // Recorded right after creation, so the object is destroyed even if a later assertion ends
        // the test early.
        m_GameObjects.push_back(&go);
        go.GetTransformPtr()->SetPosition(Vector3f(0, 0, -10));
        CameraCallbackProbe& probe = AddComponent<CameraCallbackProbe>(go);
        Camera& camera = AddComponent<Camera>(go);
        // The camera is set up while disabled and gets its final state at the end, so it is
        // enabled with its depth and projection already in place.
        camera.SetEnabled(false);
        camera.SetDepth(depth);
        camera.SetOrthographic(true);
        camera.SetOrthographicSize(5);
        camera.SetClearFlags(Camera::kSolidColor);
        camera.SetHDR(false);
        camera.SetEnabled(enabled);
        return Viewer{&camera, &probe};
    }
    struct Tile
    {
        MeshRenderer* renderer;
        CameraCallbackProbe* probe;
    };
    // Makes a tile that shares one mesh with the test's other tiles. With wantsWillRender the
    // probe already asks for "OnWillRenderObject" when the renderer is added; the test of a late
    // request takes the other order.
    Tile MakeTile(const char* name, const Vector3f& position, bool wantsWillRender = false)
    {
        if (m_Mesh == nullptr)
        {
            m_Mesh = NewMesh();
            // A triangle one unit wide and high in the plane z = 0, centred on the tile's
            // position: a tile at x = 1 spans 0.5 to 1.5.
            const Vector3f positions[3] = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0, 0.5f, 0}};
            m_Mesh->SetVertices(positions, 3);
            const uint32_t triangle[3] = {0, 1, 2};
            EXPECT_TRUE(m_Mesh->SetIndices(triangle, 3, 0, kPrimitiveTriangles));
        }
        GameObject& go = NewGameObject(name);
        m_GameObjects.push_back(&go);
        go.GetTransformPtr()->SetPosition(position);
        CameraCallbackProbe& probe = AddComponent<CameraCallbackProbe>(go);
        probe.wantsWillRender = wantsWillRender;
        // The probe was added with its flag still false, so the game object has to ask it again
        // after the flag is set.
        go.UpdateSupportedMessages();
        MeshRenderer& renderer = AddComponent<MeshRenderer>(go);
        renderer.SetMeshID(m_Mesh->GetInstanceID());
        return Tile{&renderer, &probe};
    }
    RenderTexture& NewTexture()
    {
        RenderTexture* texture = CreateObjectFromCode<RenderTexture>();
        texture->SetWidth(16);
        texture->SetHeight(16);
        m_Textures.push_back(texture);
        return *texture;
    }
    // Plays one frame: cameras with a target texture first, then the on-screen ones, then the
    // scene's end of frame. Tests that call Cull or a standalone render directly skip all of this.
    static void Frame()
    {
        GetRenderManager().RenderOffscreenCameras();
        GetRenderManager().RenderCameras(0);
        GetRendererScene().EndFrame();
    }
    // Tells whether the manager lists the camera, not whether it renders: during the loop a camera
    // disabled by a callback is still listed.
    static bool OnScreen(const Camera& camera)
    {
        const dynamic_array<InstanceID>& list = GetRenderManager().GetOnScreenCameras();
        return std::find(list.begin(), list.end(), camera.GetInstanceID()) != list.end();
    }

    std::vector<GameObject*> m_GameObjects;
    std::vector<RenderTexture*> m_Textures;
    Mesh* m_Mesh = nullptr;
    // Null when the default material was there before the test, and so isn't the test's to
    // destroy.
    Material* m_DefaultMaterial = nullptr;
    TestScreenManager m_Screen;
    ScreenManager* m_PreviousScreen = nullptr;
};

TEST_F(CameraCullingTest, TheLoopCullsTheTileVisibleOnceAndInvisibleInTheFrameTheCameraLooksAway)
{
    Viewer view = MakeCamera("cam", 0);
    Tile tile = MakeTile("tile", Vector3f(1, 1, 0));
    Tile away = MakeTile("away", Vector3f(40, 0, 0));
    Frame();
    // The second frame sees the same tile again. The visible count must stay at 1, since the
    // message marks a change and isn't sent per frame.
    Frame();
    EXPECT_EQ(2, view.probe->preCull);
    EXPECT_EQ(2, view.probe->postRender);
    EXPECT_EQ(1, tile.probe->visible);
    EXPECT_EQ(0, tile.probe->invisible);
    EXPECT_EQ(0, away.probe->visible);
    // The view is now centred on x = 100, which leaves the first tile 99 units and the other 60
    // units off its axis. The second tile was out of view all along and gets no message.
    view.camera->GetGameObject().GetTransformPtr()->SetPosition(Vector3f(100, 0, -10));
    Frame();
    EXPECT_EQ(1, tile.probe->invisible);
    EXPECT_EQ(0, away.probe->visible);
}

TEST_F(CameraCullingTest, RecursiveCullsAndRendersAndAnInvalidatedCameraAreRefusedAndTheOuterOnesComplete)
{
    Viewer view = MakeCamera("Watcher", 0);
    Tile tile = MakeTile("tile", Vector3f(0, 0, 0));
    // Culls the camera from inside its own cull. The refusal has to come before the inner cull
    // sends "OnPreCull", or this hook would call itself without end.
    view.probe->onPreCull = [&]
    {
        CullResults inner;
        view.camera->Cull(inner);
        EXPECT_FALSE(inner.culled);
    };
    Frame();
    EXPECT_EQ(1,
              m_Log->Count("Recursive culling with the same camera is not possible for camera with name 'Watcher'."));
    // The outer cull and render went on after the refusal: the tile was reported visible and the
    // frame reached "OnPostRender".
    EXPECT_EQ(1, tile.probe->visible);
    EXPECT_EQ(1, view.probe->postRender);
    // Cleared because the hook would add another refusal to the log in each later frame.
    view.probe->onPreCull = nullptr;

    // Renders the camera from inside its own render. Had the inner render gone through,
    // "OnPostRender" would have been counted for it as well, and the total after this frame would
    // exceed 2.
    view.probe->onPreRender = [&]
    {
        CullResults inner;
        view.camera->Cull(inner);
        view.camera->Render(inner, GetCameraRenderPassContext(), nullptr, 0,
                            Camera::DefaultPerformRenderFunction::Instance());
    };
    Frame();
    EXPECT_EQ(1, m_Log->Count("Attempting to render from camera 'Watcher' that is currently being used to render. "
                              "Create a copy of the camera (Camera.CopyFrom) if you wish to do this."));
    EXPECT_EQ(2, view.probe->postRender);

    // A viewport of zero width makes the camera invalid between the start of its render and the
    // drawing. The render is dropped after the callback, so the "OnPostRender" total stays at 2.
    view.probe->onPreRender = [&] { view.camera->SetNormalizedViewportRect(Rectf(0, 0, 0, 1)); };
    Frame();
    EXPECT_EQ(1, m_Log->Count("After executing OnPreRender callback, Camera 'Watcher' is no longer valid to use for "
                              "rendering."));
    EXPECT_EQ(2, view.probe->postRender);
    view.probe->onPreRender = nullptr;
    // With the full viewport back the next frame renders normally, which shows that the refusal
    // left no state behind that blocks the camera.
    view.camera->SetNormalizedViewportRect(Rectf(0, 0, 1, 1));
    Frame();
    EXPECT_EQ(3, view.probe->postRender);
}

TEST_F(CameraCullingTest, LoopCallbacksAsATable)
{
    // A camera that disables itself in "OnPreCull" is neither culled nor rendered.
    {
        Viewer a = MakeCamera("self", 0);
        Tile tile = MakeTile("tile", Vector3f(0, 0, 0));
        // Stays set for the rest of the block, so the forced cull further down meets a camera that
        // is disabled again before its culling goes on.
        a.probe->onPreCull = [&] { a.camera->SetEnabled(false); };
        Frame();
        EXPECT_EQ(1, a.probe->preCull);
        EXPECT_EQ(0, a.probe->preRender);
        EXPECT_EQ(0, tile.probe->visible);
        // With culling flag 1 it is culled all the same.
        a.camera->SetEnabled(true);
        CullResults results;
        Camera::CullingRequest request;
        request.camera = a.camera;
        // Makes the cull go ahead for an inactive camera. Without it, the same hook stopped the
        // loop from culling in the frame above.
        request.flags = kCullFlagForceEvenIfCameraIsNotActive;
        Camera::CullWithParameters(*a.camera, request, results, true);
        EXPECT_TRUE(results.culled);
        EXPECT_EQ(1, results.cullingOutput.visible[kSceneRangeDynamic].size);
        // Keeps this camera and its tile out of the second half. The hook refers to this block's
        // local by reference, so the camera must not be culled again after the block ends.
        a.camera->SetEnabled(false);
        tile.renderer->SetEnabled(false);
    }
    // Disabling B from A's "OnPreRender" skips B now and removes it after the loop; C enabled from the same
    // callback first renders next frame; D's target texture set from it moves D after the loop.
    Viewer a = MakeCamera("A", 0);
    // Depth sets the order in the loop. A has the lowest, so its callback runs before the loop
    // reaches B, C and D.
    Viewer b = MakeCamera("B", 1);
    Viewer c = MakeCamera("C", 2, false);
    Viewer d = MakeCamera("D", 3);
    RenderTexture& texture = NewTexture();
    a.probe->onPreRender = [&]
    {
        b.camera->SetEnabled(false);
        c.camera->SetEnabled(true);
        d.camera->SetTargetTexture(&texture);
        // While the loop runs the list keeps its members: B, just disabled, and D, just given a
        // texture, are both still found in it.
        EXPECT_TRUE(OnScreen(*b.camera));
        EXPECT_TRUE(OnScreen(*d.camera));
    };
    Frame();
    EXPECT_EQ(1, a.probe->preRender);
    // B was still listed but is checked again when its turn comes, so it gets no cull.
    EXPECT_EQ(0, b.probe->preCull);
    EXPECT_EQ(0, c.probe->preRender);
    EXPECT_FALSE(OnScreen(*b.camera));
    EXPECT_TRUE(OnScreen(*c.camera));
    EXPECT_FALSE(OnScreen(*d.camera));
    // With a target texture D belongs to the off-screen cameras, which Frame renders ahead of the
    // on-screen ones.
    const dynamic_array<InstanceID>& offscreen = GetRenderManager().GetOffScreenCameras();
    EXPECT_NE(offscreen.end(), std::find(offscreen.begin(), offscreen.end(), d.camera->GetInstanceID()));
    // Left in place, the hook would fail in the next frame, because it expects B and D to be on
    // screen and both have left that list.
    a.probe->onPreRender = nullptr;
    Frame();
    EXPECT_EQ(1, c.probe->preRender);
    EXPECT_EQ(0, b.probe->preCull);
}

TEST_F(CameraCullingTest, WillRenderObjectReachesARendererOncePerCameraThatSeesItAndItsChangesWait)
{
    Viewer first = MakeCamera("first", 0);
    Viewer second = MakeCamera("second", 1);
    Tile watched = MakeTile("watched", Vector3f(0, 0, 0), true);
    Tile other = MakeTile("other", Vector3f(2, 0, 0));
    Frame();
    // One message for each of the two cameras that see the tile. The other tile is just as visible
    // but its probe doesn't ask for the message.
    EXPECT_EQ(2, watched.probe->willRender);
    EXPECT_EQ(0, other.probe->willRender);
    // A camera that does not see it sends none.
    second.camera->GetGameObject().GetTransformPtr()->SetPosition(Vector3f(100, 0, -10));
    Frame();
    EXPECT_EQ(3, watched.probe->willRender);

    // The handler disables another renderer: it stays in the scene until the next pending-change point.
    const size_t nodes = GetRendererScene().GetNodeCount();
    size_t pendingInHandler = 0, nodesInHandler = 0;
    // Changes the scene in the middle of a cull. The visible lists hold indices into the scene's
    // node array, so a node removed at this moment could make them point at other renderers.
    watched.probe->onWillRender = [&]
    {
        other.renderer->SetEnabled(false);
        pendingInHandler = GetRendererScene().GetPendingRemovalCount();
        nodesInHandler = GetRendererScene().GetNodeCount();
    };
    CullResults results;
    // A cull without a render is enough to send the message; the two values set by the hook prove
    // that it ran.
    first.camera->Cull(results);
    EXPECT_EQ(1u, pendingInHandler);
    EXPECT_EQ(nodes, nodesInHandler);
    // The end of the cull isn't a pending-change point either: the node count drops by one only
    // after the explicit ApplyPendingChanges.
    EXPECT_EQ(nodes, GetRendererScene().GetNodeCount());
    GetRendererScene().ApplyPendingChanges();
    EXPECT_EQ(nodes - 1, GetRendererScene().GetNodeCount());
    EXPECT_FALSE(other.renderer->IsInScene());
}

// A renderer that asks for the message only after it joined a scene where no node ever asked still gets it
// from the next culling on.
TEST_F(CameraCullingTest, WillRenderObjectReachesARendererThatAsksForItAfterJoiningTheScene)
{
    MakeCamera("cam", 0);
    Tile tile = MakeTile("tile", Vector3f(0, 0, 0));
    Frame();
    EXPECT_EQ(0, tile.probe->willRender);
    EXPECT_FALSE(GetRendererScene().WillRenderObjectMarked()) << "an emptied scene forgets earlier marks";
    tile.probe->wantsWillRender = true;
    // The renderer is already in the scene and isn't added again; the changed answer has to reach
    // it from the game object.
    tile.probe->GetGameObject().UpdateSupportedMessages();
    Frame();
    EXPECT_EQ(1, tile.probe->willRender);
    // Withdrawing the request works the same way: the next frame adds no message and the total
    // stays at 1.
    tile.probe->wantsWillRender = false;
    tile.probe->GetGameObject().UpdateSupportedMessages();
    Frame();
    EXPECT_EQ(1, tile.probe->willRender);
}

// Kept outside the fixture because the callbacks are registered as plain functions and carry no
// test object. The test that reads the list clears it first.
std::vector<size_t> s_WillRenderCalls;
void OnMeshesWillRender(BaseRenderer* const*, size_t count, const WillRenderCameraInfo& camera)
{
    s_WillRenderCalls.push_back(count);
    EXPECT_EQ(1, camera.cameraType);
}
void OnSpritesWillRender(BaseRenderer* const*, size_t, const WillRenderCameraInfo&)
{
    // A marker instead of the count: a call for sprites would put 1000 in the list, which can't be
    // taken for the 2 expected from the meshes.
    s_WillRenderCalls.push_back(1000);
}

TEST_F(CameraCullingTest, ResultsBuildTheQueueOnceAndCallOnlyTypesWithVisibleRenderers)
{
    // Results that never culled are destroyed without waiting on anything.
    {
        CullResults unused;
        EXPECT_TRUE(unused.sceneCullingFence.IsEmpty());
    }
    Viewer view = MakeCamera("cam", 0);
    MakeTile("a", Vector3f(0, 0, 0));
    MakeTile("b", Vector3f(1, 0, 0));
    GlobalCallbacks& callbacks = GetModuleCallbackRecord();
    // The record is shared by the whole module, so each test that registers a function takes it
    // out again; otherwise it would run in later tests too.
    callbacks.willRender[kRendererMesh].Register(&OnMeshesWillRender);
    callbacks.willRender[kRendererSprite].Register(&OnSpritesWillRender);
    s_WillRenderCalls.clear();
    {
        CullResults results;
        view.camera->Cull(results);
        ASSERT_TRUE(results.culled);
        // Without occlusion data list 0 is sized by range 0, the empty static range.
        EXPECT_EQ(nullptr, results.cullingOutput.occlusionVisibility);
        EXPECT_EQ(0, results.cullingOutput.visible[kSceneRangeStatic].reservedSize);
        EXPECT_EQ(2, results.cullingOutput.visible[kSceneRangeDynamic].size);
        EXPECT_EQ(2u, results.visibleRenderersByType[kRendererMesh].size());
        EXPECT_TRUE(results.visibleRenderersByType[kRendererSprite].empty());
        // With no lights no light-culling job runs.
        EXPECT_TRUE(results.lightCullingFence.IsEmpty());
        EXPECT_FALSE(results.hasMainLight);

        // The first call fills the queue with one node for each of the two visible tiles.
        PreparedRenderData& prepared = results.PrepareForRendering();
        const int32_t nodes = prepared.renderNodeQueue.GetNodeCount();
        EXPECT_EQ(2, nodes);
        // Empties the visible list behind the queue's back. A second call that rebuilt the queue
        // would now find no renderers; getting the same object with 2 nodes shows that the first
        // result is reused.
        results.cullingOutput.visible[kSceneRangeDynamic].size = 0;
        EXPECT_EQ(&prepared, &results.PrepareForRendering());
        EXPECT_EQ(nodes, prepared.renderNodeQueue.GetNodeCount());
        // Put back so that the render below works from the list the cull produced.
        results.cullingOutput.visible[kSceneRangeDynamic].size = 2;

        view.camera->Render(results, GetCameraRenderPassContext(), nullptr, 0,
                            Camera::DefaultPerformRenderFunction::Instance());
    }
    callbacks.willRender[kRendererMesh].Unregister(&OnMeshesWillRender);
    callbacks.willRender[kRendererSprite].Unregister(&OnSpritesWillRender);
    // A single entry of 2: one call for the meshes with both renderers in it, and none for
    // sprites, which have a callback but nothing visible.
    EXPECT_EQ((std::vector<size_t>{2}), s_WillRenderCalls);
}

TEST_F(CameraCullingTest, AStandaloneRenderDrawsADisabledCameraAndGivesTheManagerBack)
{
    Viewer current = MakeCamera("current", 0);
    Viewer view = MakeCamera("script", 1);
    Tile tile = MakeTile("tile", Vector3f(0, 0, 0));
    view.camera->SetEnabled(false);
    // Another camera is made current beforehand, so that the test can tell a restored camera from
    // one that was merely cleared.
    GetRenderManager().SetCurrentCamera(current.camera);
    Camera* currentDuringRender = nullptr;
    // The current camera can only be seen from inside the render, since it is changed back before
    // the call returns.
    view.probe->onPreRender = [&] { currentDuringRender = GetRenderManager().GetCurrentCamera(); };
    view.camera->StandaloneRenderDefault(0, nullptr, nullptr);
    EXPECT_EQ(1, view.probe->preCull);
    EXPECT_EQ(1, view.probe->preRender);
    EXPECT_EQ(1, view.probe->postRender);
    EXPECT_EQ(view.camera, currentDuringRender);
    EXPECT_EQ(current.camera, GetRenderManager().GetCurrentCamera());
    EXPECT_EQ(nullptr, GetRenderManager().GetCurrentCameraStack());
    EXPECT_FALSE(view.camera->IsStandaloneRendering());
    // The tile is reported visible although the scene's end of frame hasn't been called: the
    // culling is enough for this message.
    EXPECT_EQ(1, tile.probe->visible);
    // A replacement-shader render sends no render messages.
    Shader* replacement = CreateObjectFromCode<Shader>();
    // The cull before it still sends "OnPreCull", whose total rises to 2, while "OnPreRender"
    // stays at the 1 of the first render.
    view.camera->StandaloneRender(0, replacement, "RenderType", Camera::DefaultPerformRenderFunction::Instance());
    EXPECT_EQ(1, view.probe->preRender);
    EXPECT_EQ(2, view.probe->preCull);
    // The shader isn't in the fixture's lists, so the test destroys it itself.
    DestroyObjectHighLevel(replacement);
}

std::vector<int32_t> s_AfterCullingSizes;
// Records one number per call, the visible renderers summed over all lists, so the vector shows
// both how often the function ran and what it was given.
void OnAfterCulling(const CullingOutput& output, const SceneRange* ranges)
{
    EXPECT_NE(nullptr, ranges);
    int32_t sum = 0;
    for (int32_t i = 0; i < output.totalVisibleListsCount; ++i)
        sum += output.visible[i].size;
    s_AfterCullingSizes.push_back(sum);
}

TEST_F(CameraCullingTest, AMaskExcludingEveryLayerStillRunsTheAfterCullingFunctionsWithEmptyLists)
{
    Viewer view = MakeCamera("cam", 0);
    Tile tile = MakeTile("tile", Vector3f(0, 0, 0));
    GetModuleCallbackRecord().afterCulling.Register(&OnAfterCulling);
    s_AfterCullingSizes.clear();
    // With no layer left the cull could end early. The 0 recorded for this frame proves that the
    // function was called anyway; the next frame, with all layers back, records 1.
    view.camera->SetCullingMask(0);
    Frame();
    view.camera->SetCullingMask(~0u);
    Frame();
    GetModuleCallbackRecord().afterCulling.Unregister(&OnAfterCulling);
    EXPECT_EQ((std::vector<int32_t>{0, 1}), s_AfterCullingSizes);
    EXPECT_EQ(1, tile.probe->visible);
}

TEST_F(CameraCullingTest, CullingParametersAsATable)
{
    Viewer view = MakeCamera("cam", 0);
    view.camera->SetOrthographic(false);
    view.camera->SetFieldOfView(60);
    CameraCullingParameters parameters;
    ASSERT_TRUE(GetCameraCullingParameters(*view.camera, false, parameters));
    EXPECT_TRUE(CompareApproximately(parameters.viewProjection, parameters.cullingViewProjection, 1e-6f));
    EXPECT_EQ(0u, parameters.flags & kCameraCullShadows);
    // Compares the whole flag word, so any further flag would fail here. It relies on quality
    // shadows being off, which the check before it tests on its own.
    EXPECT_EQ(kCameraCullLights | kCameraCullReflectionProbes, parameters.flags);

    // A projection set far from the camera's parameters gets the culling matrix rebuilt from them.
    Matrix4x4f wide;
    // A field of view of 150 degrees against the camera's own 60, far enough apart for the culling
    // matrix to stop following the projection.
    wide.SetPerspective(150.0f, view.camera->GetAspect(), 0.3f, 1000.0f);
    view.camera->SetProjectionMatrix(wide);
    ASSERT_TRUE(GetCameraCullingParameters(*view.camera, false, parameters));
    // Computes the expected matrix independently: the projection from the camera's near, far,
    // field of view and aspect, multiplied on the right by its world-to-camera matrix.
    Matrix4x4f rebuilt = view.camera->CalculateProjection(view.camera->GetNear(), view.camera->GetFar(),
                                                          view.camera->GetFieldOfView(), view.camera->GetAspect());
    MultiplyMatrices4x4InPlace(rebuilt, view.camera->GetWorldToCameraMatrix());
    EXPECT_TRUE(CompareApproximately(rebuilt, parameters.cullingViewProjection, 1e-5f));
    // Only culling falls back to the camera's parameters. The view-projection keeps the wide
    // matrix, so the two must differ.
    EXPECT_FALSE(CompareApproximately(parameters.viewProjection, parameters.cullingViewProjection, 1e-3f));
    view.camera->ResetProjectionMatrix();
    // Back to the camera's own projection, the culling matrix is the view-projection again.
    ASSERT_TRUE(GetCameraCullingParameters(*view.camera, false, parameters));
    EXPECT_TRUE(CompareApproximately(parameters.viewProjection, parameters.cullingViewProjection, 1e-6f));

    // Quality shadows on set flag bit 6.
    if (QualitySettings* quality = GetQualitySettingsPtr())
    {
        // The quality settings outlive the test, so the old value is kept and written back after
        // the check.
        const int32_t saved = quality->GetCurrent().shadows;
        quality->GetCurrent().shadows = 2;
        ASSERT_TRUE(GetCameraCullingParameters(*view.camera, false, parameters));
        EXPECT_NE(0u, parameters.flags & kCameraCullShadows);
        quality->GetCurrent().shadows = saved;
    }

    // A zero-width viewport answers false, leaves the parameters and culls nothing.
    view.camera->SetNormalizedViewportRect(Rectf(0, 0, 0, 1));
    CameraCullingParameters untouched;
    // A value that the function wouldn't produce as a far plane; finding it unchanged shows that a
    // refused call writes nothing there.
    untouched.farClip = -7;
    EXPECT_FALSE(GetCameraCullingParameters(*view.camera, false, untouched));
    EXPECT_EQ(-7, untouched.farClip);
    CullResults results;
    view.camera->Cull(results);
    EXPECT_FALSE(results.culled);
    // The refused cull ends before "OnPreCull" is sent, and asking for the parameters sends no
    // message either, so the count is 0 for the whole test.
    EXPECT_EQ(0, view.probe->preCull);
}

// The inverse matrices follow each camera and each move, asked for in turn and again: each inverts its own
// matrix (the product is the identity), also when the same parameters come back.
TEST_F(CameraCullingTest, CullingParametersInvertTheMatricesOfEveryCameraAndPlace)
{
    Viewer first = MakeCamera("first", 0);
    Viewer second = MakeCamera("second", 1);
    second.camera->SetOrthographic(false);
    second.camera->SetFieldOfView(40);
    // Multiplies each matrix by its reported inverse and expects the identity within 1e-4. The
    // label names the step in the sequence, since all steps share these assertions.
    const auto expectInverses = [](const Camera& camera, const char* what)
    {
        CameraCullingParameters parameters;
        ASSERT_TRUE(GetCameraCullingParameters(camera, false, parameters)) << what;
        const std::pair<const Matrix4x4f*, const Matrix4x4f*> pairs[] = {
            {&parameters.worldToCamera, &parameters.inverseWorldToCamera},
            {&parameters.projection, &parameters.inverseProjection},
            {&parameters.viewProjection, &parameters.inverseViewProjection},
            {&parameters.cullingViewProjection, &parameters.inverseCullingViewProjection}};
        for (const auto& [matrix, inverse] : pairs)
        {
            Matrix4x4f product = *matrix;
            MultiplyMatrices4x4InPlace(product, *inverse);
            EXPECT_TRUE(CompareApproximately(product, Matrix4x4f::identity, 1e-4f)) << what;
        }
    };
    expectInverses(*first.camera, "first");
    // Same camera, same parameters: a remembered inverse may be used. The next two requests switch
    // the camera and switch back, where one kept without comparing its matrix would fail.
    expectInverses(*first.camera, "first again");
    expectInverses(*second.camera, "second");
    expectInverses(*first.camera, "first after second");
    // Changes the view matrix and leaves the projection alone; the new orthographic size below
    // does the opposite. Each must renew the products built from it.
    first.camera->GetGameObject().GetTransformPtr()->SetPosition(Vector3f(3, -2, -20));
    expectInverses(*first.camera, "first moved");
    first.camera->SetOrthographicSize(2);
    expectInverses(*first.camera, "first resized");
}

// With workers the dynamic range is culled in slices; each slice sorts out the renderers that callbacks wait
// for, and the lists come out in the order of the visible list whatever thread ran which slice.
class CameraCullingJobsTest : public CameraCullingTest
{
protected:
    static void SetUpTestSuite()
    {
        CameraCullingTest::SetUpTestSuite();
        // Has to be set before the job system is created, and goes back to 0 right after, so that
        // it affects this creation alone.
        SetJobQueueProcessorCountOverride(4);
        CreateJobSystem();
        SetJobQueueProcessorCountOverride(0);
    }
    static void TearDownTestSuite()
    {
        // The workers are stopped before the job system they run on is destroyed.
        StopJobSystemWorkers();
        DestroyJobSystem();
    }
};

TEST_F(CameraCullingJobsTest, SlicesCollectTheWatchedRenderersInVisibleOrder)
{
    Viewer view = MakeCamera("cam", 0);
    GlobalCallbacks& callbacks = GetModuleCallbackRecord();
    callbacks.willRender[kRendererMesh].Register(&OnMeshesWillRender);
    // 900 tiles, a third of them out of view, every seventh one watched: four slices of the range.
    std::vector<BaseRenderer*> inView, watched;
    // Of the 900 tiles, 300 have an i divisible by 3 and are out of view, leaving 600. 129 are
    // watched, 43 of them out of view, so 86 remain visible and watched.
    for (int i = 0; i < 900; ++i)
    {
        const bool visible = i % 3 != 0;
        const bool watches = i % 7 == 0;
        // Visible tiles form a grid from x = -3 to 2.8 and y = -1.5 to 1.4: i = 31 lands at (-2.8,
        // -1.4). The others go to x = 60.
        Tile tile = MakeTile(
            "tile", Vector3f(visible ? float(i % 30) * 0.2f - 3.0f : 60.0f, float(i / 30) * 0.1f - 1.5f, 0), watches);
        if (visible)
            inView.push_back(tile.renderer);
        if (visible && watches)
            watched.push_back(tile.renderer);
    }
    // Cull is called directly here, without the frame loop, so the queued renderers are put into
    // the scene and their data brought up to date by hand first.
    GetRendererScene().ApplyPendingChanges();
    GetRendererUpdateManagerPtr()->UpdateAll(GetRendererScene());
    // A guard on the test itself: with a single slice there would be no merging of results to
    // check.
    ASSERT_GE(SceneCullingSliceCount(GetRendererScene().GetNodeCount()), 3);
    {
        CullResults results;
        view.camera->Cull(results);
        const IndexList& visible = results.cullingOutput.visible[kSceneRangeDynamic];
        ASSERT_EQ(int32_t(inView.size()), visible.size);
        // The visible list holds indices into this node array, so it is turned into renderers
        // before it is compared.
        const SceneNode* nodes = results.parameters.sceneRanges[kSceneRangeDynamic].nodes;
        std::vector<BaseRenderer*> listed;
        for (int32_t i = 0; i < visible.size; ++i)
            listed.push_back(nodes[visible.indices[i]].renderer);
        // Compares as sets, because node order needn't be creation order. This form of
        // is_permutation needs ranges of equal length, which the size assertion above ensures.
        EXPECT_TRUE(std::is_permutation(listed.begin(), listed.end(), inView.begin()));
        const dynamic_array<BaseRenderer*>& byType = results.visibleRenderersByType[kRendererMesh];
        // Here the order counts: the per-type list must match the visible list entry by entry,
        // although several slices contributed to it.
        EXPECT_TRUE(std::equal(listed.begin(), listed.end(), byType.begin(), byType.end()));
        std::vector<BaseRenderer*> listedWatched;
        for (BaseRenderer* renderer : listed)
            if (std::find(watched.begin(), watched.end(), renderer) != watched.end())
                listedWatched.push_back(renderer);
        const dynamic_array<BaseRenderer*>& willRender = results.willRenderObjectRenderers;
        EXPECT_EQ(watched.size(), willRender.size());
        EXPECT_TRUE(std::equal(listedWatched.begin(), listedWatched.end(), willRender.begin(), willRender.end()));

        // The queue's fills run in jobs once the mesh is on the device; each node holds one reference on the
        // mesh's data and buffers, counted by the jobs in batches.
        m_Mesh->UploadBuffers();
        // Both baselines are taken after the upload and before the queue is filled, so that the
        // differences below come from the nodes alone.
        const int dataReferences = m_Mesh->GetSharedMeshData().GetRefCount();
        const int bufferReferences = m_Mesh->GetMeshBuffersRecord().GetRefCount();
        const int32_t nodeCount = results.PrepareForRendering().renderNodeQueue.GetNodeCount();
        EXPECT_EQ(int32_t(inView.size()), nodeCount);
        // The 600 nodes add exactly 600 references. A batch counted twice or lost by one of the
        // jobs would show up as a difference here.
        EXPECT_EQ(dataReferences + nodeCount, m_Mesh->GetSharedMeshData().GetRefCount());
        EXPECT_EQ(bufferReferences + nodeCount, m_Mesh->GetMeshBuffersRecord().GetRefCount());
        // Emptying the queue gives back each node's references, and both counts return to their
        // baselines.
        results.preparedRenderData->renderNodeQueue.Clear(false);
        EXPECT_EQ(dataReferences, m_Mesh->GetSharedMeshData().GetRefCount());
        EXPECT_EQ(bufferReferences, m_Mesh->GetMeshBuffersRecord().GetRefCount());
    }
    callbacks.willRender[kRendererMesh].Unregister(&OnMeshesWillRender);
}
// Callbacks only for a type the scene holds no renderer of: the jobs skip the renderers' types, yet still
// collect the renderers that asked for "OnWillRenderObject", in visible order.
TEST_F(CameraCullingJobsTest, RenderersAskingForWillRenderObjectAreCollectedWhenNoSceneTypeIsWatched)
{
    Viewer view = MakeCamera("cam", 0);
    GlobalCallbacks& callbacks = GetModuleCallbackRecord();
    callbacks.willRender[kRendererSprite].Register(&OnSpritesWillRender);
    std::vector<BaseRenderer*> watched;
    // Of the 600 tiles, 150 are out of view and 120 ask for the message; 30 do both, for instance
    // i = 20, so 90 renderers should be collected.
    for (int i = 0; i < 600; ++i)
    {
        const bool visible = i % 4 != 0;
        const bool watches = i % 5 == 0;
        Tile tile = MakeTile(
            "tile", Vector3f(visible ? float(i % 30) * 0.2f - 3.0f : 60.0f, float(i / 30) * 0.1f - 1.0f, 0), watches);
        if (visible && watches)
            watched.push_back(tile.renderer);
    }
    GetRendererScene().ApplyPendingChanges();
    GetRendererUpdateManagerPtr()->UpdateAll(GetRendererScene());
    // Makes sure of the precondition: the scene's type mask has no sprite bit, so the one
    // registered callback matches no renderer in it.
    ASSERT_EQ(0u, GetRendererScene().GetRendererTypesAdded() & (1u << kRendererSprite));
    {
        CullResults results;
        view.camera->Cull(results);
        const dynamic_array<BaseRenderer*>& willRender = results.willRenderObjectRenderers;
        // Compares directly with the order in which the tiles were made, so it also expects the
        // visible list to keep that order.
        EXPECT_TRUE(std::equal(watched.begin(), watched.end(), willRender.begin(), willRender.end()));
        EXPECT_TRUE(results.visibleRenderersByType[kRendererSprite].empty());
        // 450 meshes are visible, yet their list stays empty, because lists by type are filled for
        // types with a callback and meshes have none here.
        EXPECT_TRUE(results.visibleRenderersByType[kRendererMesh].empty());
    }
    callbacks.willRender[kRendererSprite].Unregister(&OnSpritesWillRender);
}
} // namespace
