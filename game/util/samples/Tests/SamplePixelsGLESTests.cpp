// The sample scenes drawn on Mesa after a fixed number of frames on the fake clock: the hero's flat colours
// where each sample's pose puts them (red body, green gun right of it, blue eyes, the white muzzle flash).

#include "game/util/samples/CharacterSample.h"
#include "game/util/samples/Demonstrations.h"
#include "game/util/samples/EventsAndTweaks.h"
#include "game/util/samples/PlaybackDrivers.h"
#include "game/util/samples/Tests/SampleSceneSupport.h"

#include "packages/ui/Core/Text.h"

namespace
{
using namespace samplestest;
using namespace Game::Samples;
using ZorvaEngine::KeyCode;

class SamplePixelTest : public SampleSceneTest
{
protected:
    void SetUp() override
    {
        SampleSceneTest::SetUp();
        m_Camera = &MakeCamera(ColorRGBAf(0, 0, 0, 1));
    }
    std::vector<Pixel> Draw() { return Render(*m_Camera); }
    Camera* m_Camera = nullptr;
};

TEST_F(SamplePixelTest, TheCharacterTurnsLeftAndItsShotFlashesAtTheMuzzle)
{
    SkeletonAnimation* hero = HeroObject("Hero");
    ZorvaEngine::GameObject* go = hero->get_gameObject();
    auto* model = go->AddComponent<CharacterModel>();
    auto* input = go->AddComponent<CharacterInput>();
    input->model = model;
    auto* view = go->AddComponent<CharacterView>();
    view->model = model;
    view->skeletonAnimation = hero;
    view->run = Animation("run");
    view->idle = Animation("idle");
    view->shoot = Animation("shoot");
    view->jump = Animation("jump");
    view->footstepEvent = EventDataReferenceAsset::Make(Hero(), "footstep");
    Keep(view->footstepEvent);
    view->footstepSource = Speaker(go);
    view->gunSource = Speaker(go);
    view->jumpSource = Speaker(go);
    view->gunParticles = go->AddComponent<ZorvaEngine::ParticleSystem>();
    Frames(10);
    std::vector<Pixel> pixels = Draw();
    EXPECT_EQ(kRed, PixelAt(pixels, 0, -0.1f));
    EXPECT_EQ(kGreen, PixelAt(pixels, 0.55f, 0));
    EXPECT_EQ(kBlue, PixelAt(pixels, 0.1f, 0.3f));
    EXPECT_EQ(kBlack, PixelAt(pixels, -0.55f, 0));

    // Left held for a frame, then the attack button: facing left, the flash beyond the gun's end.
    Key(KeyCode::LeftArrow, true);
    Frame();
    Key(KeyCode::LeftArrow, false);
    Key(KeyCode::LeftControl, true);
    Frame();
    Key(KeyCode::LeftControl, false);
    Frame(); // the skeleton posed before the shot in that frame: the flash shows from the next
    pixels = Draw();
    EXPECT_EQ(kGreen, PixelAt(pixels, -0.55f, 0));
    EXPECT_EQ(kBlack, PixelAt(pixels, 0.55f, 0));
    EXPECT_EQ(kWhite, PixelAt(pixels, -0.8f, 0)) << "the muzzle flash";
    // The shot's flash ends at 0.2 s.
    Frames(15);
    EXPECT_EQ(kBlack, PixelAt(Draw(), -0.8f, 0));
}

TEST_F(SamplePixelTest, TheFixedStepHeroShowsItsPoseOnlyOnTheFrameThatStepped)
{
    auto* go = Tarvik::New<ZorvaEngine::GameObject>(S("Stepped"));
    go->AddComponent<ZorvaEngine::MeshFilter>();
    go->AddComponent<ZorvaEngine::MeshRenderer>();
    auto* driver = go->AddComponent<FixedStepSkeletonUpdater>();
    auto* hero = go->AddComponent<SkeletonAnimation>();
    hero->skeletonDataAsset = Hero();
    hero->Initialize(false);
    hero->get_AnimationState()->SetAnimation(0, S("death"), false);
    driver->skeletonAnimation = hero;
    driver->frameDeltaTime = 0.5f;
    // Three frames of an eighth of a second: no step, the gun where the setup pose has it.
    Frames(3, 0.125);
    std::vector<Pixel> pixels = Draw();
    EXPECT_EQ(kGreen, PixelAt(pixels, 0.55f, 0));
    EXPECT_EQ(kBlack, PixelAt(pixels, 0, 0.55f));
    // The fourth steps half a second: the body has turned a quarter, the gun stands above it.
    Frame(0.125);
    pixels = Draw();
    EXPECT_EQ(kGreen, PixelAt(pixels, 0, 0.55f));
    EXPECT_EQ(kBlack, PixelAt(pixels, 0.55f, 0));
}

TEST_F(SamplePixelTest, TheTintedSlotTheOverriddenMaterialAndTheMirroredVerticesShowInTheirColours)
{
    // The body slot tinted blue; the hero two units left keeps its red.
    SkeletonAnimation* tinted = HeroObject("Tinted", ZorvaEngine::Vector3(0.5f, 0.5f, 0));
    auto* setup = tinted->get_gameObject()->AddComponent<SkeletonColorSetup>();
    SlotColorSetting body;
    body.slot = S("body");
    body.color = ZorvaEngine::Color(0, 0, 1, 1);
    setup->slotSettings->Add(body);
    // Drawn with a plain yellow texture instead of the page: the gun turns yellow, the body's red stays.
    SkeletonAnimation* swapped = HeroObject("Swapped", ZorvaEngine::Vector3(-0.5f, -0.5f, 0));
    auto* toggle = swapped->get_gameObject()->AddComponent<MaterialOverrideToggle>();
    toggle->originalMaterial = m_HeroMaterial;
    toggle->replacementMaterial = SpriteMaterial(SolidTexture(ColorRGBA32(255, 255, 0, 255)));
    Frames(2);
    std::vector<Pixel> pixels = Draw();
    EXPECT_EQ(kBlue, PixelAt(pixels, 0.5f, 0.4f));
    EXPECT_EQ(kGreen, PixelAt(pixels, 1.0f - 1.0f / 32, 0.5f)) << "the tinted hero's gun keeps its colour";
    EXPECT_EQ(kRed, PixelAt(pixels, -0.5f, -0.6f));
    EXPECT_EQ(kYellow, PixelAt(pixels, 0.05f, -0.5f)) << "the swapped hero's gun";
    toggle->overrideEnabled = false;
    Frames(2);
    EXPECT_EQ(kGreen, PixelAt(Draw(), 0.05f, -0.5f)) << "the override gone, the page again";
}

TEST_F(SamplePixelTest, TheAxisEffectMirrorsTheHeroInItsOwnSpace)
{
    SkeletonAnimation* hero = HeroObject("Mirrored");
    auto* effect = hero->get_gameObject()->AddComponent<VertexAxisTransformEffect>();
    effect->xAxis = ZorvaEngine::Vector2(-1, 0);
    effect->yAxis = ZorvaEngine::Vector2(0, -1);
    Frames(2);
    const std::vector<Pixel> pixels = Draw();
    EXPECT_EQ(kGreen, PixelAt(pixels, -0.55f, 0));
    EXPECT_EQ(kBlack, PixelAt(pixels, 0.55f, 0));
    EXPECT_EQ(kBlue, PixelAt(pixels, -0.1f, -0.3f)) << "the eyes turned below";
    EXPECT_EQ(kRed, PixelAt(pixels, 0, 0.2f));
}

TEST_F(SamplePixelTest, TheKilledTargetHoldsItsDeathPoseAndTheRunTimeLoadedHeroShowsItsBaseSkin)
{
    SkeletonAnimation* target = HeroObject("Target");
    SkeletonAnimation* attacker = HeroObject("Attacker", ZorvaEngine::Vector3(-5, 0, 0));
    auto* go = Tarvik::New<ZorvaEngine::GameObject>(S("Demo"));
    auto* demo = go->AddComponent<HitReactionDemo>();
    demo->target = target;
    demo->attacker = attacker;
    demo->gauge = go->AddComponent<FillGauge>();
    demo->healthText = Tarvik::New<ZorvaEngine::GameObject>(S("Health"))->AddComponent<ZorvaEngine::UI::Text>();
    demo->shootAnimation = Animation("shoot");
    demo->hitAnimation = Animation("hit");
    demo->idleAnimation = Animation("idle");
    demo->deathAnimation = Animation("death");
    demo->health = 10;
    Key(KeyCode::Space, true);
    Frame();
    Key(KeyCode::Space, false);
    Frames(60);
    std::vector<Pixel> pixels = Draw();
    EXPECT_EQ(kGreen, PixelAt(pixels, 0, 0.55f)) << "turned a quarter by the death";
    EXPECT_EQ(kBlack, PixelAt(pixels, 0.55f, 0));

    // The run-time loaded hero appears two units below its own origin with the base skin's yellow gun.
    ZorvaEngine::Object::DestroyImmediate(target->get_gameObject());
    auto* loader = Tarvik::New<ZorvaEngine::GameObject>(S("Loader"))->AddComponent<RuntimeAssetLoadDemo>();
    loader->skeletonJson = Text("hero", ReadHeroFile("json"));
    loader->atlasText = Text("hero.atlas", ReadHeroFile("atlas"));
    loader->textures = Tarvik::Array<ZorvaEngine::Texture2D*>::New(1);
    (*loader->textures)[0] = HeroPage();
    loader->materialPropertySource = SpriteMaterial(nullptr);
    Frames(40);
    Keep(loader->runtimeAtlasAsset);
    Keep((*loader->runtimeAtlasAsset->get_Materials())[0]);
    Keep(loader->runtimeSkeletonDataAsset);
    ASSERT_NE(nullptr, loader->runtimeSkeletonAnimation);
    loader->runtimeSkeletonAnimation->get_transform()->Translate(0, 2, 0); // into the camera's view
    Frame();
    pixels = Draw();
    EXPECT_EQ(kYellow, PixelAt(pixels, 0.55f, 0));
    EXPECT_EQ(kRed, PixelAt(pixels, 0, -0.2f));
}

TEST_F(SamplePixelTest, TheKeyboardCharacterWalksLeftFacingLeft)
{
    SkeletonAnimation* hero = HeroObject("Walker");
    auto* controller = hero->get_gameObject()->AddComponent<KeyboardBlinkController>();
    controller->idleAnimation = S("idle");
    controller->attackAnimation = S("shoot");
    controller->moveAnimation = S("run");
    controller->moveSpeed = 0.25f;
    Key(KeyCode::A, true);
    Frames(4, 0.25);
    const std::vector<Pixel> pixels = Draw();
    EXPECT_EQ(kGreen, PixelAt(pixels, -0.8f, 0)) << "a quarter unit left, the gun on the left";
    EXPECT_EQ(kRed, PixelAt(pixels, -0.45f, -0.2f));
    EXPECT_EQ(kBlack, PixelAt(pixels, 0.2f, -0.2f));
}
} // namespace
