// Sprite renderers: the sprite binding and the size it gives, bounds of the draw modes and flips, the tiling
// property sent to the game object, material properties of the texture and the mask switch, the draw-mode
// warnings and the scale that keeps the world size, render nodes with their sprite data, the transform
// update's cleared mirror bit and the stencil states of the device lists.

#include "Runtime/2D/Common/SpriteRenderData.h"
#include "Runtime/2D/Renderer/SpriteRendererJobs.h"
#include "Runtime/2D/Tests/SpriteTestSupport.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Camera/Tests/TestRenderers.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Graphics/RendererUpdateManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/GlobalJobQueueScope.h"
#include "Tests/Support/LogCapture.h"

#include <memory>

// Counts the tiling-property messages its game object receives.
class TilingMessageCounter : public Component
{
    ZORVA_DECLARE_OBJECT(TilingMessageCounter, Component)
public:
    TilingMessageCounter(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}
    static void InitializeClass()
    {
        // The registration ties the message kind to the handler below, so the count rises through
        // the game object's message delivery and not through a direct call from a test.
        RegisterMessageCallback<&TilingMessageCounter::OnTiling>(kSpriteTilingPropertyChange);
    }
    void OnTiling() { ++count; }
    // Adding components or assigning a sprite may already send messages, so tests zero this or
    // take a baseline before the call they measure.
    int count = 0;
};
ZORVA_IMPLEMENT_OBJECT_WITH_CALLBACKS(TilingMessageCounter, 980401, kTypeNoFlags, &TilingMessageCounter::InitializeClass,
                                      nullptr, nullptr)
ZORVA_REGISTER_TEST_CLASS(TilingMessageCounter)

namespace
{
// Fixture that keeps a job queue scope alive around each test and supplies a bordered sprite and a
// reader for the mask property.
class SpriteRendererTest : public spritetest::SpriteTest
{
protected:
    void SetUp() override
    {
        SpriteTest::SetUp();
        m_Jobs = std::make_unique<GlobalJobQueueScope>();
    }
    void TearDown() override
    {
        // Teardown runs in the reverse order of SetUp: the queue scope ends first, then the
        // remaining materials are deleted, and the base fixture goes last.
        m_Jobs.reset();
        // The default material the render-node queue makes on first use.
        dynamic_array<Object*> materials(kMemTempAlloc);
        // The search is by type, so it returns materials from whatever source and not just the
        // default one. The list is filled before the loop starts, so deleting objects does not
        // disturb the iteration.
        FindObjectsOfType(TypeOf<Material>(), materials, true);
        for (Object* made : materials)
            DeleteObjectAndUnregister(made);
        SpriteTest::TearDown();
    }
    // 100 x 50 pixels at 100 pixels per unit, 10-pixel borders, pivot in the centre.
    Sprite* BorderedSprite(const Vector2f& pivot = Vector2f(0.5f, 0.5f), int32_t meshType = Sprite::kMeshFullRect)
    {
        // At 100 pixels per unit this gives a natural size of 1 x 0.5 units and borders of 0.1
        // units, the numbers the tests below expect.
        return NewSprite(NewOpaqueTexture(100, 50), Rectf(0, 0, 100, 50), pivot, 100, meshType,
                         Vector4f(10, 10, 10, 10));
    }
    // Returns -1 when the sheet has no such property, which keeps "missing" apart from "present
    // and off" (0). The renderer must already have a property sheet, because the pointer is used
    // directly.
    static float MaskSwitch(const SpriteRenderer& renderer)
    {
        const ShaderPropertySheet* sheet = renderer.GetCustomProperties();
        const int32_t index = sheet->FindPropertyIndex(GetPropertyID("_MaskInteractionEnabled"), kShaderPropFloat);
        return index >= 0 ? sheet->GetFloat(index) : -1.0f;
    }
    std::unique_ptr<GlobalJobQueueScope> m_Jobs;
};

TEST_F(SpriteRendererTest, WithoutASpriteThereIsNoNodeNoSizeAndTheMessageOnlyInSimpleMode)
{
    GameObject& go = NewGameObject("Sprite");
    TilingMessageCounter& counter = AddComponent<TilingMessageCounter>(go);
    SpriteRenderer& renderer = AddComponent<SpriteRenderer>(go);
    // With no sprite to measure, the local box collapses to zero extent, yet the renderer still
    // starts with one material slot.
    EXPECT_EQ(Vector3f(0, 0, 0), renderer.GetTransformInfo().localAABB.m_Extent);
    EXPECT_EQ(1, renderer.GetMaterialCount());
    EXPECT_EQ(0u, renderer.GetShadowCastingMode());
    EXPECT_FALSE(renderer.GetReceiveShadows());

    renderertest::TestCulling culling;
    culling.Add(kSceneRangeDynamic, renderer);
    RenderNodeQueue queue(kMemRenderer);
    queue.Build(culling.Sources(), 0);
    EXPECT_EQ(0, queue.GetNodeCount());

    // Discards whatever arrived during set-up, so the next check measures exactly one explicit
    // send.
    counter.count = 0;
    renderer.SendTilingPropertyChange();
    EXPECT_EQ(1, counter.count);
    // The count has to stay at 1 across both the mode switch and the explicit send: without a
    // sprite, neither one delivers a message in mode 1.
    renderer.SetDrawMode(1);
    renderer.SendTilingPropertyChange();
    EXPECT_EQ(1, counter.count);
    DestroyGameObject(go);
}

TEST_F(SpriteRendererTest, TheFirstSpriteSizesTheRendererAndAReplacementKeepsTheSize)
{
    GameObject& go = NewGameObject("Sprite");
    TilingMessageCounter& counter = AddComponent<TilingMessageCounter>(go);
    SpriteRenderer& renderer = AddComponent<SpriteRenderer>(go);
    Sprite* first = BorderedSprite();
    renderer.SetSprite(first->GetInstanceID());
    // The size comes from the sprite: 100 / 100 = 1 unit wide and 50 / 100 = 0.5 units high.
    EXPECT_EQ(Vector2f(1.0f, 0.5f), renderer.GetSize());
    EXPECT_EQ(first, renderer.GetUserSprite());
    EXPECT_TRUE(renderer.GetWasSpriteAssigned());
    // The number of messages one assignment sends is left open; at least one is required, and the
    // exact value serves as the baseline for the repeated assignment.
    const int messages = counter.count;
    EXPECT_GE(messages, 1);

    renderer.SetSprite(first->GetInstanceID());
    EXPECT_EQ(messages, counter.count) << "the same sprite again does nothing";

    // 3 x 3 matches neither sprite's natural size (1 x 0.5 for the first, 64 / 32 = 2 x 2 for the
    // second), so a size recalculated on replacement would show up.
    renderer.SetSize(Vector2f(3, 3));
    Sprite* second = Sprite::CreateSprite(NewOpaqueTexture(64, 64), Rectf(0, 0, 64, 64), Vector2f(0.5f, 0.5f), 32, 0,
                                          Sprite::kMeshFullRect, Vector4f(0, 0, 0, 0), false);
    renderer.SetSprite(second->GetInstanceID());
    EXPECT_EQ(Vector2f(3, 3), renderer.GetSize());
    EXPECT_EQ(second, renderer.GetUserSprite());

    // A destroyed sprite tells its users.
    DeleteObjectAndUnregister(second);
    EXPECT_EQ(nullptr, renderer.GetUserSprite());
    DestroyGameObject(go);
}

TEST_F(SpriteRendererTest, SlicedBoundsFollowTheSizePivotAndFlips)
{
    GameObject& go = NewGameObject("Sprite");
    SpriteRenderer& renderer = AddComponent<SpriteRenderer>(go);
    renderer.SetSprite(BorderedSprite()->GetInstanceID());
    renderer.SetDrawMode(1);
    renderer.SetSize(Vector2f(2, 1));
    AABB bounds = renderer.ComputeLocalBounds(1);
    EXPECT_EQ(Vector3f(0, 0, 0), bounds.m_Center);
    // Extents are half sizes: 2 / 2 = 1 and 1 / 2 = 0.5. The flat sprite still gets a depth extent
    // of 0.1.
    EXPECT_EQ(Vector3f(1, 0.5f, 0.1f), bounds.m_Extent);
    // The box stored in the transform info must already match after SetSize, with no update
    // manager pass in between.
    EXPECT_EQ(bounds.m_Extent, renderer.GetTransformInfo().localAABB.m_Extent);

    GameObject& other = NewGameObject("Cornered");
    SpriteRenderer& cornered = AddComponent<SpriteRenderer>(other);
    cornered.SetSprite(BorderedSprite(Vector2f(0, 0))->GetInstanceID());
    // With the pivot in the lower left corner the unflipped box spans x from 0 to 2. Flipping
    // mirrors it about the pivot to -2 to 0, while y keeps its minimum at 0.
    cornered.SetFlipX(true);
    cornered.SetSize(Vector2f(2, 1));
    // The mode is an argument, so sliced bounds can be asked for here although SetDrawMode was not
    // called on this renderer.
    bounds = cornered.ComputeLocalBounds(1);
    EXPECT_EQ(-2.0f, bounds.GetMin().x);
    EXPECT_EQ(0.0f, bounds.GetMax().x);
    EXPECT_EQ(0.0f, bounds.GetMin().y);
    DestroyGameObject(go);
    DestroyGameObject(other);
}

TEST_F(SpriteRendererTest, TheTilingPropertyAndResetKeepTheVisibleSize)
{
    GameObject& go = NewGameObject("Sprite");
    SpriteRenderer& renderer = AddComponent<SpriteRenderer>(go);
    renderer.SetSprite(BorderedSprite()->GetInstanceID());
    renderer.SetDrawMode(1);
    // The size still equals the sprite's own 1 x 0.5 at this point, so changing mode needs no
    // scale to keep the picture the same size.
    EXPECT_EQ(Vector3f(1, 1, 1), go.GetTransformPtr()->GetLocalScale()) << "same extents in both modes";
    renderer.SetSize(Vector2f(2, 1));
    SpriteTilingProperty property;
    renderer.GetSpriteTilingProperty(property);
    // Borders are reported in units, not pixels: 10 / 100 = 0.1.
    EXPECT_EQ(Vector4f(0.1f, 0.1f, 0.1f, 0.1f), property.border);
    EXPECT_EQ(Vector2f(0.5f, 0.5f), property.pivot);
    EXPECT_EQ(Vector2f(1.0f, 0.5f), property.oldSize);
    EXPECT_EQ(Vector2f(2, 1), property.newSize);
    EXPECT_EQ(1, property.drawMode);
    EXPECT_FALSE(property.adaptiveTiling);
    EXPECT_EQ(0.5f, property.adaptiveTilingThreshold);

    renderer.Reset();
    EXPECT_EQ(0, renderer.GetDrawMode());
    // Simple mode draws at the sprite's own size, so the lost stretch moves into the scale: 2 / 1
    // = 2 in x and 1 / 0.5 = 2 in y, with z untouched.
    EXPECT_EQ(Vector3f(2, 2, 1), go.GetTransformPtr()->GetLocalScale());
    EXPECT_EQ(Vector2f(1.0f, 0.5f), renderer.GetSize());
    // A second reset must not multiply the scale again, which would give 4 x 4.
    renderer.Reset();
    EXPECT_EQ(Vector3f(2, 2, 1), go.GetTransformPtr()->GetLocalScale()) << "a reset from simple mode";
    DestroyGameObject(go);
}

TEST_F(SpriteRendererTest, MaterialPropertiesChangeWithTheSpriteAndTheMaskButNotTheColour)
{
    GameObject& go = NewGameObject("Sprite");
    SpriteRenderer& renderer = AddComponent<SpriteRenderer>(go);
    Sprite* sprite = BorderedSprite();
    renderer.SetSprite(sprite->GetInstanceID());
    renderer.SetDrawMode(1);
    const ShaderPropertySheet* sheet = renderer.GetCustomProperties();
    ASSERT_NE(nullptr, sheet);
    const int32_t texel = sheet->FindPropertyIndex(GetPropertyID("_MainTex_TexelSize"), kShaderPropVector);
    ASSERT_GE(texel, 0);
    // Zero and not -1: the property is written to the sheet even while masking is off.
    EXPECT_EQ(0.0f, MaskSwitch(renderer));

    const uint32_t hash = sheet->GetHash();
    const SharedMeshData* geometry = renderer.GetTiledRenderData().GetSharedData();
    // Colour belongs to neither the sheet nor the geometry. The equal hash and the unchanged
    // geometry pointer show that a colour change rebuilds neither; the render node carries the
    // colour instead.
    renderer.SetColor(ColorRGBAf(1, 0, 0, 0.5f));
    EXPECT_EQ(hash, renderer.GetCustomProperties()->GetHash());
    EXPECT_EQ(geometry, renderer.GetTiledRenderData().GetSharedData());

    renderer.SetMaskInteraction(2);
    EXPECT_EQ(1.0f, MaskSwitch(renderer));
    const uint32_t masked = renderer.GetCustomProperties()->GetHash();
    EXPECT_NE(hash, masked);
    // Mask modes 1 and 2 write the same value, so their sheets hash alike. What separates the two
    // modes is the stencil state, not the material properties.
    renderer.SetMaskInteraction(1);
    EXPECT_EQ(1.0f, MaskSwitch(renderer));
    EXPECT_EQ(masked, renderer.GetCustomProperties()->GetHash());
    DestroyGameObject(go);
}

TEST_F(SpriteRendererTest, WarningsForTwoMaterialsAndTightMeshesInSlicedMode)
{
    GameObject& go = NewGameObject("Doubled");
    SpriteRenderer& renderer = AddComponent<SpriteRenderer>(go);
    renderer.SetSprite(BorderedSprite(Vector2f(0.5f, 0.5f), Sprite::kMeshTight)->GetInstanceID());
    // The capture has to exist before the mode switch, since that call is what logs the tight mesh
    // warning.
    LogCapture log;
    renderer.SetDrawMode(1);
    EXPECT_EQ(1, log.Count("Sprite Tiling might not appear correctly because the Sprite used is not generated with "
                           "Full Rect. To fix this, change the Mesh Type in the Sprite's import setting to Full Rect"));
    EXPECT_NE(0u, renderer.GetTiledRenderData().GetSharedData()->GetVertexCount()) << "the geometry is still made";

    renderer.SetMaterialCount(2);
    renderertest::TestCulling culling;
    culling.Add(kSceneRangeDynamic, renderer);
    RenderNodeQueue queue(kMemRenderer);
    queue.Build(culling.Sources(), 0);
    // Two materials make the renderer drop out of the queue altogether, with one warning that
    // names the game object. CheckConsistency below then cuts the list back to one.
    EXPECT_EQ(0, queue.GetNodeCount());
    EXPECT_EQ(1, log.Count("Doubled has more than 1 material attached to its SpriteRenderer. Use Debug Inspector to "
                           "reset the SpriteRenderer's material list."));
    renderer.CheckConsistency();
    EXPECT_EQ(1, renderer.GetMaterialCount());
    DestroyGameObject(go);
}

TEST_F(SpriteRendererTest, NodesCarryTheSpriteDataAndTheMirrorBitIsCleared)
{
    GameObject& go = NewGameObject("Sprite");
    // The negative x scale makes this a mirrored transform, the case in which the bit tested below
    // would otherwise be expected.
    go.GetTransformPtr()->SetLocalScale(Vector3f(-1, 1, 1));
    SpriteRenderer& renderer = AddComponent<SpriteRenderer>(go);
    Sprite* sprite = BorderedSprite();
    renderer.SetSprite(sprite->GetInstanceID());
    renderer.SetDrawMode(1);
    renderer.SetSize(Vector2f(2, 1));
    renderer.SetColor(ColorRGBAf(0.25f, 0.5f, 0.75f, 1));
    renderer.SetFlipY(true);
    // The transform info is refreshed by this pass, so it must run before the flags and the world
    // box are read. The box stays positive: half of 2, times the absolute scale 1, gives 1.
    GetRendererUpdateManagerPtr()->UpdateAll(GetRendererScene());
    EXPECT_EQ(0u, renderer.GetTransformInfo().transformType & 4u);
    EXPECT_EQ(1.0f, renderer.GetTransformInfo().worldAABB.m_Extent.x);

    RenderNodeQueue queue(kMemRenderer);
    renderertest::TestCulling culling;
    culling.Add(kSceneRangeDynamic, renderer);
    queue.Build(culling.Sources(), 0);
    ASSERT_EQ(1, queue.GetNodeCount());
    const RenderNode& node = queue.GetNode(0);
    // The per-type data is untyped in the node; the cast is valid because the one node in this
    // queue came from a sprite renderer.
    const SpriteNodeData* data = static_cast<const SpriteNodeData*>(node.perTypeData);
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(renderer.GetTiledRenderData().GetSharedData(), data->geometry) << "the sliced geometry";
    EXPECT_EQ(ColorRGBAf(0.25f, 0.5f, 0.75f, 1), data->color);
    EXPECT_EQ(0, data->flipX);
    EXPECT_EQ(1, data->flipY);
    EXPECT_EQ(sprite->GetSpriteID(), node.geometryID);
    EXPECT_EQ(&DrawSpriteNode, node.draw);
    EXPECT_EQ(&DrawSpriteNodesBatched, node.batchDraw);
    ASSERT_NE(nullptr, node.cleanup);
    // Read while the node is still alive. The node holds one reference to the shared geometry, and
    // Clear must give it back; otherwise the count would not fall by one. Afterwards the geometry
    // is reached through the renderer and no longer through the node's data.
    const int32_t references = data->geometry->GetRefCount();
    queue.Clear(false);
    EXPECT_EQ(references - 1, renderer.GetTiledRenderData().GetSharedData()->GetRefCount());
    DestroyGameObject(go);
}

TEST_F(SpriteRendererTest, TiledRenderDataIsListedOnceAndRebuiltAfterADeviceCleanUp)
{
    // The list is shared by all sprite renderers, so the test compares against its starting length
    // instead of assuming it is empty.
    const size_t before = SpriteRenderer::GetTiledRenderDataList().size();
    GameObject& go = NewGameObject("Sprite");
    SpriteRenderer& renderer = AddComponent<SpriteRenderer>(go);
    EXPECT_EQ(before + 1, SpriteRenderer::GetTiledRenderDataList().size());
    renderer.SetSprite(BorderedSprite()->GetInstanceID());
    renderer.SetDrawMode(2);
    ASSERT_NE(nullptr, renderer.GetRenderDataToDraw());
    EXPECT_TRUE(renderer.PrepareRenderData(false));
    EXPECT_FALSE(renderer.GetTiledRenderData().NeedsUpload());

    // A static call that is not handed the renderer, yet it must mark this renderer's tiled data
    // as needing upload.
    SpriteRenderer::OnGfxDeviceCleanup();
    EXPECT_TRUE(renderer.GetTiledRenderData().NeedsUpload()) << "rebuilt on next use";
    // The three calls show the argument's effect: with true the call reports false while an upload
    // is outstanding, with false it does the upload, and after that true succeeds as well.
    EXPECT_FALSE(renderer.PrepareRenderData(true));
    EXPECT_TRUE(renderer.PrepareRenderData(false));
    EXPECT_TRUE(renderer.PrepareRenderData(true));
    DestroyGameObject(go);
    // Destroying the renderer must also remove its entry, or the static list would keep referring
    // to data that died with it.
    EXPECT_EQ(before, SpriteRenderer::GetTiledRenderDataList().size());
}
} // namespace
