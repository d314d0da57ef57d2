// Projectors on Mesa: a projector's node draws its receivers again with its material and the projector
// matrix, tinting only receivers inside its frustum that neither sit on an ignored layer nor use a shader that
// ignores projectors; a static-batched receiver draws its sub-meshes by slot.

#include "Runtime/Camera/Projector.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Tests/ProjectorSkyboxGLES.h"

namespace
{
using namespace projectorskyboxtest;

// The projector's texture coordinate through zorva_Projector, as colour.
const char* kProjectedGlsl = "#ifdef VERTEX\n"
                             "uniform highp mat4 zorva_Projector;\n"
                             "ZORVA_VERTEX_INPUT highp vec4 in_POSITION0;\n"
                             "ZORVA_VARYING_OUT highp vec4 uvw;\n"
                             "void main() { uvw = zorva_Projector * in_POSITION0;\n"
                             "  gl_Position = zorva_MatrixVP * (zorva_ObjectToWorld * in_POSITION0); }\n"
                             "#endif\n"
                             "#ifdef FRAGMENT\n"
                             "ZORVA_VARYING_IN highp vec4 uvw;\n"
                             "ZORVA_FRAGMENT_OUTPUT\n"
                             "void main() { ZORVA_FRAG_COLOR = vec4(uvw.xy / uvw.w, 1.0, 1.0); }\n"
                             "#endif\n";

const Pixel kWhite = {255, 255, 255, 255}, kBlack = {0, 0, 0, 255};

struct DrawnSubMesh
{
    uint32_t node;
    uint32_t subMesh;
    Matrix4x4f projector;
};
std::vector<DrawnSubMesh> s_Drawn;

void RecordDraw(const RenderNodeQueue&, uint32_t nodeIndex, uint32_t, uint32_t subMeshIndex)
{
    s_Drawn.push_back({nodeIndex, subMeshIndex, GetGfxDevice().GetBuiltinParamValues().matrices[11]});
}

class ProjectorGLESTest : public ProjectorSkyboxGLESTest
{
protected:
    void TearDown() override
    {
        s_Drawn.clear();
        ProjectorSkyboxGLESTest::TearDown();
    }
    Material* White() { return New(PassShader("Test/White", {"vec4(1.0)"}, "cull 0\nztest 8\nzwrite 0\n")); }
    Material* IgnoresProjectors()
    {
        return New(
            PassShader("Test/NoProjector", {"vec4(1.0)"}, "cull 0\nztest 8\nzwrite 0\n", "tag IgnoreProjector True\n"));
    }
    // Orthographic, looking along +z from z = -5 over x in -1..0.3 and y in -1..1, multiplying what is there.
    Projector& MakeProjector()
    {
        m_Sources.Glsl("projected.glsl", kProjectedGlsl);
        Material* material = New(Load("shader Test/Projected\nsubshader\npass\ncull 0\nztest 8\nzwrite 0\n"
                                      "src 2\ndst 0\nsrcAlpha 2\ndstAlpha 0\nvariant projected.glsl\n"));
        GameObject& go = NewTracked("projector");
        go.GetTransformPtr()->SetPosition(Vector3f(-0.35f, 0, -5));
        Projector& projector = AddComponent<Projector>(go);
        projector.SetOrthographic(true);
        projector.SetOrthographicSize(1.0f);
        projector.SetAspectRatio(0.65f);
        projector.SetNearClipPlane(0.1f);
        projector.SetFarClipPlane(10.0f);
        projector.SetIgnoreLayers(1u << 5);
        projector.SetMaterial(material);
        return projector;
    }
    void DrawProjectorNodes(RenderNodeQueue& queue)
    {
        for (int32_t i = 0; i < queue.GetExtraNodeCount(); ++i)
            DrawProjectorNode(queue, uint32_t(queue.GetNodeCount() + i), GetGlobalPassContext());
    }
};

TEST_F(ProjectorGLESTest, AProjectorTintsOnlyItsReceivers)
{
    MakeProjector();
    Material* white = White();
    ClipSpaceView(ColorRGBAf(0, 0, 0, 1));
    RenderNodeQueue& queue = BuildAndDrawReceivers({
        {-0.95f, -0.5f, -0.65f, 0.5f, 0, white},              // inside
        {-0.55f, -0.5f, -0.25f, 0.5f, 5, white},              // on an ignored layer
        {-0.15f, -0.5f, 0.15f, 0.5f, 0, IgnoresProjectors()}, // its shader ignores projectors
        {0.45f, -0.5f, 0.75f, 0.5f, 0, white},                // outside the frustum
    });
    ASSERT_EQ(4, queue.GetNodeCount());
    ASSERT_EQ(1, queue.GetExtraNodeCount());
    const RenderNode& node = queue.GetNode(4);
    EXPECT_EQ(uint32_t(kRenderNodeProjector), node.nodeKind);
    // The material's default queue 2000 is listed as 2501.
    EXPECT_EQ(2501, node.layer);
    const ProjectorRenderData& data = *static_cast<const ProjectorRenderData*>(node.perTypeData);
    // The ignored layer and the outside receiver are no receivers; the ignoring shader is skipped per slot.
    ASSERT_EQ(2, data.receiverCount);
    EXPECT_EQ(0, data.receivers[0]);
    EXPECT_EQ(2, data.receivers[1]);

    DrawProjectorNodes(queue);
    // At x = -0.8, y = 0 the projector's u is 0.2 / 1.3 and its v 0.5, multiplied into white.
    const Pixel tinted = ReadAt(-0.8f, 0.0f);
    EXPECT_NEAR(39, tinted[0], 2);
    EXPECT_NEAR(128, tinted[1], 2);
    EXPECT_EQ(255, tinted[2]);
    EXPECT_EQ(kWhite, ReadAt(-0.4f, 0.0f));
    EXPECT_EQ(kWhite, ReadAt(0.0f, 0.0f));
    EXPECT_EQ(kWhite, ReadAt(0.6f, 0.0f));
    // Between the receivers, inside the frustum, nothing is drawn.
    EXPECT_EQ(kBlack, ReadAt(-0.6f, 0.0f));
    EXPECT_EQ(kBlack, ReadAt(-0.8f, 0.8f));
}

TEST_F(ProjectorGLESTest, AStaticBatchedReceiverDrawsItsSubMeshesBySlot)
{
    Projector& projector = MakeProjector();
    Material* white = White();
    ClipSpaceView(ColorRGBAf(0, 0, 0, 1));
    BuildAndDrawReceivers({{-0.9f, -0.5f, -0.6f, 0.5f, 0, white}});
    ASSERT_EQ(1, m_Queue->GetExtraNodeCount());
    // Three slots over two batched sub-meshes from sub-mesh 4: the last sub-mesh serves the third slot; the
    // slot whose shader ignores projectors is skipped.
    RenderNode& receiver = m_Queue->GetNode(0);
    PageAllocatorBlock scratch(m_Queue->GetPageAllocator());
    RenderNodeMaterial* slots = static_cast<RenderNodeMaterial*>(scratch.Allocate(4 * sizeof(RenderNodeMaterial)));
    Material* ignoring = IgnoresProjectors();
    Material* materials[4] = {white, white, white, ignoring};
    for (int i = 0; i < 4; ++i)
        slots[i] = RenderNodeMaterial{materials[i]->AcquireSharedMaterialData(), -1};
    ReleaseRenderNodeReferences(receiver);
    receiver.materials = slots;
    receiver.materialCount = 4;
    receiver.rendererData.staticBatchInfo = StaticBatchInfo{4, 2};
    receiver.draw = &RecordDraw;
    Matrix4x4f world;
    world.SetTranslate(Vector3f(0.25f, 0, 0));
    receiver.transformInfo.worldMatrix = world;

    m_Device->SetWorldMatrix(Matrix4x4f::identity);
    DrawProjectorNodes(*m_Queue);
    ASSERT_EQ(3u, s_Drawn.size());
    const uint32_t subMeshes[3] = {4, 5, 5};
    ProjectorRenderData expected = {};
    Projector::CalculateMatrices(projector, *projector.GetMaterial(), expected);
    Matrix4x4f projectorWorld = expected.projectorMatrix;
    projectorWorld *= world;
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(0u, s_Drawn[i].node);
        EXPECT_EQ(subMeshes[i], s_Drawn[i].subMesh);
        // The projector matrix reaches the receiver's object space.
        EXPECT_TRUE(CompareApproximately(projectorWorld, s_Drawn[i].projector, 1e-6f));
    }
    EXPECT_TRUE(CompareApproximately(Matrix4x4f::identity, m_Device->GetWorldMatrix(), 0.0f));
}
} // namespace
