// Sprite shape renderers without pixels: the rebuild's sub-meshes per sprite index with rebased indices and
// their texture records, the sizing of the output from the segment table, segments that do not fit the input
// skipped, the preparation that defers a rebuild from jobs and applies the bounds, the output replaced rather
// than written while a node holds it, the properties of a sub-mesh's draw, and the stored fields.

#include "Modules/SpriteShape/Private/SpriteShapeRenderer.h"
#include "Modules/SpriteShape/Tests/SpriteShapeTestSupport.h"
#include "Runtime/2D/Common/SpriteRenderData.h"
#include "Runtime/2D/Tests/SpriteTestSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/CopySerialized.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using namespace spriteshapetest;

// Gives each test one renderer whose input it fills by hand. A test then either calls
// RebuildGeometry directly, to look at the output alone, or sets a rebuild state and calls
// PrepareForRendering, to go through the path that rendering takes.
class SpriteShapeGeometryTest : public spritetest::SpriteTest
{
protected:
    void SetUp() override
    {
        SpriteTest::SetUp();
        m_GameObject = &NewGameObject("Shape");
        m_Renderer = &AddComponent<SpriteShapeRenderer>(*m_GameObject);
    }
    void TearDown() override
    {
        DestroyGameObject(*m_GameObject);
        // The renderer's removal from the scene is applied before the base fixture goes down.
        GetRendererScene().ApplyPendingChanges();
        SpriteTest::TearDown();
    }

    // Looked up through the renderer on each call, because a rebuild may swap the render data. A
    // reference kept across a rebuild can belong to the old output.
    const SharedMeshData& Output() const { return *m_Renderer->GetRenderData()->geometry; }
    const dynamic_array<SpriteShapeTextureRecord>& Textures() const { return m_Renderer->GetRenderData()->textures; }
    // The texture records of sprites 0 and 1 differ from each other and from the shape texture's.
    void GiveTextures()
    {
        m_ShapeTexture = NewOpaqueTexture(4, 4);
        m_ShapeTexture->UploadTexture();
        dynamic_array<PPtr<Sprite>> sprites(kMemTempAlloc);
        // Sizes 8 and 16, next to the shape texture's 4, let a record be recognised by its width
        // and texel size as well as by its texture ID.
        for (int32_t size : {8, 16})
        {
            Texture2D* texture = NewOpaqueTexture(size, size);
            texture->UploadTexture();
            sprites.push_back(PPtr<Sprite>(
                NewSprite(texture, Rectf(0, 0, float(size), float(size)), Vector2f(0.5f, 0.5f), float(size))));
        }
        m_Renderer->SetShapeTexture(m_ShapeTexture->GetInstanceID());
        m_Renderer->SetSprites(sprites);
    }
    TextureID SpriteTextureID(int32_t index) const
    {
        // The index must lie within the sprite list and name a live sprite with a texture; nothing
        // is checked here.
        return m_Renderer->GetSprites()[size_t(index)]->GetRenderData().texture->GetTextureID();
    }

    GameObject* m_GameObject = nullptr;
    SpriteShapeRenderer* m_Renderer = nullptr;
    Texture2D* m_ShapeTexture = nullptr;
};

TEST_F(SpriteShapeGeometryTest, SegmentsOfOneSpriteShareOneSubMeshWithRebasedIndices)
{
    GiveTextures();
    FillQuads(*m_Renderer->GetInput(), 3);
    // The table starts with sprite 1 but the output starts with -1: sub-meshes follow the sprite
    // index, not the order in which indices first appear.
    SetSegments(*m_Renderer->GetInput(), {Quad(1), Quad(-1), Quad(1)});
    m_Renderer->RebuildGeometry();

    const SharedMeshData& out = Output();
    ASSERT_EQ(2u, out.m_SubMeshes.size());
    EXPECT_EQ(0u, out.m_SubMeshes[0].firstByte);
    EXPECT_EQ(6u, out.m_SubMeshes[0].indexCount);
    EXPECT_EQ(4u, out.m_SubMeshes[0].vertexCount);
    // The first sub-mesh has 6 indices of 2 bytes each, so the second starts at byte 12. It joins
    // two quads, hence 12 indices and 8 vertices.
    EXPECT_EQ(12u, out.m_SubMeshes[1].firstByte);
    EXPECT_EQ(12u, out.m_SubMeshes[1].indexCount);
    EXPECT_EQ(8u, out.m_SubMeshes[1].vertexCount);
    // The -1 segment (input vertices 4 to 7) first, then both segments of sprite 1 in table order.
    std::vector<float> order;
    for (const Vector3f& p : Positions(out))
        order.push_back(p.z);
    EXPECT_EQ((std::vector<float>{4, 5, 6, 7, 0, 1, 2, 3, 8, 9, 10, 11}), order);
    // Indices count from the start of the whole output, not of their sub-mesh. The input's 0, 1,
    // 2, 0, 2, 3 becomes 4, 5, 6, 4, 6, 7 for the quad placed at vertex 4, and starts at 8 for the
    // last one.
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7, 8, 9, 10, 8, 10, 11}), Indices(out));
    // Output vertex 6 is the third corner of input quad 0, whose texture coordinate is (1, 1), so
    // the coordinates moved along with the positions.
    EXPECT_EQ(UVs(out)[6], Vector2f(1, 1));

    ASSERT_EQ(2u, Textures().size());
    // Records run parallel to the sub-meshes. Index -1 selects the shape texture, 4 pixels wide
    // with a texel size of 1/4; the second record belongs to the 16-pixel sprite.
    EXPECT_EQ(m_ShapeTexture->GetTextureID(), Textures()[0].texture);
    EXPECT_FLOAT_EQ(4.0f, Textures()[0].width);
    EXPECT_FLOAT_EQ(0.25f, Textures()[0].texelSizeX);
    EXPECT_EQ(SpriteTextureID(1), Textures()[1].texture);
    EXPECT_FLOAT_EQ(16.0f, Textures()[1].height);
    // Without distinct IDs the check on record 1 would also pass for a record taken from sprite 0.
    EXPECT_NE(SpriteTextureID(0), SpriteTextureID(1));
}

// Three quads in the input (12 vertices, 18 indices), segment tables read against it.
TEST_F(SpriteShapeGeometryTest, OutputSizingAndSegmentsThatDoNotFit)
{
    struct Case
    {
        const char* name;
        // Segments take their vertices and indices one after another from the input. As in Quad,
        // the second value is the index count, the third the vertex count and the fourth the
        // sprite index.
        std::vector<SpriteShapeSegment> segments;
        // Input index position and the value it gets, or -1.
        int32_t patchAt, patchValue;
        // The size of the whole output, which can exceed what the sub-meshes use: room is also
        // counted for segments that are later skipped.
        uint32_t outputVertices;
        // Index and vertex count of each sub-mesh.
        std::vector<std::pair<uint32_t, uint32_t>> subMeshes;
        // The input vertex behind each output vertex that a sub-mesh uses.
        std::vector<float> used;
    };
    // In the first case the middle segment still takes up input vertices 4 to 7, so the last quad
    // reads 8 to 11: 12 vertices are sized and 8 used. With vertices past the input, 4 + 12 = 16
    // is more than the 12 available, and the output is sized at 12. With indices past it, 6 + 18 =
    // 24 exceeds 18, so only the segment's 4 vertices count towards the size of 8.
    const Case cases[] = {
        {"vertices without indices count in the size only",
         {Quad(0), {0, 0, 4, 0}, Quad(0)},
         -1,
         0,
         12,
         {{12, 8}},
         {0, 1, 2, 3, 8, 9, 10, 11}},
        {"trailing segments without vertices", {Quad(0), {0, 6, 0, 0}, {0, 0, 0, 0}}, -1, 0, 4, {{6, 4}}, {0, 1, 2, 3}},
        {"vertices past the input", {Quad(0), {0, 6, 12, 0}}, -1, 0, 12, {{6, 4}}, {0, 1, 2, 3}},
        {"indices past the input", {Quad(0), {0, 18, 4, 0}}, -1, 0, 8, {{6, 4}}, {0, 1, 2, 3}},
        {"an index outside its segment", {Quad(0), Quad(0)}, 7, 4, 8, {{6, 4}}, {0, 1, 2, 3}},
        {"negative counts are none", {{0, 6, -4, 0}, Quad(0)}, -1, 0, 4, {{6, 4}}, {0, 1, 2, 3}},
        {"no segment with vertices", {{0, 6, 0, 0}}, -1, 0, 0, {}, {}},
    };
    for (const Case& c : cases)
    {
        SpriteShapeInput& input = *m_Renderer->GetInput();
        // Refilled for each case because a patched index would otherwise carry over. The renderer
        // itself is reused, so a case also shows that nothing of the previous output remains.
        FillQuads(input, 3);
        if (c.patchAt >= 0)
        {
            const uint16_t value = uint16_t(c.patchValue);
            // Position 7 is byte 14, the second index of the second quad. Its value changes from 1
            // to 4, one past the highest index that a segment of four vertices may use, and the
            // whole segment is dropped.
            std::memcpy(input.geometry->m_IndexBuffer.data() + size_t(c.patchAt) * 2, &value, 2);
        }
        SetSegments(input, c.segments);
        m_Renderer->RebuildGeometry();
        const SharedMeshData& out = Output();
        EXPECT_EQ(c.outputVertices, out.GetVertexCount()) << c.name;
        // Stops here on a mismatch, since the loop below indexes both lists by the expected count.
        ASSERT_EQ(c.subMeshes.size(), out.m_SubMeshes.size()) << c.name;
        for (size_t i = 0; i < c.subMeshes.size(); ++i)
        {
            EXPECT_EQ(c.subMeshes[i].first, out.m_SubMeshes[i].indexCount) << c.name;
            EXPECT_EQ(c.subMeshes[i].second, out.m_SubMeshes[i].vertexCount) << c.name;
        }
        const std::vector<Vector3f> positions = Positions(out);
        // The z value names the input vertex. Output vertices after the used ones belong to no
        // sub-mesh, so nothing is expected of them.
        for (size_t i = 0; i < c.used.size(); ++i)
            EXPECT_EQ(c.used[i], positions[i].z) << c.name << " vertex " << i;
        // Every index of every sub-mesh stays inside the vertices the sub-meshes use.
        const std::vector<uint16_t> indices = Indices(out);
        // firstByte counts bytes, so half of it is the position in the 16-bit index list. The
        // indices are relative to the whole output, which is why one limit serves all sub-meshes.
        for (const SubMesh& subMesh : out.m_SubMeshes)
            for (uint32_t i = 0; i < subMesh.indexCount; ++i)
                EXPECT_LT(indices[subMesh.firstByte / 2 + i], c.used.size()) << c.name;
    }
}

TEST_F(SpriteShapeGeometryTest, ASpriteIndexWithoutASpriteDrawsUntextured)
{
    FillQuads(*m_Renderer->GetInput(), 2);
    // No sprites at all; then an index past the two given.
    SetSegments(*m_Renderer->GetInput(), {Quad(0)});
    m_Renderer->RebuildGeometry();
    ASSERT_EQ(1u, Textures().size());
    // The segment still gets its sub-mesh, with a record of zeros: no texture, and a texel size of
    // 0 rather than a division by a zero width.
    EXPECT_EQ(0u, Textures()[0].texture);
    EXPECT_EQ(0.0f, Textures()[0].texelSizeX);
    EXPECT_EQ(0.0f, Textures()[0].width);

    GiveTextures();
    SetSegments(*m_Renderer->GetInput(), {Quad(0), Quad(5)});
    m_Renderer->RebuildGeometry();
    ASSERT_EQ(2u, Textures().size());
    EXPECT_EQ(SpriteTextureID(0), Textures()[0].texture);
    // The shape texture is set by now, so a texture of 0 also shows that an index past the list
    // does not fall back to it; only -1 does that in these tests.
    EXPECT_EQ(0u, Textures()[1].texture);
}

TEST_F(SpriteShapeGeometryTest, JobsLeaveTheRebuildToTheMainThreadWhichAppliesTheBounds)
{
    FillQuads(*m_Renderer->GetInput(), 1);
    SetSegments(*m_Renderer->GetInput(), {Quad(-1)});
    const AABB bounds(Vector3f(0.5f, 0.5f, 0), Vector3f(0.5f, 0.5f, 0));
    m_Renderer->SetLocalAABB(bounds);
    m_Renderer->SetRebuildState(SpriteShapeRenderer::kRebuildGeometry);

    // True means the call comes from a job. It returns false because a rebuild is pending, and
    // leaves both the state and the output alone, so the main thread still finds the work to do.
    EXPECT_FALSE(m_Renderer->PrepareForRendering(true));
    EXPECT_EQ(SpriteShapeRenderer::kRebuildGeometry, m_Renderer->GetRebuildState());
    EXPECT_TRUE(Output().m_SubMeshes.empty());

    // The same call from the main thread rebuilds, clears the state and reports that the renderer
    // can be drawn.
    EXPECT_TRUE(m_Renderer->PrepareForRendering(false));
    EXPECT_EQ(SpriteShapeRenderer::kUpToDate, m_Renderer->GetRebuildState());
    EXPECT_EQ(1u, Output().m_SubMeshes.size());
    // The bounds must reach both the transform info and the render data; SetLocalAABB was called
    // before the preparation that copies them.
    EXPECT_EQ(bounds.m_Center, m_Renderer->GetTransformInfo().localAABB.m_Center);
    EXPECT_EQ(bounds.m_Extent, m_Renderer->GetTransformInfo().localAABB.m_Extent);
    EXPECT_EQ(bounds.m_Center, m_Renderer->GetRenderData()->bounds.m_Center);
    // Up to date, a job may fill the node.
    EXPECT_TRUE(m_Renderer->PrepareForRendering(true));
}

TEST_F(SpriteShapeGeometryTest, ARebuildReplacesAnOutputThatANodeStillHolds)
{
    FillQuads(*m_Renderer->GetInput(), 2);
    SetSegments(*m_Renderer->GetInput(), {Quad(-1)});
    m_Renderer->SetRebuildState(SpriteShapeRenderer::kRebuildGeometry);
    ASSERT_TRUE(m_Renderer->PrepareForRendering(false));
    SpriteShapeRenderData* held = m_Renderer->GetRenderData();
    // Stands in for a render node that keeps the output while a frame is in flight. This extra
    // reference is what makes the next rebuild replace the data.
    held->AddRef();

    SetSegments(*m_Renderer->GetInput(), {Quad(-1), Quad(0)});
    m_Renderer->SetRebuildState(SpriteShapeRenderer::kRebuildGeometry);
    ASSERT_TRUE(m_Renderer->PrepareForRendering(false));
    EXPECT_NE(held, m_Renderer->GetRenderData());
    // The held output still has the one sub-mesh it had when it was taken, so a node drawing from
    // it sees no change, while the renderer's new output has two.
    EXPECT_EQ(1u, held->geometry->m_SubMeshes.size());
    EXPECT_EQ(2u, Output().m_SubMeshes.size());

    // A re-upload while the node holds the new one keeps its geometry in the replacement.
    SpriteShapeRenderData* second = m_Renderer->GetRenderData();
    second->AddRef();
    // An upload does not go through the segments again, so the replacement has to take over the
    // sub-meshes and texture records of the data it replaces.
    m_Renderer->SetRebuildState(SpriteShapeRenderer::kUploadGeometry);
    ASSERT_TRUE(m_Renderer->PrepareForRendering(false));
    EXPECT_NE(second, m_Renderer->GetRenderData());
    EXPECT_EQ(2u, Output().m_SubMeshes.size());
    EXPECT_EQ(2u, Textures().size());
    // Each AddRef above is paired with one Release; the renderer's reference to its current output
    // is separate.
    second->Release();
    held->Release();
}

TEST_F(SpriteShapeGeometryTest, ASubMeshDrawsWithItsTextureColourAndMaskSwitch)
{
    // Texture 42 of 8 by 4 pixels, with texel sizes 1/8 and 1/4. The shader vector keeps that
    // order, so element 0 is 0.125 and element 3 is the height, 4.
    const SpriteShapeTextureRecord record = {42, 0.125f, 0.25f, 8, 4};
    const float color[4] = {0.2f, 0.4f, 0.6f, 1.0f};
    for (int32_t mode : {0, 1, 2})
    {
        // A fresh sheet for each mode, so that a property left by an earlier mode cannot satisfy
        // the lookups.
        ShaderPropertySheet sheet(kMemTempAlloc);
        FillSpriteShapeDrawProperties(sheet, record, color, mode);
        const int32_t mask = sheet.FindPropertyIndex(GetPropertyID("_MaskInteractionEnabled"), kShaderPropFloat);
        ASSERT_GE(mask, 0);
        // The switch only says whether masking applies at all: modes 1 and 2 both give 1. Which
        // side of the mask is kept is not visible in this property.
        EXPECT_EQ(mode != 0 ? 1.0f : 0.0f, sheet.GetFloat(mask)) << mode;
        float texel[4];
        sheet.GetVector(sheet.FindPropertyIndex(GetPropertyID("_MainTex_TexelSize"), kShaderPropVector), texel);
        EXPECT_EQ(0.125f, texel[0]);
        EXPECT_EQ(4.0f, texel[3]);
        float tint[4];
        sheet.GetVector(sheet.FindPropertyIndex(GetPropertyID("_RendererColor"), kShaderPropVector), tint);
        EXPECT_FLOAT_EQ(0.4f, tint[1]);
        EXPECT_GE(sheet.FindPropertyIndex(GetPropertyID("_MainTex"), kShaderPropTexture), 0);
    }
}

TEST_F(SpriteShapeGeometryTest, StoredFieldsSurviveACopyAndTheInputDoesNot)
{
    GiveTextures();
    m_Renderer->SetColor(ColorRGBAf(0.25f, 0.5f, 0.75f, 1));
    m_Renderer->SetMaskInteraction(2);
    m_Renderer->SetLocalAABB(AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6)));
    FillQuads(*m_Renderer->GetInput(), 1);
    SetSegments(*m_Renderer->GetInput(), {Quad(-1)});

    GameObject& other = NewGameObject("Copy");
    SpriteShapeRenderer& copy = AddComponent<SpriteShapeRenderer>(other);
    // Copies through the serialized fields, so whatever is not transferred keeps the value the new
    // component was made with.
    CopySerialized(*m_Renderer, copy);
    EXPECT_EQ(ColorRGBAf(0.25f, 0.5f, 0.75f, 1), copy.GetColor());
    EXPECT_EQ(2, copy.GetMaskInteraction());
    EXPECT_EQ(m_ShapeTexture->GetInstanceID(), copy.GetShapeTextureID());
    ASSERT_EQ(2u, copy.GetSprites().size());
    // The copy refers to the same sprite by instance ID; the sprites themselves are not
    // duplicated.
    EXPECT_EQ(m_Renderer->GetSprites()[1].GetInstanceID(), copy.GetSprites()[1].GetInstanceID());
    EXPECT_EQ(Vector3f(4, 5, 6), copy.GetLocalAABB().m_Extent);
    // Segments are filled in at run time and are not stored, so the copy starts without them
    // although the source has one.
    EXPECT_TRUE(copy.GetInput()->segments.empty());
    // The fixture's tear-down names only m_GameObject, so the second object is destroyed here.
    DestroyGameObject(other);
}
} // namespace
