// Billboard assets and renderers: local bounds, the older stored form with its rotated flags, the renderer's
// update (yaw reduced to one turn, scale without the z axis, a world matrix without rotation), the asset's
// material as the renderer's only one, and renderers letting go of a destroyed asset. The batch manager's
// grouping by asset and into jobs, its geometry and the camera parameters from a view.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/BuiltinShaderParamValues.h"
#include "Runtime/Graphics/Billboard/BillboardAsset.h"
#include "Runtime/Graphics/Billboard/BillboardBatchManager.h"
#include "Runtime/Graphics/Billboard/BillboardRenderer.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/TransferBuiltinTypes.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywordSet.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/EngineTestHarness.h"
#include "Tests/Support/StoredLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
constexpr float kBillboardPi = 3.14159265358979f;

// Fixture that keeps what a test creates in two lists and destroys it in a fixed order: game
// objects with their renderers first, then assets and materials. Tests rely on list positions, so
// new entries have to go to the right end.
class BillboardTest : public EngineTest
{
protected:
    void TearDown() override
    {
        for (GameObject* go : m_GameObjects)
            DestroyGameObject(*go);
        // Lets the scene process the removed renderers before the assets they used are destroyed.
        GetRendererScene().ApplyPendingChanges();
        // A null entry stands for an asset that the test has already destroyed itself.
        for (Object* object : m_Assets)
            if (object != nullptr)
                DestroyObjectHighLevel(object);
        EngineTest::TearDown();
    }
    // Makes an empty shape with a size: no vertices, images or material until the test adds them.
    // The fixture destroys it.
    BillboardAsset& NewAsset(float width, float height, float bottom)
    {
        BillboardAsset* asset = CreateObjectFromCode<BillboardAsset>();
        m_Assets.push_back(asset);
        SharedBillboardData& data = asset->GetWritableData();
        data.width = width;
        data.height = height;
        data.bottom = bottom;
        return *asset;
    }
    // Goes through the same setter as other callers, so the renderer is attached on return. A null
    // asset leaves it unattached.
    BillboardRenderer& NewRenderer(BillboardAsset* asset, Transform* parent = nullptr)
    {
        GameObject& go = NewGameObject("Billboard");
        // Added at the front, so a child is destroyed before a parent that was pushed to the back.
        m_GameObjects.insert(m_GameObjects.begin(), &go);
        if (parent != nullptr)
            go.GetTransformPtr()->SetParent(parent, Transform::kLocalPositionStays);
        BillboardRenderer& renderer = AddComponent<BillboardRenderer>(go);
        renderer.SetBillboard(asset);
        // Without this the new renderer would still be among the scene's pending changes when the
        // test starts to use it.
        GetRendererScene().ApplyPendingChanges();
        return renderer;
    }

    std::vector<GameObject*> m_GameObjects;
    // Materials are inserted at the front and assets pushed to the back, so a material made for an
    // asset is destroyed before it.
    std::vector<Object*> m_Assets;
};

// The asset as the first stored version wrote it: a flag per rotated image.
struct StoredBillboardAsset1
{
    std::vector<Vector4f> imageTexCoords;
    std::vector<uint8_t> rotated;
    // Writes the fields in stored order. The sizes are locals because the tests vary the images
    // and flags alone.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // Marks the layout as version 1, so that reading it takes the path that turns flags into
        // negative sizes.
        transfer.SetVersion(1);
        float width = 2, bottom = 1, height = 4;
        transfer.Transfer(width, "width");
        transfer.Transfer(bottom, "bottom");
        transfer.Transfer(height, "height");
        transfer.Transfer(imageTexCoords, "imageTexCoords");
        transfer.Align();
        transfer.Transfer(rotated, "rotated");
        // The flags are single bytes, so their count can leave the stream off its alignment.
        transfer.Align();
    }
};

TEST_F(BillboardTest, BoundsComeFromTheSizeAndOldRotatedFlagsNegateTheirImagesSize)
{
    BillboardAsset& asset = NewAsset(2, 4, 1);
    const AABB bounds = asset.GetBounds();
    // The centre height is bottom plus half the height, 1 + 4 / 2 = 3. Half the width, 1, serves
    // for both x and z, since the billboard can turn about its vertical axis.
    EXPECT_EQ(Vector3f(0, 3, 0), bounds.m_Center);
    EXPECT_EQ(Vector3f(1, 2, 1), bounds.m_Extent);

    struct Case
    {
        // One byte per image in stored order; any non-zero value would count as rotated in the
        // check below.
        std::vector<uint8_t> rotated;
        std::vector<float> secondSize;
    };
    // Flags beyond the images, or fewer flags than images, count over the common part.
    const Case cases[] = {{{0, 1}, {-0.5f, -0.5f}}, {{0, 1, 1}, {-0.5f, -0.5f}}, {{1}, {0.5f, 0.5f}}};
    for (const Case& c : cases)
    {
        StoredBillboardAsset1 stored;
        stored.imageTexCoords = {Vector4f(0, 0, 0.5f, 0.5f), Vector4f(0.5f, 0, 0.5f, 0.5f)};
        stored.rotated = c.rotated;
        // Holding this reference across the read makes the data shared, which is what forces the
        // asset to copy before writing. It is given back by the Release below.
        SharedBillboardData* before = asset.GetSharedData();
        // Zero in the first case and two in the later ones, because the same asset is read into
        // again each time.
        const size_t imagesBefore = before->imageTexCoords.size();
        ReadFromStoredLayout(stored, asset, "BillboardAsset");
        const SharedBillboardData& data = asset.GetData();
        // The data others held was not touched: reading made a copy first.
        EXPECT_NE(before, &data);
        EXPECT_EQ(imagesBefore, before->imageTexCoords.size());
        before->Release();
        // Stops here on a wrong count, since the checks below index both images.
        ASSERT_EQ(2u, data.imageTexCoords.size());
        // True for the third case alone, whose single flag belongs to the first image and leaves
        // the second at 0.5.
        const bool firstRotated = c.rotated[0] != 0;
        EXPECT_FLOAT_EQ(firstRotated ? -0.5f : 0.5f, data.imageTexCoords[0].z);
        // The offset keeps its sign; rotation is recorded in the size components.
        EXPECT_FLOAT_EQ(0.5f, data.imageTexCoords[1].x);
        EXPECT_FLOAT_EQ(c.secondSize[0], data.imageTexCoords[1].z);
        EXPECT_FLOAT_EQ(c.secondSize[1], data.imageTexCoords[1].w);
        EXPECT_FLOAT_EQ(4.0f, data.height);
    }
}

// With four vertices the valid indices are 0 to 3. In the second case index 7 drops its whole
// triangle and not just the one index. In the third, five indices make one triangle and two left
// over, which go. Index 4 in the last case is the first one out of range, and an empty list is a
// valid result.
TEST_F(BillboardTest, StoredTrianglesOverMissingVerticesOrCutShortAreDropped)
{
    struct Case
    {
        std::vector<uint16_t> stored;
        std::vector<uint16_t> kept;
    };
    const Case cases[] = {{{0, 1, 2, 0, 2, 3}, {0, 1, 2, 0, 2, 3}},
                          {{0, 1, 2, 0, 2, 7}, {0, 1, 2}},
                          {{0, 1, 2, 0, 2}, {0, 1, 2}},
                          {{4, 4, 4}, {}}};
    BillboardAsset& asset = NewAsset(1, 1, 0);
    for (const Case& c : cases)
    {
        // Filled anew for each case, because CheckConsistency shortens the index list in the asset
        // itself.
        SharedBillboardData& data = asset.GetWritableData();
        data.vertices = {Vector2f(0, 0), Vector2f(1, 0), Vector2f(1, 1), Vector2f(0, 1)};
        data.indices.assign(c.stored.data(), c.stored.data() + c.stored.size());
        asset.CheckConsistency();
        const dynamic_array<uint16_t>& indices = asset.GetData().indices;
        EXPECT_EQ(c.kept, std::vector<uint16_t>(indices.begin(), indices.end()));
    }
}

TEST_F(BillboardTest, TheUpdateKeepsYawAndXYScaleAndDropsTheRotationFromTheMatrix)
{
    BillboardAsset& asset = NewAsset(2, 4, 1);
    BillboardRenderer& turned = NewRenderer(&asset);
    // 370 degrees is one turn and 10 degrees, so the stored yaw should be 10 degrees, 0.1745
    // radians.
    turned.GetGameObject().GetTransformPtr()->SetLocalEulerAngles(Vector3f(0, 370, 0));
    turned.GetGameObject().GetTransformPtr()->SetPosition(Vector3f(5, 0, 0));
    // Asking for the updated info brings the transform up to date; the angle and scale getters
    // just return what the last update stored.
    const TransformInfo& info = turned.GetUpdatedTransformInfo();
    EXPECT_NEAR(0.1745f, turned.GetAngle(), 1e-3f);
    EXPECT_NEAR(1.0f, turned.GetScaleX(), 1e-5f);
    // With the 10-degree turn left in, this element would be about 0.985 and the next one about
    // 0.17 in size, both far outside the tolerance.
    EXPECT_NEAR(1.0f, info.worldMatrix.Get(0, 0), 1e-5f);
    EXPECT_NEAR(0.0f, info.worldMatrix.Get(0, 2), 1e-5f);
    EXPECT_NEAR(5.0f, info.worldAABB.m_Center.x, 1e-5f);
    // The asset's local centre height of 3, unchanged because the object is neither raised nor
    // scaled.
    EXPECT_NEAR(3.0f, info.worldAABB.m_Center.y, 1e-5f);

    GameObject& parent = NewGameObject("Scaled");
    // At the back of the list, so the renderer parented to it is destroyed first.
    m_GameObjects.push_back(&parent);
    // Three different factors show which axis each result came from: z must take 2 from x and not
    // its own 4.
    parent.GetTransformPtr()->SetLocalScale(Vector3f(2, 3, 4));
    BillboardRenderer& scaled = NewRenderer(&asset, parent.GetTransformPtr());
    const TransformInfo& scaledInfo = scaled.GetUpdatedTransformInfo();
    EXPECT_NEAR(2.0f, scaled.GetScaleX(), 1e-5f);
    EXPECT_NEAR(3.0f, scaled.GetScaleY(), 1e-5f);
    EXPECT_NEAR(2.0f, scaledInfo.worldMatrix.Get(2, 2), 1e-5f);
    // The local centre height of 3 is scaled by 3. The depth below is the local 1 times the x
    // scale of 2; the z scale would have given 4.
    EXPECT_NEAR(9.0f, scaledInfo.worldAABB.m_Center.y, 1e-4f);
    EXPECT_NEAR(2.0f, scaledInfo.worldAABB.m_Extent.z, 1e-4f);
    // Built with nothing to cast or receive and no probes.
    EXPECT_EQ(0u, scaled.GetShadowCastingMode());
    EXPECT_FALSE(scaled.GetReceiveShadows());
    EXPECT_EQ(0u, scaled.GetLightProbeUsage());
    EXPECT_EQ(0u, scaled.GetReflectionProbeUsage());
    EXPECT_EQ(uint32_t(kRendererBillboard), scaled.GetRendererType());
}

// Follows one renderer through the life of its asset: without material, with one, after a change
// of size, after destruction, and with a replacement.
TEST_F(BillboardTest, TheAssetsMaterialIsTheOnlyOneAndADestroyedAssetIsLetGo)
{
    BillboardAsset& asset = NewAsset(2, 4, 1);
    BillboardRenderer& renderer = NewRenderer(&asset);
    EXPECT_EQ(0, renderer.GetMaterialCount());
    Material* material = CreateObjectFromCode<Material>();
    // Placed at the front, which also keeps the asset as the last entry for the reset further
    // down.
    m_Assets.insert(m_Assets.begin(), material);
    asset.SetMaterial(material);
    EXPECT_EQ(1, renderer.GetMaterialCount());
    EXPECT_EQ(material->GetInstanceID(), renderer.GetMaterial(0));
    AABB local;
    renderer.GetLocalAABB(local);
    EXPECT_EQ(Vector3f(1, 2, 1), local.m_Extent);

    // A load of the asset tells its users, which take its new bounds.
    asset.GetWritableData().width = 6;
    asset.AwakeFromLoad(kDefaultAwakeFromLoad);
    renderer.GetLocalAABB(local);
    // Width 6 gives half extents of 3 in x and z, while the height still gives 2. The renderer was
    // not touched; the asset's load reached it through OnAssetBoundsChanged.
    EXPECT_EQ(Vector3f(3, 2, 3), local.m_Extent);

    DestroyObjectHighLevel(&asset);
    // Clears the entry so that TearDown does not destroy the asset a second time.
    m_Assets.back() = nullptr;
    // OnAssetDeleted has reset the pointer, so the material count and the box below fall to zero
    // with it.
    EXPECT_EQ(nullptr, renderer.GetAttachedAsset());
    EXPECT_EQ(0, renderer.GetMaterialCount());
    renderer.GetLocalAABB(local);
    EXPECT_EQ(Vector3f(0, 0, 0), local.m_Extent);
    BillboardAsset& other = NewAsset(1, 1, 0);
    // The renderer stays usable after the loss: a new asset differs from the null pointer, so
    // AttachAsset does not return early.
    renderer.SetBillboard(&other);
    EXPECT_EQ(&other, renderer.GetAttachedAsset());
}

// A shared asset of `vertexCount` vertices for the batch manager alone.
std::unique_ptr<SharedBillboardData, void (*)(SharedBillboardData*)> NewShape(uint32_t vertexCount)
{
    // The data is reference counted, so the returned pointer's deleter calls Release instead of
    // deleting it.
    SharedBillboardData* data = SharedBillboardData::Create(kMemTempAlloc);
    // Places vertices in rows of two: 0 to 3 become (0,0), (1,0), (0,1) and (1,1). The fixed
    // indices below need at least four.
    for (uint32_t i = 0; i < vertexCount; ++i)
        data->vertices.push_back(Vector2f(float(i & 1), float(i >> 1)));
    data->indices = {0, 1, 2, 0, 2, 3};
    return {data, [](SharedBillboardData* d) { d->Release(); }};
}

// A group's vertices must be reachable by 16-bit indices. With four vertices each, 16383 instances
// use 65532, and one more would pass 65535, so 20000 split into 16383 and 3617. The expected job
// counts fit one job per full 512 instances and at least one: 3617 / 512 gives 7, and 511 still
// gives 1.
TEST_F(BillboardTest, BatchesGroupByAssetUpToSixteenBitIndicesAndSplitIntoJobs)
{
    auto a = NewShape(4);
    auto b = NewShape(4);
    struct Case
    {
        uint32_t count;
        std::vector<uint32_t> groupSizes;
        std::vector<uint32_t> jobCounts;
    };
    const Case cases[] = {{1000, {1000}, {1}}, {20000, {16383, 3617}, {31, 7}}, {511, {511}, {1}}, {512, {512}, {1}}};
    for (const Case& c : cases)
    {
        // New records for each case, since FormGroups reorders the array it is given.
        std::vector<BillboardInstance> records(c.count, BillboardInstance{a.get(), Vector3f(0, 0, 0), 1, 1, 0, 0});
        dynamic_array<BillboardGroup> groups(kMemTempAlloc);
        BillboardBatchManager::FormGroups(records.data(), c.count, groups);
        // The sizes must agree before the loop uses one index for both the expected and the formed
        // groups.
        ASSERT_EQ(c.groupSizes.size(), groups.size()) << c.count;
        for (size_t g = 0; g < groups.size(); ++g)
        {
            EXPECT_EQ(c.groupSizes[g], groups[g].count) << c.count;
            EXPECT_EQ(c.jobCounts[g], groups[g].jobCount) << c.count;
        }
    }

    // A, B, A, B: both A first, then both B, each group contiguous.
    std::vector<BillboardInstance> mixed;
    // The x position holds the original index, so a record can be recognised after it has moved.
    for (int i = 0; i < 4; ++i)
        mixed.push_back(BillboardInstance{i % 2 == 0 ? a.get() : b.get(), Vector3f(float(i), 0, 0), 1, 1, 0, 0});
    dynamic_array<BillboardGroup> groups(kMemTempAlloc);
    BillboardBatchManager::FormGroups(mixed.data(), 4, groups);
    ASSERT_EQ(2u, groups.size());
    EXPECT_EQ(2u, groups[0].count);
    EXPECT_EQ(a.get(), mixed[0].data);
    EXPECT_EQ(a.get(), mixed[1].data);
    // The second A was record 2 and now sits in slot 1, which shows that whole records move and
    // not just their data pointers.
    EXPECT_EQ(2.0f, mixed[1].position.x);
    EXPECT_EQ(b.get(), mixed[2].data);
    EXPECT_EQ(b.get(), mixed[3].data);
}

// Checks one job's share of a group: where its output starts, how its indices are offset, and
// which values go into each vertex. The shader properties of the same shape follow.
TEST_F(BillboardTest, GeometryRepeatsTheShapePerInstanceWithGrowingIndices)
{
    auto shape = NewShape(4);
    const BillboardInstance instances[3] = {{shape.get(), Vector3f(1, 2, 3), 2, 3, 0.5f, 0},
                                            {shape.get(), Vector3f(4, 5, 6), 1, 1, 1.5f, 0},
                                            {shape.get(), Vector3f(7, 8, 9), 1, 1, 2.5f, 0}};
    // Room for exactly two instances of four vertices and six indices.
    std::vector<BillboardVertex> vertices(8);
    std::vector<uint16_t> indices(12);
    // Instances 1 and 2 of a job that starts 100 vertices into its group.
    BillboardBatchManager::WriteGeometry(vertices.data(), indices.data(), *shape, instances, 1, 3, 100);
    // The range 1 to 3 excludes its end. Output starts at the front of both buffers, while index
    // values start at the job's first vertex: 100 for instance 1 and 100 + 4 for instance 2.
    const std::vector<uint16_t> expected = {100, 101, 102, 100, 102, 103, 104, 105, 106, 104, 106, 107};
    EXPECT_EQ(expected, indices);
    // Vertex 6 is the third corner of instance 2, which NewShape places at (0, 1).
    const BillboardVertex& v = vertices[6];
    EXPECT_EQ(7.0f, v.position[0]);
    EXPECT_EQ(9.0f, v.position[2]);
    EXPECT_EQ(0.0f, v.corner[0]);
    EXPECT_EQ(1.0f, v.corner[1]);
    // The instance's angle, the fifth value of its initialiser.
    EXPECT_EQ(2.5f, v.instance[2]);
    EXPECT_EQ(0.0f, v.instance[3]);

    ShaderPropertySheet sheet(kMemTempAlloc);
    shape->imageTexCoords = {Vector4f(0, 0, 0.5f, 1), Vector4f(0.5f, 0, 0.5f, 1)};
    shape->width = 2;
    BillboardBatchManager::SetBillboardProperties(sheet, *shape);
    float info[4];
    sheet.GetVector(sheet.FindPropertyIndex(GetPropertyID("zorva_BillboardInfo"), kShaderPropVector), info);
    EXPECT_FLOAT_EQ(2.0f, info[0]);
    // Images per radian, 2 / 6.283 or about 0.318; multiplied by an angle it gives a position in
    // the ring of images.
    EXPECT_FLOAT_EQ(2.0f / (2.0f * kBillboardPi), info[1]);
    EXPECT_EQ(2, sheet.GetArraySize(
                     sheet.FindPropertyIndex(GetPropertyID("zorva_BillboardImageTexCoords"), kShaderPropVector)));
}

TEST_F(BillboardTest, CameraParametersFollowTheViewAndAScopePutsThemBack)
{
    int32_t tangent = -1, normal = -1, camera = -1;
    ASSERT_TRUE(FindBuiltinVectorParam("zorva_BillboardTangent", tangent));
    ASSERT_TRUE(FindBuiltinVectorParam("zorva_BillboardNormal", normal));
    ASSERT_TRUE(FindBuiltinVectorParam("zorva_BillboardCameraParams", camera));
    const int32_t keyword = GetBillboardFaceCameraKeyword();
    // The keyword has to exist, or the enabled checks below would have no valid index to ask
    // about.
    ASSERT_GE(keyword, 0);
    auto values = std::make_unique<BuiltinShaderParamValues>();
    values->Initialize();
    ShaderKeywordSet keywords;

    // The third row becomes (0, 1, 0), which has no horizontal part to take a facing direction
    // from.
    Matrix4x4f down;
    down.SetIdentity();
    // Looking straight down: the third row is the vertical axis.
    down.Get(1, 1) = 0;
    down.Get(1, 2) = -1;
    down.Get(2, 1) = 1;
    down.Get(2, 2) = 0;
    struct Case
    {
        const char* name;
        Matrix4x4f view;
        Vector3f tangent;
        Vector3f normal;
        float yaw;
    };
    // The expected yaw is the normal's angle from +x towards +z within one turn: (0, 0, 1) gives a
    // quarter, and (0, 0, -1) gives three quarters instead of minus one. In the second case the
    // tangent comes from the view's first row.
    const Case cases[] = {
        {"world axes", Matrix4x4f::identity, Vector3f(-1, 0, 0), Vector3f(0, 0, 1), kBillboardPi / 2},
        {"straight down: the first row", down, Vector3f(1, 0, 0), Vector3f(0, 0, -1), 3 * kBillboardPi / 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        SetBillboardCameraParameters(keywords, *values, true, c.view, Vector3f(1, 2, 3));
        const float* t = values->vectors[tangent];
        const float* n = values->vectors[normal];
        const float* p = values->vectors[camera];
        EXPECT_NEAR(c.tangent.x, t[0], 1e-5f);
        EXPECT_NEAR(c.tangent.z, t[2], 1e-5f);
        EXPECT_NEAR(c.normal.x, n[0], 1e-5f);
        EXPECT_NEAR(c.normal.z, n[2], 1e-5f);
        // The camera's height, the y of the position (1, 2, 3); the yaw is in the last component.
        EXPECT_EQ(2.0f, p[1]);
        EXPECT_NEAR(c.yaw, p[3], 1e-5f);
        EXPECT_TRUE(keywords.IsEnabled(keyword));
    }

    {
        // The scope has to end before the values are checked again, since leaving it is what puts
        // the keyword and the vectors back.
        BillboardCameraParametersScope shadow(keywords, *values);
        shadow.Override(false, Matrix4x4f::identity, Vector3f(0, 0, 0));
        EXPECT_FALSE(keywords.IsEnabled(keyword));
        EXPECT_EQ(0.0f, values->vectors[camera][1]);
    }
    EXPECT_TRUE(keywords.IsEnabled(keyword));
    EXPECT_EQ(2.0f, values->vectors[camera][1]);
    // The loop's last case, straight down, left 1 here. The override's identity view would give
    // -1, so the sign tells restored values from overridden ones.
    EXPECT_NEAR(1.0f, values->vectors[tangent][0], 1e-5f);
}
} // namespace
