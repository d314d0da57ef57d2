// Sprite renderers drawn on Mesa: through a camera's built-in render loop (the sprite's texture and the
// renderer colour written into the dynamic vertices, sorting orders deciding which of two overlapping sprites
// is on top, flips mirroring the sprite), and a run of sprites drawn as one batch reading back the same
// pixels as the same sprites drawn one by one; and the node preparation that feeds them (jobs fill the nodes
// of ready sprites, the main thread the rest, bounds around the pivot for pivot-sorted renderers).

#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/2D/Common/SpriteDataAccess.h"
#include "Runtime/2D/Common/SpriteRenderData.h"
#include "Runtime/2D/Renderer/SpriteRendererJobs.h"
#include "Runtime/2D/Sorting/SortingGroup.h"
#include "Runtime/2D/SpriteAtlas/SpriteAtlas.h"
#include "Runtime/2D/SpriteAtlas/SpriteAtlasManager.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/2D/Tests/SpriteRenderLoopTestSupport.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/Tests/TestRenderers.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Serialize/CopySerialized.h"
#include "Runtime/Serialize/FastBinaryWrite.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"

#include "Tests/Support/GlobalJobQueueScope.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace
{
const shaderdraw::Pixel kBlue = {0, 0, 255, 255};
const shaderdraw::Pixel kRed = {255, 0, 0, 255};
const shaderdraw::Pixel kGreen = {0, 255, 0, 255};

class SpriteDrawPixelTest : public SpriteRenderLoopTest
{
protected:
    // The left half `left` and the right half `right`.
    Texture2D* HalvesTexture(const ColorRGBA32& left, const ColorRGBA32& right)
    {
        return PatternTexture([&](int x, int) { return x < 4 ? left : right; });
    }
    // A frame `border` texels wide in `edge` around `centre`.
    Texture2D* FramedTexture(int border, const ColorRGBA32& edge, const ColorRGBA32& centre)
    {
        return PatternTexture([&](int x, int y) {
            const bool inside = x >= border && x < 8 - border && y >= border && y < 8 - border;
            return inside ? centre : edge;
        });
    }
    SpriteRenderer& MakeSprite(const char* name, Sprite* sprite, const Vector3f& position, float scale = 1.0f)
    {
        GameObject& go = NewGameObject(name);
        m_GameObjects.push_back(&go);
        go.GetTransformPtr()->SetPosition(position);
        go.GetTransformPtr()->SetLocalScale(Vector3f(scale, scale, 1));
        SpriteRenderer& renderer = AddComponent<SpriteRenderer>(go);
        renderer.SetMaterial(SpriteMaterial()->GetInstanceID(), 0);
        renderer.SetSprite(sprite->GetInstanceID());
        // Half colour: the shader doubles it back to the texture's own.
        renderer.SetColor(ColorRGBAf(0.5f, 0.5f, 0.5f, 1));
        return renderer;
    }
    int32_t DrawCalls() { return m_Device->GetFrameStats().GetDrawStats().drawCalls; }
};

TEST_F(SpriteDrawPixelTest, ASpriteRendererAppearsInTheCameraFrameWithItsColour)
{
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
    Sprite* red = UnitSprite(HalvesTexture(ColorRGBA32(255, 0, 0, 255), ColorRGBA32(255, 0, 0, 255)));
    MakeSprite("Red", red, Vector3f(0, 0, 0));
    Sprite* white = UnitSprite(HalvesTexture(ColorRGBA32(255, 255, 255, 255), ColorRGBA32(255, 255, 255, 255)));
    // A quarter-size white sprite in the top-right corner, tinted: the colour reaches the pixels.
    SpriteRenderer& tinted = MakeSprite("Tinted", white, Vector3f(0.75f, 0.75f, 0), 0.25f);
    tinted.SetColor(ColorRGBAf(0, 0.25f, 0.5f, 1));
    const std::vector<Pixel> pixels = Render(camera);
    // The unit sprite covers pixels 16 to 47.
    EXPECT_EQ(kRed, At(pixels, 32, 32));
    EXPECT_EQ(kRed, At(pixels, 17, 46));
    EXPECT_EQ(kRed, At(pixels, 46, 17));
    EXPECT_EQ(kBlue, At(pixels, 14, 32));
    EXPECT_EQ(kBlue, At(pixels, 32, 49));
    EXPECT_EQ(kBlue, At(pixels, 2, 2));
    // The tinted one covers 52 to 59: white times (0, 0.5, 1).
    const Pixel tint = At(pixels, 56, 56);
    EXPECT_EQ(0, tint[0]);
    EXPECT_NEAR(128, tint[1], 2);
    EXPECT_EQ(255, tint[2]);
    EXPECT_EQ(kBlue, At(pixels, 50, 56));
}

// The group's sprites draw together at the group's place: the one ordered below the outside sprite still
// draws over it, the one ordered above the later outside sprite still draws under it.
TEST_F(SpriteDrawPixelTest, ASortingGroupDrawsItsSpritesTogetherBetweenTwoOutsideSprites)
{
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
    const ColorRGBA32 yellow(255, 255, 0, 255), white(255, 255, 255, 255);
    MakeSprite("Below", UnitSprite(HalvesTexture(ColorRGBA32(255, 0, 0, 255), ColorRGBA32(255, 0, 0, 255))),
               Vector3f(0, 0, 0), 1.5f)
        .SetSortingOrder(0);
    GameObject& groupObject = NewGameObject("Group");
    m_GameObjects.insert(m_GameObjects.begin(), &groupObject);
    AddComponent<SortingGroup>(groupObject).SetSortingOrder(1);
    SpriteRenderer& low = MakeSprite("Low", UnitSprite(HalvesTexture(white, white)), Vector3f(-0.5f, 0, 0), 0.5f);
    SpriteRenderer& high = MakeSprite(
        "High", UnitSprite(HalvesTexture(ColorRGBA32(0, 255, 0, 255), ColorRGBA32(0, 255, 0, 255))),
        Vector3f(0.5f, 0, 0), 0.5f);
    for (SpriteRenderer* member : {&low, &high})
    {
        member->GetGameObjectPtr()->GetTransformPtr()->SetParent(groupObject.GetTransformPtr());
        m_GameObjects.erase(std::find(m_GameObjects.begin(), m_GameObjects.end(), member->GetGameObjectPtr()));
    }
    low.SetSortingOrder(-100);
    high.SetSortingOrder(100);
    MakeSprite("Above", UnitSprite(HalvesTexture(yellow, yellow)), Vector3f(0.5f, 0.25f, 0), 0.5f).SetSortingOrder(2);
    GetSortingGroupManagerPtr()->Update();
    const std::vector<Pixel> pixels = Render(camera);
    EXPECT_EQ((Pixel{255, 255, 255, 255}), At(pixels, 16, 32)) << "the low member over the sprite below";
    EXPECT_EQ(kGreen, At(pixels, 48, 27)) << "the high member over the sprite below";
    EXPECT_EQ((Pixel{255, 255, 0, 255}), At(pixels, 48, 37)) << "the sprite above over the high member";
    EXPECT_EQ(kRed, At(pixels, 32, 32));
}

// The scripts' side of a late binding: the atlas asked for is registered in the request.
InstanceID s_RequestedAtlas = kInstanceIDNone;
bool RegisterRequestedAtlas(const core::string&, const char*, bool& threw)
{
    threw = false;
    GetSpriteAtlasManager().Register(s_RequestedAtlas);
    return true;
}
void IgnoreAnnouncement(SpriteAtlas&, const char*, bool& threw)
{
    threw = false;
}

// A sprite drawn white from its own texture until its atlas is registered; then its own region of the atlas
// texture (the right, green half of a red and green texture).
TEST_F(SpriteDrawPixelTest, AnAtlasSpriteShowsItsOwnRegionOfTheAtlasTexture)
{
    const ColorRGBA32 white(255, 255, 255, 255);
    Sprite* sprite = Sprite::CreateSprite(HalvesTexture(white, white), Rectf(0, 0, 4, 8), Vector2f(0.5f, 0.5f), 8, 0,
                                          Sprite::kMeshFullRect, Vector4f(0, 0, 0, 0), false);
    ASSERT_NE(nullptr, sprite);
    m_Objects.insert(m_Objects.begin(), sprite);
    dynamic_array<core::string> tags(kMemTempAlloc);
    tags.push_back(core::string("Board"));
    sprite->SetAtlasTags(tags);
    SpriteAtlas* atlas = CreateObjectFromCode<SpriteAtlas>();
    m_Objects.insert(m_Objects.begin(), atlas);
    atlas->SetTag(core::string("Board"));
    SpriteAtlasData placement;
    placement.texture = PPtr<Texture2D>(HalvesTexture(ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 255, 0, 255)));
    placement.textureRect = Rectf(4, 0, 4, 8);
    // Units to atlas pixels: 8 per unit, the pivot at (6, 4).
    placement.uvTransform = Vector4f(8, 6, 8, 4);
    placement.settingsRaw = SpriteRenderData::kSettingPacked;
    atlas->AddPackedSprite(*sprite, placement);
    const SpriteAtlasScriptCalls calls = {&RegisterRequestedAtlas, &IgnoreAnnouncement};
    GetSpriteAtlasManager().SetScriptCalls(&calls);
    s_RequestedAtlas = atlas->GetInstanceID();

    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
    MakeSprite("Packed", sprite, Vector3f(0, 0, 0));
    const std::vector<Pixel> before = Render(camera);
    EXPECT_EQ((Pixel{255, 255, 255, 255}), At(before, 32, 32));
    // The sprite looks its atlas up, waits for it, and binds when the scripts register it in the frame's update.
    sprite->RefreshAtlasRenderData(true);
    GetSpriteAtlasManager().Update();
    EXPECT_EQ(atlas->GetInstanceID(), sprite->GetSpriteAtlasID());
    const std::vector<Pixel> after = Render(camera);
    // The half-unit-wide sprite covers pixels 24 to 39 across, 16 to 47 up.
    for (const auto& at : {std::pair<int, int>{25, 17}, {32, 32}, {38, 46}})
        EXPECT_EQ(kGreen, At(after, at.first, at.second)) << at.first << " " << at.second;
    EXPECT_EQ(0, CountPixels(after, kRed));
    EXPECT_EQ(kBlue, At(after, 22, 32));
    ReleaseSpriteAtlasManager();
}

// Sliced at 1.5 x 1 units, the 2-texel frame stays 8 pixels wide (a quarter unit) on every side while the
// centre stretches; a simple sprite scaled to the same width would widen its frame to 12 pixels.
TEST_F(SpriteDrawPixelTest, ASlicedSpriteKeepsItsBorderPixelsAtNaturalSize)
{
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
    Sprite* framed = Sprite::CreateSprite(FramedTexture(2, ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 255, 0, 255)),
                                          Rectf(0, 0, 8, 8), Vector2f(0.5f, 0.5f), 8, 0, Sprite::kMeshFullRect,
                                          Vector4f(2, 2, 2, 2), false);
    ASSERT_NE(nullptr, framed);
    m_Objects.insert(m_Objects.begin(), framed);
    SpriteRenderer& panel = MakeSprite("Panel", framed, Vector3f(0, 0, 0));
    panel.SetDrawMode(1);
    panel.SetSize(Vector2f(1.5f, 1));
    const std::vector<Pixel> pixels = Render(camera);
    // Across: 8 to 55; frame 8 to 15 and 48 to 55. Up: 16 to 47; frame 16 to 23 and 40 to 47.
    struct Probe
    {
        int x, y;
        Pixel expected;
    };
    const Probe probes[] = {{9, 32, kRed},  {14, 32, kRed},   {17, 32, kGreen}, {46, 32, kGreen}, {49, 32, kRed},
                            {54, 32, kRed}, {32, 17, kRed},   {32, 22, kRed},   {32, 25, kGreen}, {32, 46, kRed},
                            {6, 32, kBlue}, {57, 32, kBlue},  {32, 14, kBlue}};
    for (const Probe& p : probes)
        EXPECT_EQ(p.expected, At(pixels, p.x, p.y)) << p.x << ", " << p.y;
}

struct TintCase
{
    ColorRGBAf rendererColor;
    ColorRGBAf materialColor;
    shaderdraw::Pixel expected;
};

// The player's default sprite material: texture times vertex colour times the material's _Color, blended by
// alpha. The neutral per-renderer values set before the draw must leave the material's own values alone.
TEST_F(SpriteDrawPixelTest, TheDefaultSpriteMaterialShowsTheRendererAndMaterialColours)
{
    Material* material = Material::CreateMaterial(LoadPlayerDataShader("Sprites-Default.shader"), 0);
    ASSERT_NE(nullptr, material);
    m_Objects.insert(m_Objects.begin(), material);
    const TintCase cases[] = {
        {ColorRGBAf(1, 0, 0, 1), ColorRGBAf(1, 1, 1, 1), kRed},
        {ColorRGBAf(1, 1, 1, 1), ColorRGBAf(0, 1, 0, 1), kGreen},
        {ColorRGBAf(1, 1, 0, 1), ColorRGBAf(0, 1, 1, 1), kGreen},
        {ColorRGBAf(1, 0, 0, 1), ColorRGBAf(1, 1, 1, 0), kBlue},
    };
    Sprite* white = UnitSprite(HalvesTexture(ColorRGBA32(255, 255, 255, 255), ColorRGBA32(255, 255, 255, 255)));
    for (const TintCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.rendererColor.g << " " << c.materialColor.r << c.materialColor.a);
        Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
        material->SetColor(GetPropertyID("_Color"), c.materialColor);
        SpriteRenderer& renderer = MakeSprite("Tinted", white, Vector3f(0, 0, 0));
        renderer.SetMaterial(material->GetInstanceID(), 0);
        renderer.SetColor(c.rendererColor);
        const std::vector<Pixel> pixels = Render(camera);
        EXPECT_EQ(c.expected, At(pixels, 32, 32));
        EXPECT_EQ(kBlue, At(pixels, 2, 2));
        for (GameObject* go : m_GameObjects)
            DestroyGameObject(*go);
        m_GameObjects.clear();
        GetRendererScene().ApplyPendingChanges();
    }
}

// A sprite on the "Front" sorting layer (after "Default") draws over one of the default layer whatever their
// orders: layers outrank orders.
TEST_F(SpriteDrawPixelTest, ASortingLayerOutranksTheOrderWithinALayer)
{
    dynamic_array<core::string> none(kMemString);
    dynamic_array<SortingLayerEntry> layers(kMemDynamicArray);
    for (const std::pair<const char*, uint32_t>& layer : {std::pair<const char*, uint32_t>{"Default", 0}, {"Front", 77}})
    {
        SortingLayerEntry entry;
        entry.name = layer.first;
        entry.uniqueID = layer.second;
        layers.push_back(entry);
    }
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    {
        MemoryCacheWriter cache(bytes);
        FastBinaryWrite write;
        write.GetCachedWriter().InitWrite(cache);
        write.Transfer(none, "tags");
        write.Transfer(none, "layers");
        write.Transfer(layers, "m_SortingLayers");
        write.GetCachedWriter().FinishWriting();
    }
    TagManager* tags = CreateObjectFromCode<TagManager>();
    m_Objects.insert(m_Objects.begin(), tags);
    ReadObjectFromVector(*tags, bytes, kNoTransferInstructionFlags);
    Object* previous = GetManagerPtrFromContext(ManagerContext::kTagManager);
    SetManagerInSlot(ManagerContext::kTagManager, tags);

    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
    Sprite* red = UnitSprite(HalvesTexture(ColorRGBA32(255, 0, 0, 255), ColorRGBA32(255, 0, 0, 255)));
    Sprite* green = UnitSprite(HalvesTexture(ColorRGBA32(0, 255, 0, 255), ColorRGBA32(0, 255, 0, 255)));
    SpriteRenderer& front = MakeSprite("Front", red, Vector3f(-0.25f, 0, 0));
    front.SetSortingLayerID(77);
    front.SetSortingOrder(-100);
    MakeSprite("Default", green, Vector3f(0.25f, 0, 0)).SetSortingOrder(100);
    const std::vector<Pixel> pixels = Render(camera);
    SetManagerInSlot(ManagerContext::kTagManager, previous);
    EXPECT_EQ(1, front.GetSortingLayer());
    EXPECT_EQ(kRed, At(pixels, 32, 32)) << "the front layer's sprite over the overlap";
    EXPECT_EQ(kGreen, At(pixels, 50, 32));
}

struct OrderCase
{
    int16_t leftOrder;
    int16_t rightOrder;
    bool leftOnTop;
};

TEST_F(SpriteDrawPixelTest, TheHigherSortingOrderDrawsOnTopWhateverTheCreationOrder)
{
    const OrderCase cases[] = {{5, -3, true}, {-3, 5, false}, {0, 1, false}, {2, 1, true}};
    for (const OrderCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.leftOrder << " " << c.rightOrder);
        Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
        Sprite* red = UnitSprite(HalvesTexture(ColorRGBA32(255, 0, 0, 255), ColorRGBA32(255, 0, 0, 255)));
        Sprite* green = UnitSprite(HalvesTexture(ColorRGBA32(0, 255, 0, 255), ColorRGBA32(0, 255, 0, 255)));
        // The right one is made first and lies nearer the camera: only the orders decide.
        SpriteRenderer& right = MakeSprite("Right", green, Vector3f(0.25f, 0, -1));
        SpriteRenderer& left = MakeSprite("Left", red, Vector3f(-0.25f, 0, 0));
        left.SetSortingOrder(c.leftOrder);
        right.SetSortingOrder(c.rightOrder);
        const std::vector<Pixel> pixels = Render(camera);
        // Left covers 8 to 39, right 24 to 55.
        EXPECT_EQ(kRed, At(pixels, 12, 32));
        EXPECT_EQ(kGreen, At(pixels, 50, 32));
        EXPECT_EQ(c.leftOnTop ? kRed : kGreen, At(pixels, 32, 32));
        for (GameObject* go : m_GameObjects)
            DestroyGameObject(*go);
        m_GameObjects.clear();
        GetRendererScene().ApplyPendingChanges();
    }
}

TEST_F(SpriteDrawPixelTest, FlippedSpritesAreMirroredInTheirBatches)
{
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
    Sprite* halves = UnitSprite(HalvesTexture(ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 255, 0, 255)));
    SpriteRenderer& plain = MakeSprite("Plain", halves, Vector3f(-0.5f, 0.5f, 0), 0.5f);
    SpriteRenderer& flipped = MakeSprite("Flipped", halves, Vector3f(0.5f, 0.5f, 0), 0.5f);
    flipped.SetFlipX(true);
    // A run of its own on the lower half: the sprite of another texture between breaks the batch.
    SpriteRenderer& alone = MakeSprite("Alone", halves, Vector3f(0, -0.5f, 0), 0.5f);
    alone.SetFlipX(true);
    alone.SetSortingOrder(2);
    Sprite* other = UnitSprite(HalvesTexture(ColorRGBA32(255, 255, 255, 255), ColorRGBA32(255, 255, 255, 255)));
    MakeSprite("Other", other, Vector3f(-0.9f, -0.9f, 0), 0.1f).SetSortingOrder(1);
    plain.SetSortingOrder(0);
    flipped.SetSortingOrder(0);
    const std::vector<Pixel> pixels = Render(camera);
    // Plain covers 8 to 23 (red then green), flipped 40 to 55 (green then red), both rows 40 to 55.
    EXPECT_EQ(kRed, At(pixels, 10, 48));
    EXPECT_EQ(kGreen, At(pixels, 21, 48));
    EXPECT_EQ(kGreen, At(pixels, 42, 48));
    EXPECT_EQ(kRed, At(pixels, 53, 48));
    // Alone covers 24 to 39, rows 8 to 23.
    EXPECT_EQ(kGreen, At(pixels, 26, 16));
    EXPECT_EQ(kRed, At(pixels, 37, 16));
}

TEST_F(SpriteDrawPixelTest, ABatchOfSpritesReadsBackAsTheSameSpritesDrawnOneByOne)
{
    Sprite* halves = UnitSprite(HalvesTexture(ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 255, 0, 255)));
    std::vector<SpriteRenderer*> renderers;
    // 100 sprites on a 10 x 10 grid in clip space, overlapping their neighbours, some flipped and tinted.
    for (int i = 0; i < 100; ++i)
    {
        const float x = -0.9f + 0.2f * float(i % 10), y = -0.9f + 0.2f * float(i / 10);
        SpriteRenderer& renderer = MakeSprite("Grid", halves, Vector3f(x, y, 0), 0.3f);
        renderer.SetFlipX(i % 3 == 0);
        renderer.SetFlipY(i % 7 == 0);
        renderer.SetColor(ColorRGBAf(0.5f, float(i % 5) / 8.0f, 0.5f, 1));
        renderers.push_back(&renderer);
    }
    GetRendererUpdateManagerPtr()->UpdateAll(GetRendererScene());
    renderertest::TestCulling culling;
    for (SpriteRenderer* renderer : renderers)
        culling.Add(kSceneRangeDynamic, *renderer);
    RenderNodeQueue queue(kMemRenderer);
    queue.Build(culling.Sources(), 0);
    ASSERT_EQ(100, queue.GetNodeCount());

    ClearTarget(ColorRGBAf(0, 0, 1, 1));
    int32_t channels = ApplyPassWithIdentityView(*SpriteMaterial());
    ASSERT_GE(channels, 0);
    const int32_t before = DrawCalls();
    for (uint32_t i = 0; i < 100; ++i)
    {
        const RenderNode& node = queue.GetNode(i);
        m_Device->SetWorldMatrixAndType(node.transformInfo.worldMatrix, node.transformInfo.transformType);
        DrawSpriteNode(queue, i, uint32_t(channels), 0);
    }
    EXPECT_EQ(100, DrawCalls() - before);
    const std::vector<Pixel> single = CaptureAll();

    ClearTarget(ColorRGBAf(0, 0, 1, 1));
    channels = ApplyPassWithIdentityView(*SpriteMaterial());
    std::vector<BatchInstanceData> instances(100);
    for (uint32_t i = 0; i < 100; ++i)
        instances[i] = BatchInstanceData{i, 0, {}};
    const int32_t batchedBefore = DrawCalls();
    DrawSpriteNodesBatched(queue, RenderNodeBatch{instances.data(), instances.size(), nullptr}, uint32_t(channels));
    EXPECT_EQ(1, DrawCalls() - batchedBefore);
    const std::vector<Pixel> batched = CaptureAll();

    EXPECT_GT(CountPixels(single, kRed), 500);
    EXPECT_LT(CountPixels(single, kBlue), 64 * 64 / 2);
    int differing = 0;
    for (size_t i = 0; i < single.size(); ++i)
        differing += single[i] == batched[i] ? 0 : 1;
    EXPECT_EQ(0, differing);
    queue.Clear(false);

    // Mask interactions 0, 0, 1 in a row: the first two are one draw, the third another.
    renderers[2]->SetMaskInteraction(1);
    GetRendererUpdateManagerPtr()->UpdateAll(GetRendererScene());
    renderertest::TestCulling three;
    for (int i = 0; i < 3; ++i)
        three.Add(kSceneRangeDynamic, *renderers[size_t(i)]);
    RenderNodeQueue maskQueue(kMemRenderer);
    maskQueue.Build(three.Sources(), 0);
    ASSERT_EQ(3, maskQueue.GetNodeCount());
    EXPECT_EQ(1, static_cast<const SpriteNodeData*>(maskQueue.GetNode(2).perTypeData)->maskInteraction);
    channels = ApplyPassWithIdentityView(*SpriteMaterial());
    const int32_t maskBefore = DrawCalls();
    DrawSpriteNodesBatched(maskQueue, RenderNodeBatch{instances.data(), 3, nullptr}, uint32_t(channels));
    EXPECT_EQ(2, DrawCalls() - maskBefore);
    maskQueue.Clear(false);
}
// Deformed vertices replace the sprite's own wherever its node is drawn, alone or in a batch: such a node batches
// by geometry alone (flags batchable only, key 0); without them the node is as before, and a device clean-up
// forgets every renderer's.
TEST_F(SpriteDrawPixelTest, DeformedVerticesAreDrawnInsteadOfTheSpritesOwnAloneAndInABatch)
{
    Sprite* red = UnitSprite(HalvesTexture(ColorRGBA32(255, 0, 0, 255), ColorRGBA32(255, 0, 0, 255)));
    SpriteRenderer& left = MakeSprite("Left", red, Vector3f(-0.5f, 0.5f, 0), 0.5f);
    SpriteRenderer& right = MakeSprite("Right", red, Vector3f(0.5f, -0.5f, 0), 0.5f);
    ASSERT_TRUE(left.PrepareRenderData(false));
    // The sprite's vertices half a unit higher in local space: a quarter unit at scale 0.5.
    const VertexData& own = red->GetRenderData().GetSharedData()->m_VertexData;
    const uint32_t stride = own.GetStream(0).stride, count = own.GetVertexCount();
    std::vector<uint8_t> moved(own.GetData() + own.GetStream(0).offset,
                               own.GetData() + own.GetStream(0).offset + size_t(stride) * count);
    const uint32_t position = own.GetChannel(kVertexChannelPosition).offset;
    for (uint32_t v = 0; v < count; ++v)
    {
        float y = 0;
        std::memcpy(&y, &moved[size_t(v) * stride + position + 4], 4);
        y += 0.5f;
        std::memcpy(&moved[size_t(v) * stride + position + 4], &y, 4);
    }
    left.SetDeformedVertices(moved.data());
    right.SetDeformedVertices(moved.data());
    GetRendererUpdateManagerPtr()->UpdateAll(GetRendererScene());
    renderertest::TestCulling culling;
    culling.Add(kSceneRangeDynamic, left);
    culling.Add(kSceneRangeDynamic, right);
    RenderNodeQueue queue(kMemRenderer);
    queue.Build(culling.Sources(), 0);
    ASSERT_EQ(2, queue.GetNodeCount());
    for (uint32_t i = 0; i < 2; ++i)
    {
        EXPECT_EQ(uint32_t(kRenderNodeBatchable), queue.GetNode(i).batchFlags);
        EXPECT_EQ(0u, queue.GetNode(i).batchParameter);
        EXPECT_EQ(moved.data(), static_cast<const SpriteNodeData*>(queue.GetNode(i).perTypeData)->deformedVertices);
    }

    ClearTarget(ColorRGBAf(0, 0, 1, 1));
    int32_t channels = ApplyPassWithIdentityView(*SpriteMaterial());
    ASSERT_GE(channels, 0);
    for (uint32_t i = 0; i < 2; ++i)
    {
        const RenderNode& node = queue.GetNode(i);
        m_Device->SetWorldMatrixAndType(node.transformInfo.worldMatrix, node.transformInfo.transformType);
        DrawSpriteNode(queue, i, uint32_t(channels), 0);
    }
    const std::vector<Pixel> single = CaptureAll();
    ClearTarget(ColorRGBAf(0, 0, 1, 1));
    channels = ApplyPassWithIdentityView(*SpriteMaterial());
    std::vector<BatchInstanceData> instances = {BatchInstanceData{0, 0, {}}, BatchInstanceData{1, 0, {}}};
    const int32_t before = DrawCalls();
    DrawSpriteNodesBatched(queue, RenderNodeBatch{instances.data(), instances.size(), nullptr}, uint32_t(channels));
    EXPECT_EQ(1, DrawCalls() - before);
    const std::vector<Pixel> batched = CaptureAll();
    EXPECT_TRUE(single == batched) << "a batch draws the deformed vertices as the nodes alone do";
    // Left: 8 to 23 across, 48 to 63 up instead of 40 to 55; right: 40 to 55 across, 16 to 31 instead of 8 to 23.
    for (const std::vector<Pixel>* pixels : {&single, &batched})
    {
        EXPECT_EQ(kRed, At(*pixels, 16, 60));
        EXPECT_EQ(kBlue, At(*pixels, 16, 44));
        EXPECT_EQ(kRed, At(*pixels, 48, 28));
        EXPECT_EQ(kBlue, At(*pixels, 48, 12));
    }
    queue.Clear(false);

    // Without them the node draws the sprite's own vertices and may instance again.
    left.SetDeformedVertices(nullptr);
    renderertest::TestCulling alone;
    alone.Add(kSceneRangeDynamic, left);
    RenderNodeQueue plain(kMemRenderer);
    plain.Build(alone.Sources(), 0);
    ASSERT_EQ(1, plain.GetNodeCount());
    EXPECT_EQ(uint32_t(kRenderNodeBatchable | kRenderNodeInstancing), plain.GetNode(0).batchFlags);
    EXPECT_EQ(nullptr, static_cast<const SpriteNodeData*>(plain.GetNode(0).perTypeData)->deformedVertices);
    ClearTarget(ColorRGBAf(0, 0, 1, 1));
    channels = ApplyPassWithIdentityView(*SpriteMaterial());
    m_Device->SetWorldMatrixAndType(plain.GetNode(0).transformInfo.worldMatrix, 0);
    DrawSpriteNode(plain, 0, uint32_t(channels), 0);
    const std::vector<Pixel> restored = CaptureAll();
    EXPECT_EQ(kRed, At(restored, 16, 44));
    EXPECT_EQ(kBlue, At(restored, 16, 60));
    plain.Clear(false);

    // The device's clean-up forgets the buffers that belonged to it.
    SpriteRenderer::OnGfxDeviceCleanup();
    SpriteRenderer::OnGfxDeviceInitialized();
    EXPECT_EQ(nullptr, right.GetDeformedVertices());
}

TEST_F(SpriteDrawPixelTest, ASpriteOfTwoSubMeshesWarnsEachFrameAndDrawsNothing)
{
    Camera& camera = MakeCamera(ColorRGBAf(0, 0, 1, 1));
    Sprite* red = UnitSprite(HalvesTexture(ColorRGBA32(255, 0, 0, 255), ColorRGBA32(255, 0, 0, 255)));
    SharedMeshData* geometry = red->GetRenderData().GetWritableSharedData();
    ASSERT_EQ(1u, geometry->m_SubMeshes.size());
    geometry->m_SubMeshes.push_back(geometry->m_SubMeshes[0]);
    // The writable form comes with a reference of its own.
    geometry->Release();
    MakeSprite("Broken", red, Vector3f(0, 0, 0));
    LogCapture log;
    for (int frame = 0; frame < 2; ++frame)
    {
        const std::vector<Pixel> pixels = Render(camera);
        EXPECT_EQ(64 * 64, CountPixels(pixels, kBlue));
    }
    EXPECT_EQ(2, log.Count("Incomplete mesh data in Sprite. Please reimport or recreate the Sprite."));
}

// A sprite made this frame has neither texture coordinates nor buffers: the job fill leaves it to the main
// thread, which prepares it and fills its node in the same build. Once ready, the job fill takes it.
TEST_F(SpriteDrawPixelTest, ASpriteNotReadyIsLeftByTheJobFillAndFilledOnTheMainThread)
{
    Sprite* red = UnitSprite(HalvesTexture(ColorRGBA32(255, 0, 0, 255), ColorRGBA32(255, 0, 0, 255)));
    SpriteRenderer& renderer = MakeSprite("New", red, Vector3f(0, 0, 0));
    GetRendererUpdateManagerPtr()->UpdateAll(GetRendererScene());
    ASSERT_FALSE(red->IsRenderDataReady());
    renderertest::TestCulling culling;
    culling.Add(kSceneRangeDynamic, renderer);
    struct Frame
    {
        size_t pending;
        int32_t filledByJobs;
    };
    for (const Frame& expected : {Frame{1, 0}, Frame{0, 1}})
    {
        RenderNodeQueue queue(kMemRenderer);
        RenderNodeQueuePrepareBatch* batch = queue.SchedulePrepareJobs(culling.Sources(), 0, nullptr);
        ASSERT_NE(nullptr, batch);
        EXPECT_EQ(expected.pending, batch->contexts[0].pending.size());
        EXPECT_EQ(expected.filledByJobs, queue.GetNodeCount());
        queue.PrepareOnMainThread(batch, nullptr);
        ASSERT_EQ(1, queue.GetNodeCount());
        EXPECT_TRUE(red->IsRenderDataReady());
        const SpriteNodeData* data = static_cast<const SpriteNodeData*>(queue.GetNode(0).perTypeData);
        ASSERT_NE(nullptr, data);
        EXPECT_EQ(renderer.GetInstanceID(), queue.GetNode(0).instanceID);
        EXPECT_EQ(uint32_t(kRenderNodeBatchable | kRenderNodeInstancing), queue.GetNode(0).batchFlags);
        EXPECT_EQ(nullptr, data->secondaryTextures) << "an empty sheet is not stored";
        queue.Clear(false);
    }
}

// The sprite fill walks only its own type: a record of another type ends the walk there.
TEST_F(SpriteDrawPixelTest, TheSpriteFillStopsAtARecordOfAnotherType)
{
    Sprite* red = UnitSprite(HalvesTexture(ColorRGBA32(255, 0, 0, 255), ColorRGBA32(255, 0, 0, 255)));
    SpriteRenderer& first = MakeSprite("First", red, Vector3f(0, 0, 0));
    SpriteRenderer& last = MakeSprite("Last", red, Vector3f(0, 0, 0));
    GameObject& other = NewGameObject("Mesh");
    m_GameObjects.push_back(&other);
    MeshRenderer& mesh = AddComponent<MeshRenderer>(other);
    GetRendererUpdateManagerPtr()->UpdateAll(GetRendererScene());
    renderertest::TestCulling culling;
    culling.Add(kSceneRangeDynamic, first);
    culling.Add(kSceneRangeDynamic, mesh);
    culling.Add(kSceneRangeDynamic, last);
    const RenderNodeQueueSources sources = culling.Sources();
    // The sprite is not ready yet: the job fill writes no node, it only defers.
    std::unique_ptr<RenderNodeQueuePrepareBatch> batch = std::make_unique<RenderNodeQueuePrepareBatch>();
    RenderNodeQueuePrepareContext& context = batch->contexts[0];
    context.batch = batch.get();
    context.range = sources.ranges[kSceneRangeDynamic];
    context.visibleIndices = sources.culling->visible[kSceneRangeDynamic].indices;
    context.position = 0;
    context.end = 3;
    PrepareSpriteRenderNodesJob(context);
    EXPECT_EQ(1, context.position);
    EXPECT_EQ(0, context.nodeIndex);
    ASSERT_EQ(1u, context.pending.size());
    EXPECT_EQ(0, context.pending[0].position);
    context.position = 2;
    PrepareSpriteRenderNodesJob(context);
    EXPECT_EQ(3, context.position);
    EXPECT_EQ(2u, context.pending.size());
}

struct PivotBoundsCase
{
    const char* what;
    AABB box;
    Vector2f pivot;
    bool flipX, flipY;
    AABB expected;
};

TEST(SpritePivotBounds, TheDrawModeBoxIsMovedToThePivotAndGrownToHoldIt)
{
    const PivotBoundsCase cases[] = {
        {"centre pivot keeps the box", AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 0.1f)), Vector2f(0.5f, 0.5f), false,
         false, AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 0.1f))},
        {"flip x, pivot (0.25, 0.5)", AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 0.3f)), Vector2f(0.25f, 0.5f), true, false,
         AABB(Vector3f(0.5f, 0, 0), Vector3f(1.5f, 1, 0.3f))},
        {"corner pivot, both flipped", AABB(Vector3f(1, 2, 5), Vector3f(2, 1, 0.1f)), Vector2f(0, 0), true, true,
         AABB(Vector3f(3, 3, 5), Vector3f(4, 2, 0.1f))},
    };
    for (const PivotBoundsCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const AABB box = ComputeSpritePivotBounds(c.box, c.pivot, c.flipX, c.flipY);
        for (int axis = 0; axis < 3; ++axis)
        {
            EXPECT_FLOAT_EQ(c.expected.m_Center[axis], box.m_Center[axis]) << axis;
            EXPECT_FLOAT_EQ(c.expected.m_Extent[axis], box.m_Extent[axis]) << axis;
        }
    }
}

// A renderer sorted by its pivot gets bounds around the pivot in its node; by its centre, its own bounds.
TEST_F(SpriteDrawPixelTest, PivotSortedSpritesGetBoundsAroundThePivot)
{
    Sprite* corner = UnitSprite(HalvesTexture(ColorRGBA32(255, 0, 0, 255), ColorRGBA32(255, 0, 0, 255)),
                                Vector2f(0, 0));
    SpriteRenderer& pivot = MakeSprite("Pivot", corner, Vector3f(2, 0, 0));
    pivot.SetSpriteSortPoint(1);
    SpriteRenderer& centre = MakeSprite("Centre", corner, Vector3f(2, 0, 0));
    GetRendererUpdateManagerPtr()->UpdateAll(GetRendererScene());
    renderertest::TestCulling culling;
    culling.Add(kSceneRangeDynamic, pivot);
    culling.Add(kSceneRangeDynamic, centre);
    RenderNodeQueue queue(kMemRenderer);
    queue.Build(culling.Sources(), 0);
    ASSERT_EQ(2, queue.GetNodeCount());
    const TransformInfo& pivoted = queue.GetNode(0).transformInfo;
    EXPECT_EQ(Vector3f(0, 0, 0), pivoted.localAABB.m_Center);
    EXPECT_EQ(Vector3f(1, 1, 0.1f), pivoted.localAABB.m_Extent);
    EXPECT_EQ(Vector3f(2, 0, 0), pivoted.worldAABB.m_Center);
    const TransformInfo& own = queue.GetNode(1).transformInfo;
    EXPECT_EQ(Vector3f(0.5f, 0.5f, 0), own.localAABB.m_Center);
    EXPECT_EQ(Vector3f(0.5f, 0.5f, 0.1f), own.localAABB.m_Extent);
    queue.Clear(false);
}

struct BatchLimitCase
{
    uint32_t middleVertices;
    // The channels the pass asks for.
    uint32_t channels;
    int32_t draws;
};

// Of three sprites in a run the middle one has extra (unused) vertices: it batches with the others until it
// has more than 300 vertices or more than 900 attributes, counted over the colour and texture coordinate
// channels from the lowest to the highest the pass asks for.
TEST_F(SpriteDrawPixelTest, SpritesOverTheVertexOrAttributeLimitDrawAlone)
{
    constexpr uint32_t kPositionColourUV = (1u << 0) | (1u << 3) | (1u << 4);
    constexpr uint32_t kPositionUVAndUV2 = (1u << 0) | (1u << 4) | (1u << 6);
    const BatchLimitCase cases[] = {
        {4, kPositionColourUV, 1},   {300, kPositionColourUV, 1},   {301, kPositionColourUV, 3},
        {300, kPositionUVAndUV2, 1}, {300, kPositionUVAndUV2 | (1u << 3), 3},
        {225, kPositionUVAndUV2 | (1u << 3), 1}, {226, kPositionUVAndUV2 | (1u << 3), 3},
    };
    Texture2D* texture = HalvesTexture(ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 255, 0, 255));
    Sprite* quad = UnitSprite(texture);
    for (const BatchLimitCase& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.middleVertices << " vertices, channels " << c.channels);
        Sprite* large = UnitSprite(texture);
        SharedMeshData* geometry = large->GetRenderData().GetWritableSharedData();
        ResizeSpriteGeometryVertices(*geometry, c.middleVertices);
        geometry->Release();
        SpriteRenderer& first = MakeSprite("First", quad, Vector3f(-0.5f, 0, 0), 0.5f);
        SpriteRenderer& middle = MakeSprite("Middle", large, Vector3f(0, 0, 0), 0.5f);
        SpriteRenderer& last = MakeSprite("Last", quad, Vector3f(0.5f, 0, 0), 0.5f);
        GetRendererUpdateManagerPtr()->UpdateAll(GetRendererScene());
        renderertest::TestCulling culling;
        for (SpriteRenderer* renderer : {&first, &middle, &last})
            culling.Add(kSceneRangeDynamic, *renderer);
        RenderNodeQueue queue(kMemRenderer);
        queue.Build(culling.Sources(), 0);
        ASSERT_EQ(3, queue.GetNodeCount());
        // Ready sprites get their nodes in jobs, the new one on the main thread after them: the run is put
        // back in the renderers' order.
        BatchInstanceData instances[3] = {};
        for (uint32_t n = 0; n < 3; ++n)
        {
            const InstanceID id = queue.GetNode(n).instanceID;
            const uint32_t slot = id == first.GetInstanceID() ? 0 : id == middle.GetInstanceID() ? 1 : 2;
            instances[slot] = BatchInstanceData{n, 0, {}};
        }
        ASSERT_EQ(c.middleVertices, static_cast<const SpriteNodeData*>(queue.GetNode(instances[1].nodeIndex).perTypeData)
                                        ->geometry->GetVertexCount());
        ASSERT_GE(ApplyPassWithIdentityView(*SpriteMaterial()), 0);
        const int32_t before = DrawCalls();
        DrawSpriteNodesBatched(queue, RenderNodeBatch{instances, 3, nullptr}, c.channels);
        EXPECT_EQ(c.draws, DrawCalls() - before);
        queue.Clear(false);
        for (GameObject* go : m_GameObjects)
            DestroyGameObject(*go);
        m_GameObjects.clear();
        GetRendererScene().ApplyPendingChanges();
    }
}
} // namespace
