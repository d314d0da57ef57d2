// The sprite asset: bounds, creation on full-rect and tight meshes, the physics shape, texture coordinate
// rectangles, sprite IDs and the users a sprite tells when it goes away.

#include "Runtime/2D/Tests/SpriteTestSupport.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Tests/Support/LogCapture.h"

namespace
{
using namespace spritetest;

class SpriteAssetTest : public SpriteTest
{
};

// Compares each component within 1e-6, because the bounds come out of float arithmetic; what names
// the vector in a failure.
void ExpectVector(const Vector3f& expected, const Vector3f& actual, const char* what)
{
    EXPECT_NEAR(expected.x, actual.x, 1e-6f) << what;
    EXPECT_NEAR(expected.y, actual.y, 1e-6f) << what;
    EXPECT_NEAR(expected.z, actual.z, 1e-6f) << what;
}

TEST_F(SpriteAssetTest, BoundsFollowThePivotTheFlipsAndThePivotCentredOption)
{
    // The texture is larger than the 100 x 50 rect used below, so the expected sizes can only come
    // from the rect: at 100 pixels per unit it is 1 x 0.5 units, with half extents of 0.5 and
    // 0.25.
    Texture2D* texture = NewOpaqueTexture(128, 64);
    struct Case
    {
        Vector2f pivot;
        bool flipX, pivotCentred;
        Vector3f centre, extent;
    };
    // With the pivot in the corner, the pivot-centred option has to reach the far corner from a
    // box centred on the pivot, so the half extents double to 1.0 and 0.5. Flipping in x only
    // negates the centre's x.
    const Case cases[] = {
        {{0.5f, 0.5f}, false, false, {0, 0, 0}, {0.5f, 0.25f, 0.1f}},
        {{0, 0}, false, false, {0.5f, 0.25f, 0}, {0.5f, 0.25f, 0.1f}},
        {{0, 0}, false, true, {0, 0, 0}, {1.0f, 0.5f, 0.1f}},
        {{0, 0}, true, false, {-0.5f, 0.25f, 0}, {0.5f, 0.25f, 0.1f}},
    };
    for (const Case& c : cases)
    {
        Sprite* sprite = NewSprite(texture, Rectf(0, 0, 100, 50), c.pivot, 100);
        ASSERT_NE(nullptr, sprite);
        Vector3f centre, extent;
        sprite->CalculateBounds(c.flipX, false, c.pivotCentred, centre, extent);
        ExpectVector(c.centre, centre, "centre");
        ExpectVector(c.extent, extent, "extent");
    }
    Sprite* corner = NewSprite(texture, Rectf(0, 0, 100, 50), Vector2f(0, 0), 100);
    // The offset is in pixels and runs from the rect's centre to the pivot: (0 - 0.5) * 100 = -50
    // and (0 - 0.5) * 50 = -25.
    EXPECT_EQ(Vector2f(-50, -25), corner->GetOffset());

    // A box from x = -0.2 to 0.8 mirrors to -0.8 .. 0.2: pivot 0.3 of a 100-pixel-wide sprite.
    Sprite* box = NewSprite(texture, Rectf(0, 0, 100, 50), Vector2f(0.2f, 0.5f), 100);
    // The pivot at 0.2 of a one-unit width leaves 0.2 units to its left and 0.8 to its right. The
    // checks rebuild the two edges as centre minus and plus extent.
    Vector3f centre, extent;
    box->CalculateBounds(false, false, false, centre, extent);
    EXPECT_NEAR(-0.2f, centre.x - extent.x, 1e-6f);
    EXPECT_NEAR(0.8f, centre.x + extent.x, 1e-6f);
    box->CalculateBounds(true, false, false, centre, extent);
    EXPECT_NEAR(-0.8f, centre.x - extent.x, 1e-6f);
    EXPECT_NEAR(0.2f, centre.x + extent.x, 1e-6f);
}

TEST_F(SpriteAssetTest, TightMeshesNeedAReadableTextureAndThirtyTwoPixelsElseTheQuadStands)
{
    // A diamond of opaque pixels: the tight mesh covers less than the rectangle.
    Texture2D* readable = NewTexture(
        64, 64, [](int32_t x, int32_t y) { return uint8_t(std::abs(x - 32) + std::abs(y - 32) < 24 ? 255 : 0); });
    Sprite* tight = NewSprite(readable, Rectf(0, 0, 64, 64), Vector2f(0.5f, 0.5f), 64, Sprite::kMeshTight);
    const SharedMeshData& mesh = *tight->GetRenderData().GetSharedData();
    EXPECT_GT(mesh.GetVertexCount(), 4u);
    // The mesh type is kept in bit 6 of the raw settings, set for tight.
    EXPECT_EQ(SpriteRenderData::kSettingMeshTypeTight, tight->GetRenderData().settingsRaw & (1u << 6));
    // On the middle row the pixels 9 to 55 are opaque, so a rectangle trimmed to the mesh starts
    // right of 0 and is narrower than 64.
    const Rectf& bounds = tight->GetRenderData().textureRect;
    EXPECT_GT(bounds.x, 0.0f);
    EXPECT_LT(bounds.width, 64.0f);
    // The diamond reaches 24 pixels from the centre, 24 / 64 = 0.375 units, so the limit of 0.5
    // leaves the outline 8 pixels of slack.
    for (const Vector3f& p : Positions(mesh))
        EXPECT_LT(std::fabs(p.x) + std::fabs(p.y), 0.5f) << "the mesh hugs the diamond (the rect's corners lie at 1)";

    // 31 pixels high: the quad, yet the mesh type reads tight.
    Sprite* shallow = NewSprite(readable, Rectf(0, 0, 64, 31), Vector2f(0.5f, 0.5f), 64, Sprite::kMeshTight);
    EXPECT_EQ(4u, shallow->GetRenderData().GetSharedData()->GetVertexCount());
    // The bit records what was asked for, not what was built, so it says nothing about the vertex
    // count.
    EXPECT_NE(0u, shallow->GetRenderData().settingsRaw & (1u << 6));

    // Not readable: the quad, and the fallback physics shape logs the outline error.
    LogCapture log;
    Texture2D* locked = NewOpaqueTexture(64, 64, false);
    Sprite* quad = NewSprite(locked, Rectf(0, 0, 64, 64), Vector2f(0.5f, 0.5f), 64, Sprite::kMeshTight);
    EXPECT_EQ(4u, quad->GetRenderData().GetSharedData()->GetVertexCount());
    // Creation falls back to the quad without this message; it appears only once a physics shape
    // needs the pixels.
    EXPECT_EQ(0, log.Count("could not read texture pixel data"));
    Polygon2DPaths paths(kMemTempAlloc);
    quad->GeneratePhysicsShape(0, true, paths, 0, 0.5f);
    EXPECT_EQ(1, log.Count("Sprite outline generation failed - could not read texture pixel data. Did you forget "
                           "to make the texture readable?"));
    // A failed outline leaves no partial path behind.
    EXPECT_TRUE(paths.empty());
}

TEST_F(SpriteAssetTest, APhysicsShapeIsStoredInUnitsOnlyWithPositivePixelsPerUnit)
{
    Texture2D* texture = NewOpaqueTexture(64, 64);
    Polygon2DPaths shape(kMemTempAlloc);
    shape.push_back(Polygon2DPath(kMemTempAlloc));
    shape[0].push_back(Vector2f(10, 20));
    shape[0].push_back(Vector2f(30, 20));
    shape[0].push_back(Vector2f(30, 40));

    // Created and initialized in two steps, because NewSprite has no way to pass a physics shape.
    Sprite* stored = Track(CreateObjectFromCode<Sprite>());
    stored->Initialize(texture, Rectf(0, 0, 64, 64), Vector2f(0, 0), 10, 0, Sprite::kMeshFullRect, Vector4f(0, 0, 0, 0),
                       false, -1, nullptr, &shape, false);
    // The first point is (10, 20) in pixels, which at 10 pixels per unit becomes (10 + 32) / 10 =
    // 4.2 and (20 + 32) / 10 = 5.2.
    ASSERT_EQ(1u, stored->GetPhysicsShape().size());
    // (q - offset) / pixels per unit, offset (-32, -32).
    EXPECT_EQ(Vector2f(4.2f, 5.2f), stored->GetPhysicsShape()[0][0]);

    // A fresh sprite keeps its 100 pixels per unit when given 0, and does not store the shape.
    Sprite* refused = Track(CreateObjectFromCode<Sprite>());
    refused->SetRenderDataDirty();
    refused->Initialize(texture, Rectf(0, 0, 64, 64), Vector2f(0, 0), 0, 0, Sprite::kMeshFullRect, Vector4f(0, 0, 0, 0),
                        false, -1, nullptr, &shape, true);
    EXPECT_EQ(100.0f, refused->GetPixelsToUnits());
    ASSERT_FALSE(refused->GetPhysicsShape().empty()) << "the fallback shape is generated instead";
    EXPECT_NE(Vector2f(4.2f, 5.2f), refused->GetPhysicsShape()[0][0]);
    // At the kept 100 pixels per unit the 64-pixel rect spans 0 to 0.64 units from its corner
    // pivot. The given shape would start at 4.2 or beyond, so this range also tells the two shapes
    // apart.
    for (const Vector2f& p : refused->GetPhysicsShape()[0])
    {
        EXPECT_GE(p.x, -0.001f);
        EXPECT_LE(p.x, 0.641f);
    }
}

TEST_F(SpriteAssetTest, ReleasedIDsComeBackNewestFirst)
{
    std::vector<uint32_t> ids;
    for (int i = 0; i < 10; ++i)
        ids.push_back(AllocateSpriteID());
    // Zero is never handed out as an ID.
    for (uint32_t id : ids)
        EXPECT_NE(0u, id);
    ReleaseSpriteID(ids[5]);
    ReleaseSpriteID(ids[9]);
    // Released IDs are taken back last in, first out: 5 and then 9 went in, so 9 and then 5 come
    // out.
    EXPECT_EQ(ids[9], AllocateSpriteID());
    EXPECT_EQ(ids[5], AllocateSpriteID());
    // Both released IDs were allocated again above, so all ten are in use here and each is
    // released exactly once.
    for (uint32_t id : ids)
        ReleaseSpriteID(id);

    Texture2D* texture = NewOpaqueTexture(8, 8);
    Sprite* a = NewSprite(texture, Rectf(0, 0, 8, 8), Vector2f(0.5f, 0.5f), 8);
    Sprite* b = NewSprite(texture, Rectf(0, 0, 8, 8), Vector2f(0.5f, 0.5f), 8);
    EXPECT_NE(0u, a->GetSpriteID());
    EXPECT_NE(a->GetSpriteID(), b->GetSpriteID());
}

TEST_F(SpriteAssetTest, OuterAndInnerUVsComeFromTheTextureRectAndBorder)
{
    Texture2D* texture = NewOpaqueTexture(128, 64);
    Sprite* sprite = NewSprite(texture, Rectf(32, 16, 64, 32), Vector2f(0.5f, 0.5f), 100, Sprite::kMeshFullRect,
                               Vector4f(8, 4, 16, 8));
    // The rect runs from 32 to 96 of 128 pixels across and from 16 to 48 of 64 up, which gives
    // 0.25 and 0.75 on both axes. The result holds the two corners, minimum in x and y, maximum in
    // z and w.
    const Vector4f outer = sprite->GetOuterUVs();
    EXPECT_FLOAT_EQ(0.25f, outer.x);
    EXPECT_FLOAT_EQ(0.25f, outer.y);
    EXPECT_FLOAT_EQ(0.75f, outer.z);
    EXPECT_FLOAT_EQ(0.75f, outer.w);
    // The border is ordered left, bottom, right, top and moves each edge inwards: 32 + 8 = 40, 16
    // + 4 = 20, 96 - 16 = 80 and 48 - 8 = 40 pixels.
    const Vector4f inner = sprite->GetInnerUVs();
    EXPECT_FLOAT_EQ(40.0f / 128, inner.x);
    EXPECT_FLOAT_EQ(20.0f / 64, inner.y);
    EXPECT_FLOAT_EQ(80.0f / 128, inner.z);
    EXPECT_FLOAT_EQ(40.0f / 64, inner.w);
    const Vector4f padding = sprite->GetPadding();
    EXPECT_EQ(0.0f, padding.x + padding.y + padding.z + padding.w);

    // A texture that does not resolve.
    sprite->GetRenderData().texture = PPtr<Texture2D>();
    // With no texture size to divide by, both rectangles become the full 0 to 1 range and the
    // border plays no part.
    const Vector4f unresolved[2] = {sprite->GetOuterUVs(), sprite->GetInnerUVs()};
    for (const Vector4f& uv : unresolved)
    {
        EXPECT_EQ(0.0f, uv.x);
        EXPECT_EQ(0.0f, uv.y);
        EXPECT_EQ(1.0f, uv.z);
        EXPECT_EQ(1.0f, uv.w);
    }
    EXPECT_FALSE(sprite->PrepareRenderData(true)) << "nothing to prepare without the texture";
}

TEST_F(SpriteAssetTest, ScriptArraysAndPolygonsComeFromTheSpritesGeometryAndShape)
{
    Texture2D* texture = NewOpaqueTexture(64, 32);
    Sprite* sprite = NewSprite(texture, Rectf(0, 0, 64, 32), Vector2f(0.25f, 0.5f), 32);
    dynamic_array<Vector2f> vertices(kMemTempAlloc), uvs(kMemTempAlloc);
    dynamic_array<uint16_t> triangles(kMemTempAlloc);
    // The sprite is 2 x 1 units at 32 pixels per unit. A pivot at a quarter of the width leaves
    // 0.5 units to the left and 1.5 to the right, so the first vertex, the top left one, is (-0.5,
    // 0.5).
    sprite->GetVertices(vertices);
    sprite->GetTriangles(triangles);
    ASSERT_EQ(4u, vertices.size());
    EXPECT_EQ(Vector2f(-0.5f, 0.5f), vertices[0]);
    EXPECT_EQ(6u, triangles.size());
    // Has to be checked before GetUVs, which clears the flag; reading vertices and triangles
    // leaves it set.
    EXPECT_TRUE(sprite->GetRenderData().NeedsUVRefresh());
    sprite->GetUVs(uvs);
    EXPECT_FALSE(sprite->GetRenderData().NeedsUVRefresh()) << "the UVs are prepared first";
    ASSERT_EQ(4u, uvs.size());
    EXPECT_EQ(Vector2f(0, 1), uvs[0]);
    EXPECT_EQ(Vector2f(1, 0), uvs[3]);
    // 0.25 * 64 and 0.5 * 32 both give 16.
    EXPECT_EQ(Vector2f(16, 16), sprite->GetPivotInPixels());

    // A polygon takes the sprite's physics shape, moved by the offset.
    Polygon2DPaths shape(kMemTempAlloc);
    shape.push_back(Polygon2DPath(kMemTempAlloc));
    shape[0].push_back(Vector2f(16, 16));
    shape[0].push_back(Vector2f(48, 16));
    shape[0].push_back(Vector2f(48, 24));
    Sprite* shaped = Track(CreateObjectFromCode<Sprite>());
    shaped->Initialize(texture, Rectf(0, 0, 64, 32), Vector2f(0.5f, 0.5f), 32, 0, Sprite::kMeshFullRect,
                       Vector4f(0, 0, 0, 0), false, -1, nullptr, &shape, false);
    Polygon2D polygon;
    polygon.GenerateFromSprite(*shaped, Vector2f(1, 0), 0, true, 0.5f);
    // The centred pivot makes the sprite's own offset zero, so the first point is 16 / 32 = 0.5 on
    // both axes, and the offset passed in moves x to 1.5.
    ASSERT_EQ(1u, polygon.GetPathCount());
    EXPECT_EQ(Vector2f(1.5f, 0.5f), polygon.GetPath(0)[0]);
    // Without a shape the outline of the pixels, in units around the pivot.
    polygon.GenerateFromSprite(*sprite, Vector2f(0, 0), 0, true, 1.0f);
    ASSERT_EQ(1u, polygon.GetPathCount());
    // The limits are the sprite's left and right edges around its pivot, widened by 1e-5 for
    // rounding.
    for (const Vector2f& p : polygon.GetPath(0))
    {
        EXPECT_GE(p.x, -0.5f - 1e-5f);
        EXPECT_LE(p.x, 1.5f + 1e-5f);
    }
}

TEST_F(SpriteAssetTest, ReloadingTexturesForANewLimitMarksEverySpriteForRefresh)
{
    Texture2D* texture = NewOpaqueTexture(16, 16);
    Sprite* sprite = NewSprite(texture, Rectf(0, 0, 16, 16), Vector2f(0.5f, 0.5f), 16);
    // The data must be ready to begin with, or finding it not ready later would prove nothing.
    ASSERT_TRUE(sprite->PrepareRenderData(true));
    ASSERT_TRUE(sprite->IsRenderDataReady());
    // The limit is shared by all textures, so it has to be put back before the test ends.
    const int32_t previous = Texture::GetMasterTextureLimit();
    Texture::SetMasterTextureLimit(previous + 1, false);
    EXPECT_TRUE(sprite->IsRenderDataReady()) << "no reload, no refresh";
    // Does two jobs: it restores the saved limit, and its reload is what marks the sprite for
    // refresh.
    Texture::SetMasterTextureLimit(previous, true);
    EXPECT_FALSE(sprite->IsRenderDataReady());
    EXPECT_TRUE(sprite->GetRenderData().NeedsUVRefresh());
    EXPECT_TRUE(sprite->GetRenderData().NeedsUpload());
}

// Counts the notifications it gets from its sprite, so a test can see both that they arrive and
// how often.
class CountingUser : public SpriteUser
{
public:
    void NotifySpriteDestroyed() override
    {
        ++destroyed;
        // Dropping the reference here keeps ResolveSprite from returning a sprite that is going
        // away.
        SetUserSprite(nullptr);
    }
    void NotifySpriteChanged() override { ++changed; }
    Sprite* ResolveSprite() override { return GetUserSprite(); }

    int destroyed = 0;
    int changed = 0;
};

TEST_F(SpriteAssetTest, UsersAreToldInLinkOrderAndUnlinkedWhenTheSpriteGoes)
{
    Texture2D* texture = NewOpaqueTexture(8, 8);
    // Made without NewSprite because the test deletes it itself; in m_Objects it would be deleted
    // again by TearDown.
    Sprite* sprite = Sprite::CreateSprite(texture, Rectf(0, 0, 8, 8), Vector2f(0.5f, 0.5f), 8, 0, Sprite::kMeshFullRect,
                                          Vector4f(0, 0, 0, 0), false);
    CountingUser first, second;
    first.SetUserSprite(sprite);
    second.SetUserSprite(sprite);
    first.LinkToSprite();
    second.LinkToSprite();
    // Turns the order first, second into second, first. The user is moved rather than entered
    // twice, which is why one change below raises each count by exactly one.
    first.LinkToSprite();
    EXPECT_EQ(&second, sprite->GetUsers().first) << "linking again moves the user to the end";
    EXPECT_EQ(&first, sprite->GetUsers().last);
    sprite->SetSpriteAtlas(SpriteAtlasReference());
    EXPECT_EQ(1, first.changed);
    EXPECT_EQ(1, second.changed);

    ASSERT_TRUE(sprite->PrepareRenderData(true));
    EXPECT_TRUE(sprite->IsRenderDataReady());
    // Read now, since the sprite cannot be asked once it is deleted.
    const uint32_t id = sprite->GetSpriteID();
    DeleteObjectAndUnregister(sprite);
    EXPECT_EQ(1, first.destroyed);
    EXPECT_EQ(1, second.destroyed);
    EXPECT_FALSE(first.IsLinked());
    EXPECT_FALSE(second.IsLinked());
    // Relies on the newest released ID being handed out next, so no other ID may be released
    // between the deletion and this call.
    EXPECT_EQ(id, AllocateSpriteID()) << "the ID went back to the generator";
    // The check itself took the ID out of the generator, so it is given back.
    ReleaseSpriteID(id);
}
} // namespace
