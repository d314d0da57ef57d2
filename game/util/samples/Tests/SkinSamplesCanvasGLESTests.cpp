// The canvas twin of the mix-and-match sample on the UI package's pixel fixture: the character as a skeleton
// graphic on an overlay canvas (one unit is the canvas's 100 reference pixels, the graphic's centre at pixel
// (200, 150)). The graphic draws everything from one texture, so its clones show only once repacked.

#include "game/util/GameImage.h"
#include "game/util/samples/MixAndMatchSkin.h"
#include "game/util/samples/Tests/SkinSampleSupport.h"

#include "Platform/Kits/Skeleton/SkeletonGraphic.h"
#include "Platform/Kits/Skeleton/Tests/SkeletonSceneSupport.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "packages/ui/Core/Tests/GraphicTestSupport.h"

#include <gtest/gtest.h>

#include <set>

namespace skinsamplecanvas
{
using namespace Zorva::Kits::Skeletons;
using canvaspixels::SameColour;
using skinsampletest::Text;

// Applies the mix-and-match component to a skeleton graphic on a canvas and checks the result by
// texture identity and by pixels. Each test builds a character, adds the component, calls
// OnValidate, sets sprites and slots, and compares frames drawn before and after the skin is
// applied. One test calls Apply directly, the other runs Start as a coroutine and steps frames.
// SetUp records which textures and materials exist, and TearDown destroys the later ones that
// m_Objects does not list.
class MixAndMatchCanvasTest : public GraphicTest
{
protected:
    std::vector<const char*> ExtraScriptImages() const override { return {Zorva::Kits::kImage, Game::kGameImage}; }
    void SetUp() override
    {
        // The base set-up runs before the snapshot, so textures and materials it makes count as
        // already there and are spared by the sweep in TearDown.
        GraphicTest::SetUp();
        dynamic_array<Object*> found(kMemTempAlloc);
        FindObjectsOfType(TypeOf<Texture2D>(), found, true);
        FindObjectsOfType(TypeOf<Material>(), found, true);
        for (Object* object : found)
            m_Before.insert(object->GetInstanceID());
    }
    void TearDown() override
    {
        // The clones' premultiplied copies, the repacked atlases and their materials.
        dynamic_array<Object*> found(kMemTempAlloc);
        FindObjectsOfType(TypeOf<Texture2D>(), found, true);
        FindObjectsOfType(TypeOf<Material>(), found, true);
        // Being newer than the snapshot is not enough to be destroyed here: the character's own
        // material is newer too, and the m_Objects test is what spares it.
        for (Object* object : found)
            if (m_Before.count(object->GetInstanceID()) == 0 &&
                std::find(m_Objects.begin(), m_Objects.end(), object) == m_Objects.end())
                DestroyObjectHighLevel(object);
        GraphicTest::TearDown();
    }
    SkeletonGraphic* Character()
    {
        ZorvaEngine::GameObject* go =
            UIObject("character", CanvasObject(), ZorvaEngine::Vector2(100, 100), ZorvaEngine::Vector2(0, 0));
        AddComponent<UI::CanvasRenderer>(*Native(go));
        auto* material = Keep(Tarvik::New<ZorvaEngine::Material>(ZorvaEngine::UI::Graphic::s_DefaultUI));
        m_Objects.push_back(static_cast<::Object*>(material->GetCachedPtr()));
        // RigAsset reports the native objects it makes through this list. They join m_Objects
        // below, otherwise the sweep in TearDown would take the rig's textures and materials for
        // leftovers.
        std::vector<::Object*> made;
        SkeletonDataAsset* asset = Keep(skeletontest::RigAsset(made, material, skinsampletest::kCharacter));
        m_Objects.insert(m_Objects.end(), made.begin(), made.end());
        auto* graphic = go->AddComponent<SkeletonGraphic>();
        graphic->skeletonDataAsset = asset;
        graphic->Initialize(false);
        EXPECT_TRUE(graphic->get_IsValid());
        return graphic;
    }
    // Records the sprite and its texture separately. The texture must be listed to be spared by
    // the sweep, and the sprite because the sweep looks at textures and materials only.
    ZorvaEngine::Sprite* FlatSprite(uint8_t r, uint8_t g, uint8_t b)
    {
        ZorvaEngine::Sprite* sprite = Keep(skinsampletest::FlatSprite(r, g, b));
        m_Objects.push_back(static_cast<::Object*>(sprite->GetCachedPtr()));
        m_Objects.push_back(static_cast<::Object*>(sprite->get_texture()->GetCachedPtr()));
        return sprite;
    }

    std::set<InstanceID> m_Before;
};

// The probes tell the sizes apart as well as the colours. The data's visor is 0.25 high around y
// 0.625, so it covers pixel rows 200 to 225; the half-unit clone covers 187.5 to 237.5, and row
// 230 can only be the clone. Likewise row 170 lies above the template gun, which ends at 162.5,
// but inside the clone, which ends at 175.
TEST_F(MixAndMatchCanvasTest, TheRepackedSkinShowsOnTheCanvasFromTheOverrideTexture)
{
    SkeletonGraphic* graphic = Character();
    auto* mix = graphic->get_gameObject()->AddComponent<Game::MixAndMatchGraphicSkin>();
    mix->OnValidate();
    EXPECT_EQ((*graphic->skeletonDataAsset->materials)[0], mix->sourceMaterial);
    mix->visorSprite = Keep(FlatSprite(0, 255, 255));
    mix->visorSlot = Text("visor");
    mix->gunSprite = Keep(FlatSprite(255, 0, 255));
    mix->gunSlot = Text("hand");
    // Drawn with the sprites already assigned but before Apply, which shows that setting the
    // fields changes nothing by itself.
    std::vector<uint8_t> pixels = DrawFrame();
    EXPECT_TRUE(SameColour(PixelOf(0, 0, 255), At(pixels, 200, 215))) << "the data's visor";

    mix->Apply();
    ASSERT_NE(nullptr, mix->runtimeAtlas);
    EXPECT_EQ(static_cast<ZorvaEngine::Texture*>(mix->runtimeAtlas), graphic->get_OverrideTexture());
    EXPECT_EQ(static_cast<ZorvaEngine::Texture*>(mix->runtimeAtlas), graphic->get_mainTexture());
    pixels = DrawFrame();
    EXPECT_TRUE(SameColour(PixelOf(0, 255, 255), At(pixels, 200, 230))) << "the cyan visor, half a unit square";
    EXPECT_TRUE(SameColour(PixelOf(255, 0, 255), At(pixels, 250, 170))) << "the magenta gun";
    EXPECT_TRUE(SameColour(canvaspixels::kRed, At(pixels, 150, 150)));

    // Without a repack the graphic keeps its own page: no override texture.
    mix->repack = false;
    // The second Apply also has to clear the override left by the first one, or the graphic would
    // go on drawing from the old atlas.
    mix->Apply();
    EXPECT_EQ(nullptr, graphic->get_OverrideTexture());
    EXPECT_EQ((*graphic->skeletonDataAsset->materials)[0]->get_mainTexture(), graphic->get_mainTexture());
}
TEST_F(MixAndMatchCanvasTest, TheStartRoutineAppliesOnceASecondOfFramesHasPassed)
{
    SkeletonGraphic* graphic = Character();
    auto* mix = graphic->get_gameObject()->AddComponent<Game::MixAndMatchGraphicSkin>();
    mix->OnValidate();
    mix->visorSprite = Keep(FlatSprite(0, 255, 255));
    mix->visorSlot = Text("visor");
    mix->gunSlot = Text("hand");
    mix->StartCoroutine(static_cast<Tarvik::IEnumerator*>(mix->Start()));
    // 27 frames of 1/30 s make 0.9 s and the 9 below bring it to 1.2 s, so the one-second wait
    // ends well between the two checks and rounding of the frame times cannot tip either.
    for (int frame = 0; frame < 27; ++frame)
        Frame(1.0 / 30);
    EXPECT_EQ(nullptr, mix->customSkin) << "0.9 s in";
    EXPECT_TRUE(SameColour(PixelOf(0, 0, 255), At(DrawFrame(), 200, 215)));
    for (int frame = 0; frame < 9; ++frame)
        Frame(1.0 / 30);
    ASSERT_NE(nullptr, mix->customSkin) << "1.2 s in";
    const std::vector<uint8_t> pixels = DrawFrame();
    EXPECT_TRUE(SameColour(PixelOf(0, 255, 255), At(pixels, 200, 230)));
    EXPECT_TRUE(SameColour(PixelOf(0, 255, 0), At(pixels, 250, 150))) << "no gun sprite: the data's gun";
}
} // namespace skinsamplecanvas
