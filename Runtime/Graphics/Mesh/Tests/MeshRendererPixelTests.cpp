// A mesh built by scripts, shown through a MeshFilter and a MeshRenderer with a material: the render node the
// renderer fills is drawn by its draw operation after the material's pass, on Mesa, and read back exactly;
// after the script moves the vertices the next node draws the new place.

#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/Tests/TestRenderers.h"
#include "Runtime/Export/Graphics/MeshBindings.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/Tests/MeshDrawGLES.h"
#include "Runtime/Graphics/Mesh/Tests/MeshTestSupport.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Transform/Transform.h"

namespace
{
using meshtest::MeshScriptScope;

const shaderdraw::Pixel kBackground = {0, 0, 255, 255};
const shaderdraw::Pixel kQuadColour = {255, 128, 64, 255};

class MeshRendererPixelTest : public MeshDrawGLESTest
{
protected:
    // Culls the renderer as visible, builds the queue and draws its one node through the material's pass.
    void DrawThroughNode(MeshRenderer& renderer, Material& material)
    {
        GetRendererUpdateManagerPtr()->UpdateAll(GetRendererScene());
        renderertest::TestCulling culling;
        culling.Add(kSceneRangeDynamic, renderer);
        RenderNodeQueue queue(kMemRenderer);
        queue.Build(culling.Sources(), 0);
        ASSERT_EQ(1, queue.GetNodeCount());
        const RenderNode& node = queue.GetNode(0);
        ASSERT_NE(nullptr, node.draw);
        EXPECT_EQ(1, node.materialCount);

        ClearTarget(ColorRGBAf(0, 0, 1, 1));
        m_Device->SetRenderTargets(BackBufferSetup());
        m_Device->SetViewport(RectInt(0, 0, 64, 64));
        Matrix4x4f identity;
        identity.SetIdentity();
        m_Device->SetProjectionMatrix(identity);
        m_Device->SetViewMatrix(identity);
        const int32_t channels =
            material.SetPass(0, GetGlobalPassContext(), material.GetShader()->GetActiveSubShaderIndex());
        ASSERT_GE(channels, 0);
        m_Device->SetWorldMatrix(node.transformInfo.worldMatrix);
        node.draw(queue, 0, uint32_t(channels), 0);
    }
    static void SetPositions(ScriptingObjectPtr script, float x)
    {
        const Vector3f positions[4] = {
            {x - 0.25f, -0.25f, 0}, {x + 0.25f, -0.25f, 0}, {x - 0.25f, 0.25f, 0}, {x + 0.25f, 0.25f, 0}};
        Mesh_CUSTOM_SetArrayForChannelImpl(script, kVertexChannelPosition, 0, 3,
                                           MeshScriptScope::ValueArray("Vector3", positions, 12, 4), 4);
    }
};

TEST_F(MeshRendererPixelTest, AScriptMeshDrawsThroughItsRenderNodeAndFollowsItsVertices)
{
    MeshScriptScope scripts;
    ScriptingObjectPtr script = MeshScriptScope::NewScriptMesh();
    Mesh* mesh = MeshScriptScope::NativeOf(script);
    SetPositions(script, 0.0f);
    const ColorRGBA32 colors[4] = {{255, 128, 64, 255}, {255, 128, 64, 255}, {255, 128, 64, 255}, {255, 128, 64, 255}};
    Mesh_CUSTOM_SetArrayForChannelImpl(script, kVertexChannelColor, 2, 4,
                                       MeshScriptScope::ValueArray("Color32", colors, 4, 4), 4);
    const int32_t indices[6] = {0, 3, 1, 3, 0, 2};
    ASSERT_TRUE(Mesh_CUSTOM_SetIndicesImpl(script, -1, kPrimitiveTriangles, MeshScriptScope::Int32Array(indices, 6), 6,
                                           true, 0));

    GameObject& go = NewGameObject("Shown");
    go.GetTransformPtr()->SetPosition(Vector3f(0.5f, 0, 0));
    MeshFilter& filter = AddComponent<MeshFilter>(go);
    MeshRenderer& renderer = AddComponent<MeshRenderer>(go);
    filter.SetSharedMesh(mesh);
    ASSERT_EQ(mesh, renderer.GetCachedMesh());
    Material* material = ColoredMaterial(ColorRGBAf(1, 1, 1, 1));
    renderer.SetMaterial(material->GetInstanceID(), 0);

    // The quad at x 0.25 to 0.75 and y -0.25 to 0.25: columns 40 to 55, rows 24 to 39.
    DrawThroughNode(renderer, *material);
    std::vector<Pixel> frame = CaptureAll();
    EXPECT_EQ(16 * 16, CountPixels(frame, kQuadColour));
    EXPECT_EQ(kQuadColour, frame[24 * 64 + 40]);
    EXPECT_EQ(kQuadColour, frame[39 * 64 + 55]);
    EXPECT_EQ(kBackground, frame[24 * 64 + 39]);
    EXPECT_EQ(kBackground, frame[40 * 64 + 55]);

    // Vertices moved by the script: the next node draws at x -0.75 to -0.25 (columns 8 to 23).
    SetPositions(script, -1.0f);
    DrawThroughNode(renderer, *material);
    frame = CaptureAll();
    EXPECT_EQ(16 * 16, CountPixels(frame, kQuadColour));
    EXPECT_EQ(kQuadColour, frame[24 * 64 + 8]);
    EXPECT_EQ(kQuadColour, frame[39 * 64 + 23]);
    EXPECT_EQ(kBackground, frame[32 * 64 + 48]);

    DestroyGameObject(go);
    // Engine materials made on first use (the default material) go with the test.
    dynamic_array<Object*> materials(kMemTempAlloc);
    FindObjectsOfType(TypeOf<Material>(), materials, true);
    for (Object* made : materials)
        if (made != material)
            DeleteObjectAndUnregister(made);
    // The mesh goes while its script object's runtime is up.
    DeleteObjectAndUnregister(mesh);
}
} // namespace
