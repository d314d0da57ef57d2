#include "Modules/ParticleSystem/Modules/ShapeEmitters.h"
#include "Modules/ParticleSystem/Modules/ShapeModule.h"
#include "Modules/ParticleSystem/ParticleBuffer.h"
#include "Modules/ParticleSystem/ParticleSystemState.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Modules/ParticleSystem/Tests/ParticleSimulationSupport.h"
#include "Modules/ParticleSystem/Tests/ShapeTestSupport.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
class ShapeSourceTest : public particletest::ParticleSimulationTest, public particletest::ShapeBench
{
protected:
    void TearDown() override
    {
        shape.ReleaseAfterEmission();
        shape.UnlinkMeshUser();
        for (Mesh* mesh : meshes)
            DeleteObjectAndUnregister(mesh);
        particletest::ParticleSimulationTest::TearDown();
    }
    Mesh* NewMesh(const std::vector<Vector3f>& positions, const std::vector<uint32_t>& indices, int32_t topology)
    {
        Mesh* mesh = CreateObjectFromCode<Mesh>();
        meshes.push_back(mesh);
        mesh->SetName("Source");
        mesh->SetVertices(positions.data(), uint32_t(positions.size()));
        mesh->SetSubMeshCount(1, true);
        if (!indices.empty())
            mesh->SetIndices(indices.data(), uint32_t(indices.size()), 0, topology);
        else
            mesh->SetIndexCount(0);
        return mesh;
    }
    void UseMesh(Mesh* mesh, int32_t placement)
    {
        shape.type = kShapeMesh;
        shape.placementMode = placement;
        shape.mesh = mesh;
        shape.PrepareForEmission();
    }
    std::vector<Mesh*> meshes;
};

TEST_F(ShapeSourceTest, TablesWeighTrianglesAndEdges)
{
    UseMesh(NewMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, kPrimitiveTriangles), 2);
    ASSERT_EQ(1u, shape.GetSampleEntries().size());
    EXPECT_FLOAT_EQ(0.5f, shape.GetSampleEntries()[0].weight);
    EXPECT_FLOAT_EQ(0.5f, shape.GetTotalWeight());
    EXPECT_EQ(3, shape.GetPrimitiveKind());
    EXPECT_TRUE(shape.IsMeshUserLinked());
    shape.ReleaseAfterEmission();

    UseMesh(NewMesh({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {}, kPrimitiveTriangles), 0);
    ASSERT_EQ(3u, shape.GetSampleEntries().size());
    EXPECT_EQ(2, shape.GetPrimitiveKind());
    for (uint32_t j = 0; j < 3; ++j)
    {
        EXPECT_EQ(j, shape.GetSampleEntries()[j].index[0]);
        EXPECT_EQ(j + 1, shape.GetSampleEntries()[j].index[1]);
    }
    EXPECT_TRUE(shape.GetSampleBuckets().empty());
    shape.ReleaseAfterEmission();

    std::vector<Vector3f> line(8);
    for (size_t i = 0; i < line.size(); ++i)
        line[i] = Vector3f(float(i), 0, 0);
    UseMesh(NewMesh(line, {5, 5, 6, 7}, kPrimitiveLineStrip), 1);
    ASSERT_EQ(2u, shape.GetSampleEntries().size());
    EXPECT_EQ(5u, shape.GetSampleEntries()[0].index[0]);
    EXPECT_EQ(6u, shape.GetSampleEntries()[0].index[1]);
    EXPECT_EQ(6u, shape.GetSampleEntries()[1].index[0]);
    EXPECT_EQ(7u, shape.GetSampleEntries()[1].index[1]);
    shape.ReleaseAfterEmission();

    UseMesh(NewMesh(line, {0, 1, 2, 3}, kPrimitiveTriangleStrip), 2);
    ASSERT_EQ(2u, shape.GetSampleEntries().size());
    EXPECT_EQ(2u, shape.GetSampleEntries()[1].index[0]);
    EXPECT_EQ(1u, shape.GetSampleEntries()[1].index[1]);
    EXPECT_EQ(3u, shape.GetSampleEntries()[1].index[2]);
}

TEST_F(ShapeSourceTest, BucketsStartEveryFiftiethOfTheWeight)
{
    std::vector<Vector3f> line(121);
    for (size_t i = 0; i < line.size(); ++i)
        line[i] = Vector3f(float(i), 0, 0);
    UseMesh(NewMesh(line, {}, kPrimitiveTriangles), 1);
    const auto& buckets = shape.GetSampleBuckets();
    ASSERT_EQ(50u, buckets.size());
    EXPECT_EQ(2u, buckets[1].entry);
    EXPECT_FLOAT_EQ(2.0f, buckets[1].cumulativeWeight);
    EXPECT_EQ(4u, buckets[2].entry);
    EXPECT_FLOAT_EQ(4.0f, buckets[2].cumulativeWeight);
}

TEST_F(ShapeSourceTest, UnreadableAndFlatMeshesWarn)
{
    LogCapture log;
    Mesh* hidden = NewMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, kPrimitiveTriangles);
    hidden->SetIsReadable(false);
    UseMesh(hidden, 0);
    shape.ReleaseAfterEmission();
    shape.PrepareForEmission();
    EXPECT_EQ(1, log.Count("Mesh Source requires Read/Write Enabled to be set in the importer to work on the particle "
                           "system shape module"));
    EXPECT_EQ(kInstanceIDNone, shape.mesh.GetInstanceID());
    EXPECT_EQ(nullptr, shape.GetRetainedGeometry());
    shape.ReleaseAfterEmission();

    UseMesh(NewMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {0, 1, 2}, kPrimitiveTriangles), 2);
    EXPECT_EQ(1, log.Count("Particle System is trying to spawn on a mesh with zero surface area"));
    shape.ReleaseAfterEmission();
    shape.placementMode = 0;
    shape.PrepareForEmission();
    EXPECT_EQ(1, log.Count("Particle System is trying to spawn on a mesh with zero surface area"));
}

TEST_F(ShapeSourceTest, TheGeometryIsHeldOnlyWhileEmittingAndAChangedMeshRebuilds)
{
    Mesh* mesh = NewMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, kPrimitiveTriangles);
    UseMesh(mesh, 2);
    EXPECT_NE(nullptr, shape.GetRetainedGeometry());
    shape.ReleaseAfterEmission();
    EXPECT_EQ(nullptr, shape.GetRetainedGeometry());
    const Vector3f bigger[3] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}};
    mesh->SetVertices(bigger, 3);
    shape.BuildSamplingTables();
    EXPECT_FLOAT_EQ(2.0f, shape.GetTotalWeight());
    shape.ForgetMesh();
    EXPECT_EQ(nullptr, shape.GetResolvedMesh());
    shape.PrepareForEmission();
    EXPECT_EQ(mesh, shape.GetResolvedMesh());
}

TEST_F(ShapeSourceTest, VertexWalksLoopAndPingPongOverTheVertices)
{
    std::vector<Vector3f> five(5);
    for (size_t i = 0; i < five.size(); ++i)
        five[i] = Vector3f(float(i), 0, 0);
    Mesh* mesh = NewMesh(five, {0, 1, 2, 3, 4, 0}, kPrimitiveTriangles);
    shape.meshSpawn.mode = kMultiModeLoop;
    UseMesh(mesh, 0);
    EmitBatch(3);
    EmitBatch(4);
    const float loop[4] = {3, 4, 0, 1};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(loop[i], Position(i).x) << i;

    shape.ReleaseAfterEmission();
    shape.Restart(ParticleSystemReadOnlyState(kMemParticles));
    shape.meshSpawn.mode = kMultiModePingPong;
    UseMesh(NewMesh({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {0, 1, 2}, kPrimitiveTriangles), 0);
    EmitBatch(8);
    const float pingPong[8] = {0, 1, 2, 2, 1, 0, 0, 1};
    for (size_t i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(pingPong[i], Position(i).x) << i;
}

TEST_F(ShapeSourceTest, EdgesBlendCornersAndNormalsOffsetAndTransparentVerticesRemove)
{
    Mesh* mesh = NewMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2}, kPrimitiveTriangles);
    const Vector3f normals[3] = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    mesh->SetNormals(normals, 3);
    shape.meshSpawn.mode = kMultiModeLoop;
    shape.meshNormalOffset = 0.1f;
    UseMesh(mesh, 1);
    // Phase 0.5 is half-way round the perimeter: the middle of the edge from corner 1 to corner 2.
    shape.UpdatePhases(ParticleSystemReadOnlyState(kMemParticles), state, 0.5f);
    shape.UpdatePhases(ParticleSystemReadOnlyState(kMemParticles), state, 0.0f);
    EmitBatch(1);
    EXPECT_NEAR(0.5f, Position(0).x, 1e-5f);
    EXPECT_NEAR(0.5f, Position(0).y, 1e-5f);
    EXPECT_NEAR(0.1f, Position(0).z, 1e-5f);
    EXPECT_LT(buffer.agePercent[0], 100.0f);
    shape.ReleaseAfterEmission();

    const ColorRGBA32 clear[3] = {{255, 255, 255, 0}, {255, 255, 255, 0}, {255, 255, 255, 0}};
    mesh->SetColors32(clear, 3);
    shape.BuildSamplingTables();
    shape.PrepareForEmission();
    EmitBatch(4);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(ParticleBuffer::kDeadAge, buffer.agePercent[i]) << i;
}

TEST_F(ShapeSourceTest, ARenderersTintColourColoursItsSubMeshAndTheMaterialIndexStaysOnTheMesh)
{
    std::vector<Vector3f> corners = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    Mesh* mesh = NewMesh(corners, {}, kPrimitiveTriangles);
    const uint32_t triangle[3] = {0, 1, 2};
    mesh->SetSubMeshCount(3, true);
    for (int j = 0; j < 3; ++j)
        mesh->SetIndices(triangle, 3, j, kPrimitiveTriangles);
    GameObject& holder = NewGameObject("Holder");
    m_GameObjects.push_back(&holder);
    MeshRenderer& renderer = AddComponent<MeshRenderer>(holder);
    renderer.SetMeshID(mesh->GetInstanceID());
    Material* tinted = Material::CreateMaterial(nullptr, 0);
    tinted->SetColor(GetPropertyID("_TintColor"), ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    ASSERT_FALSE(tinted->HasProperty(GetPropertyID("_Color")));
    renderer.SetMaterialCount(3);
    for (int j = 0; j < 3; ++j)
        renderer.SetMaterial(tinted->GetInstanceID(), j);
    shape.type = kShapeMeshRenderer;
    shape.meshRenderer = &renderer;
    shape.useMeshMaterialIndex = true;
    shape.meshMaterialIndex = 5;
    shape.placementMode = 2;
    shape.PrepareForEmission();
    EXPECT_EQ(2, shape.meshMaterialIndex);
    ASSERT_EQ(1u, shape.GetSubMeshColors().size());
    const ColorRGBA32 red = shape.GetSubMeshColors()[0];
    EXPECT_EQ(255, red.r);
    EXPECT_EQ(0, red.g);
    EXPECT_EQ(0, red.b);
    // The tint reaches the particles of that sub-mesh.
    EmitBatch(4);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(0xFF0000FFu, buffer.color[i]) << i;
    shape.ReleaseAfterEmission();
    // A stored index past the resolved mesh is clamped again by the consistency check.
    shape.meshMaterialIndex = 5;
    shape.CheckConsistency();
    EXPECT_EQ(2, shape.meshMaterialIndex);
    DeleteObjectAndUnregister(tinted);
}

TEST_F(ShapeSourceTest, AnUnreadableTextureWarnsAndTintsNothing)
{
    LogCapture log;
    Texture2D* texture = CreateObjectFromCode<Texture2D>();
    ASSERT_TRUE(texture->InitTexture(2, 2, 4, 0));
    const ColorRGBA32 black[4] = {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
    texture->SetPixels32(0, black, 4);
    texture->SetIsReadable(false);
    shape.type = kShapeRectangle;
    shape.texture = PPtr<Texture2D>(texture);
    shape.textureClipThreshold = 0.5f;
    shape.PrepareForEmission();
    EXPECT_EQ(1, log.Count("Ensure Read/Write is enabled on the Particle System's Texture."));
    EXPECT_FALSE(shape.HasTexturePixels());
    EmitBatch(9);
    for (size_t i = 0; i < 9; ++i)
    {
        EXPECT_EQ(0xFFFFFFFFu, buffer.color[i]) << i;
        EXPECT_EQ(0.0f, buffer.agePercent[i]) << i;
    }
    shape.ReleaseAfterEmission();
    DeleteObjectAndUnregister(texture);
}

TEST(ShapeSkinTest, OneBonePerVertexTakesThatBonesMatrix)
{
    Matrix4x4f bones[2];
    bones[0].SetIdentity();
    bones[1].SetTranslate(Vector3f(0, 5, 0));
    const int32_t oneBone[2] = {1, 0};
    const Matrix4x4f m = ShapeEmitters::BlendSkinMatrices(1, bones, 2, oneBone, 0);
    EXPECT_EQ(Vector3f(1, 5, 0), m.MultiplyPoint3(Vector3f(1, 0, 0)));
    const BoneWeights4 four[1] = {{{0.5f, 0.5f, 0, 0}, {0, 1, 0, 0}}};
    EXPECT_EQ(Vector3f(0, 2.5f, 0), ShapeEmitters::BlendSkinMatrices(4, bones, 2, four, 0).MultiplyPoint3(Vector3f()));
}
} // namespace
