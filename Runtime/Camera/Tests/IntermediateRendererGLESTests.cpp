// Mesh intermediate renderers: what initialisation makes of sub-mesh indices, layers and bounds, a mesh
// destroyed under them, the lists that refuse additions after culling, and on Mesa the cameras that draw
// them: every camera for a renderer of the scene's list, only its own camera otherwise.

#include "Runtime/Camera/IntermediateRenderer.h"
#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/Graphics/IntermediateRendererManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Creates mesh renderers through MeshIntermediateRenderer::Create and checks which list takes them
// and what they draw. The last argument of Create routes a renderer: 0 sends it to the scene's
// list, a camera's id to the list kept under that id. Both kinds of list live outside the fixture,
// so TearDown empties them after each test. The first three tests only inspect state, while the
// last renders two cameras into their own targets and reads the pixels back.
const shaderdraw::Pixel kBlue = {0, 0, 255, 255};
const shaderdraw::Pixel kRed = {255, 0, 0, 255};

class IntermediateRendererGLESTest : public RenderLoopGLESTest
{
protected:
    void TearDown() override
    {
        GetRendererScene().ClearIntermediateRenderers();
        ClearAllCameraIntermediateRenderers();
        // RenderInto leaves its target active, so the active target is reset before the loop below
        // destroys it.
        RenderTexture::SetActive(nullptr);
        for (RenderTexture* texture : m_Targets)
            DestroyObjectHighLevel(texture);
        RenderLoopGLESTest::TearDown();
    }
    // All three sub-meshes use the same triangle, so only the index tells them apart and the valid
    // indices are 0 to 2. The mesh is tracked by the fixture; a test that destroys it itself has
    // to call Untrack first.
    Mesh& ThreeSubMeshes()
    {
        Mesh& mesh = *Track(CreateObjectFromCode<Mesh>());
        const Vector3f corners[3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        mesh.SetVertices(corners, 3);
        mesh.SetSubMeshCount(3, false);
        const uint32_t triangle[3] = {0, 1, 2};
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(mesh.SetIndices(triangle, 3, i, kPrimitiveTriangles));
        mesh.RecalculateBounds();
        return mesh;
    }
    RenderTexture& Target()
    {
        RenderTexture* texture = CreateObjectFromCode<RenderTexture>();
        RenderTextureDesc desc;
        desc.width = desc.height = 64;
        desc.flags = 0;
        texture->SetRenderTextureDesc(desc);
        EXPECT_TRUE(texture->Create());
        m_Targets.push_back(texture);
        return *texture;
    }
    // The target is made active again after rendering because CaptureAll takes no target of its
    // own. The camera keeps the target on return, so a test detaches it before TearDown destroys
    // the texture.
    std::vector<Pixel> RenderInto(Camera& camera, RenderTexture& target)
    {
        camera.SetTargetTexture(&target);
        GetRendererScene().ApplyPendingChanges();
        camera.StandaloneRenderDefault(Camera::kRenderFlagSetRenderTarget, nullptr, nullptr);
        RenderTexture::SetActive(&target);
        return CaptureAll();
    }
    std::vector<RenderTexture*> m_Targets;
};

TEST_F(IntermediateRendererGLESTest, InitialisationClampsSubMeshesAndLayersAndDropsNonFiniteBounds)
{
    Mesh& mesh = ThreeSubMeshes();
    // The id only serves as the key of a list; this test makes no camera for it.
    const InstanceID camera = 12345;
    struct Case
    {
        int32_t subMesh;
        int32_t layer;
        int32_t expectedSubMesh;
        int32_t expectedLayer;
    };
    // An index out of range falls back to 0, not to the nearest valid one: with three sub-meshes,
    // 7 becomes 0 rather than 2, and layer 40 becomes 0 rather than 31. The last two rows show
    // that values in range, up to the highest layer 31, are kept.
    for (const Case& c : {Case{7, 40, 0, 0}, Case{-1, -1, 0, 0}, Case{2, 31, 2, 31}, Case{1, 0, 1, 0}})
    {
        MeshIntermediateRenderer* renderer =
            MeshIntermediateRenderer::Create(Matrix4x4f::identity, &mesh, 0, c.layer, 1, true, c.subMesh, camera);
        ASSERT_NE(nullptr, renderer);
        EXPECT_EQ(c.expectedSubMesh, renderer->GetSubMeshIndex()) << "sub-mesh " << c.subMesh;
        EXPECT_EQ(c.expectedLayer, renderer->GetLayer()) << "layer " << c.layer;
        EXPECT_EQ(1u, renderer->GetShadowCastingMode());
        EXPECT_EQ(kRendererIntermediate, renderer->GetRendererType());
    }
    const IntermediateRenderers* list = GetIntermediateRendererManagerPtr()->FindList(camera);
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(4u, list->GetCount());
    EXPECT_EQ(0u, GetRendererScene().GetIntermediateRenderers().GetCount());

    // A null mesh is accepted. The base Initialize is then called by its qualified name, so that
    // the test can pass bounds of its own instead of those of a mesh.
    MeshIntermediateRenderer* unbounded =
        MeshIntermediateRenderer::Create(Matrix4x4f::identity, nullptr, 0, 0, 0, false, 0, camera);
    ASSERT_NE(nullptr, unbounded);
    Matrix4x4f moved;
    moved.SetTranslate(Vector3f(3, 0, 0));
    // One NaN in the centre discards the whole box: the finite extent of 1 also becomes 0, and the
    // translation by 3 is not applied. The second call passes a finite box, whose centre does move
    // from 0 to 3.
    unbounded->IntermediateRenderer::Initialize(moved, AABB(Vector3f(NAN, 0, 0), Vector3f(1, 1, 1)), 0, 0, 0, false);
    EXPECT_EQ(Vector3f(0, 0, 0), unbounded->GetTransformInfo().worldAABB.m_Center);
    EXPECT_EQ(Vector3f(0, 0, 0), unbounded->GetTransformInfo().worldAABB.m_Extent);
    unbounded->IntermediateRenderer::Initialize(moved, AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), 0, 0, 0, false);
    EXPECT_EQ(Vector3f(3, 0, 0), unbounded->GetTransformInfo().worldAABB.m_Center);
}

TEST_F(IntermediateRendererGLESTest, ADestroyedMeshLeavesARendererThatAddsNoNode)
{
    Mesh& mesh = ThreeSubMeshes();
    MeshIntermediateRenderer* renderer =
        MeshIntermediateRenderer::Create(Matrix4x4f::identity, &mesh, 0, 0, 0, false, 0, 0);
    ASSERT_NE(nullptr, renderer);
    // The test destroys the mesh itself, so the fixture must give it up or it would be destroyed
    // twice.
    Untrack(&mesh);
    LogCapture log;
    DestroyObjectHighLevel(&mesh);
    EXPECT_EQ(nullptr, renderer->GetMesh());
    RenderNodeQueue queue(kMemTempAlloc);
    // Reserves the node that the renderer would fill; kRenderNodeNone below shows that it declined
    // to.
    const uint32_t first = queue.AppendNodes(1);
    PageAllocatorBlock block(queue.GetPageAllocator());
    RenderNodePrepareInfo info{0.0f, first, &block, nullptr};
    EXPECT_EQ(kRenderNodeNone, renderer->AddAsRenderNode(queue, info));
    EXPECT_TRUE(log.Entries().empty());
}

TEST_F(IntermediateRendererGLESTest, AfterCullingOnlyACamerasOwnListTakesRenderers)
{
    IntermediateRenderers& scene = GetRendererScene().GetIntermediateRenderers();
    // The lock puts the scene's list in its state after culling. It is counted, so the matching -1
    // at the end is needed to let later tests add renderers again.
    scene.AddLock(1);
    LogCapture log;
    EXPECT_EQ(nullptr, MeshIntermediateRenderer::Create(Matrix4x4f::identity, &QuadMesh(), 0, 0, 0, false, 0, 0));
    EXPECT_EQ(1,
              log.Count("Unable to add Renderer to the Scene after Culling.\nPossible cause: A Camera callback, such "
                        "as OnPreRender, called Graphics.DrawMesh.\nSolution: If this is the cause, move the "
                        "callback to earlier in the frame, to in OnPreCull, for example."));
    EXPECT_EQ(0u, scene.GetCount());
    // The lock belongs to the scene's list alone; a renderer for id 99 goes to another list and is
    // still accepted.
    EXPECT_NE(nullptr, MeshIntermediateRenderer::Create(Matrix4x4f::identity, &QuadMesh(), 0, 0, 0, false, 0, 99));
    scene.AddLock(-1);
}

TEST_F(IntermediateRendererGLESTest, ARendererForOneCameraIsDrawnByThatCameraOnly)
{
    Camera& mine = MakeCamera(ColorRGBAf(0, 0, 1, 1));
    Camera& other = MakeCamera(ColorRGBAf(0, 0, 1, 1));
    RenderTexture& mineTarget = Target();
    RenderTexture& otherTarget = Target();
    const InstanceID red = Opaque(ColorRGBAf(1, 0, 0, 1))->GetInstanceID();
    ASSERT_NE(nullptr, MeshIntermediateRenderer::Create(Matrix4x4f::identity, &QuadMesh(), red, 0, 0, false, 0,
                                                        mine.GetInstanceID()));
    // The other camera renders first, while the renderer is still listed.
    std::vector<Pixel> pixels = RenderInto(other, otherTarget);
    // Both cameras clear to blue, so 4096 blue pixels mean that no part of the red quad was drawn.
    EXPECT_EQ(64 * 64, CountPixels(pixels, kBlue));
    pixels = RenderInto(mine, mineTarget);
    // Pixel (32, 32) is the middle of the 64 by 64 target and falls on the quad; (4, 4) lies near
    // a corner, outside it.
    EXPECT_EQ(kRed, At(pixels, 32, 32));
    EXPECT_EQ(kBlue, At(pixels, 4, 4));
    EXPECT_EQ(0u, GetIntermediateRendererManagerPtr()->FindList(mine.GetInstanceID())->GetCount())
        << "the camera's list is emptied once it has rendered";

    // A renderer of the scene's list is drawn by every camera.
    ASSERT_NE(nullptr, MeshIntermediateRenderer::Create(Matrix4x4f::identity, &QuadMesh(), red, 0, 0, false, 0, 0));
    EXPECT_EQ(kRed, At(RenderInto(other, otherTarget), 32, 32));
    // Rendering the other camera first did not empty the scene's list, unlike a camera's own list,
    // so this camera still finds the renderer.
    EXPECT_EQ(kRed, At(RenderInto(mine, mineTarget), 32, 32));
    mine.SetTargetTexture(nullptr);
    other.SetTargetTexture(nullptr);
}
} // namespace
