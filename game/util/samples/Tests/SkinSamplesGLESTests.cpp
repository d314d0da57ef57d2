// The equipment and mix-and-match samples on Mesa: a character of three slots (a red body left of the root,
// a hand holding a green gun right of it, a blue visor above it) drawn through a mesh renderer under an
// orthographic camera (one unit is 32 pixels, the origin at pixel (32, 32)); items are flat-colour sprites of
// 4 x 4 pixels at 8 pixels per unit, so a clone in their own size is half a unit square.

#include "game/util/GameImage.h"
#include "game/util/samples/Equipment.h"
#include "game/util/samples/MixAndMatchSkin.h"
#include "game/util/samples/SlotAttachers.h"
#include "game/util/samples/Tests/SkinSampleSupport.h"

#include "Platform/Kits/Skeleton/Tests/SkeletonSceneSupport.h"
#include "Runtime/2D/Tests/SpriteRenderLoopTestSupport.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Renderer.h"
#include "ScriptAPI/Core/Shader.h"
#include "ScriptAPI/Core/Sprite.h"
#include "Tests/Support/CoreModuleScriptScope.h"
#include "Tests/Support/ScriptExceptionCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

namespace
{
using namespace Zorva::Kits::Skeletons;
using shaderdraw::Pixel;
// Runs the equipment, mix-and-match, skin-combining and attacher components on a real skeleton and
// compares rendered pixels exactly. SkinSamplesTest supplies a hand-driven clock, shaders that can
// be found by name, a camera and the character; EquipTest and MixAndMatchTest add the set-up of
// their own components. A test usually builds a character, sets a component's fields, calls its
// Start or Apply by hand, then draws and probes points given in units. Objects made on the way are
// recorded for TearDown, which also sweeps up textures and materials the components made
// themselves.
const Pixel kBlack = {0, 0, 0, 255};
const Pixel kRed = {255, 0, 0, 255};
const Pixel kGreen = {0, 255, 0, 255};
const Pixel kBlue = {0, 0, 255, 255};
const Pixel kYellow = {255, 255, 0, 255};
const Pixel kMagenta = {255, 0, 255, 255};
const Pixel kCyan = {0, 255, 255, 255};

using skinsampletest::kCharacter;
using skinsampletest::kOtherAtlas;
using skinsampletest::Text;

// Two lists own what the tests make: m_GameObjects for scene objects and m_Made for assets.
// m_Before holds the ids of textures and materials older than the test, and anything newer that
// neither list accounts for is found by comparing with it.
class SkinSamplesTest : public SpriteRenderLoopTest
{
protected:
    void SetUp() override
    {
        SpriteRenderLoopTest::SetUp();
        m_Scripts = std::make_unique<scriptingtest::CoreModuleScriptScope>(
            "Skin Samples Tests Domain", std::initializer_list<const char*>{Zorva::Kits::kImage, Game::kGameImage});
        // The clock is static and Frame moves it on, so it is set back here; otherwise a test
        // would start at the time the previous one reached.
        s_Now = 10.0;
        TimeManager::SetRealTimeSource(+[] { return s_Now; });
        m_Time = CreateObjectFromCode<TimeManager>();
        SetManagerInSlot(ManagerContext::kTimeManager, m_Time);
        m_Time->ResetTime(true);
        m_Time->Update();
        m_Time->Update();
        m_Shader = LoadPlayerDataShader("Sprites-Default.shader");
        ASSERT_NE(nullptr, m_Shader);
        m_Camera = &MakeCamera(ColorRGBAf(0, 0, 0, 1));
        // Shaders by name, as the samples look them up.
        m_Mapper = CreateObjectFromCode<ScriptMapper>();
        SetManagerInSlot(ManagerContext::kScriptMapper, m_Mapper);
        m_Mapper->AddShader(*m_Shader);
        m_UiShader = LoadPlayerDataShader("UI-Default.shader");
        ASSERT_NE(nullptr, m_UiShader);
        m_Mapper->AddShader(*m_UiShader);
        // The snapshot comes last, after the camera, shaders and managers exist, so the sweep in
        // TearDown cannot take anything the set-up itself created.
        for (const RuntimeType* type : {TypeOf<Material>(), TypeOf<Texture2D>()})
        {
            dynamic_array<Object*> found(kMemTempAlloc);
            FindObjectsOfType(type, found, true);
            for (Object* object : found)
                m_Before.insert(object->GetInstanceID());
        }
    }
    void TearDown() override
    {
        // Objects go first and the scene applies the removal before any material is destroyed, so
        // no renderer is left that refers to a dead material.
        for (GameObject* go : m_GameObjects)
            DestroyGameObject(*go);
        m_GameObjects.clear();
        GetRendererScene().ApplyPendingChanges();
        // Newest first, so that users go before what they use: FlatSprite records the texture and
        // then the sprite, and here the sprite is destroyed before its texture.
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it)
            DestroyObjectHighLevel(*it);
        m_Made.clear();
        // What the samples made on their own: clone and repack materials, premultiplied copies, atlases.
        for (const RuntimeType* type : {TypeOf<Material>(), TypeOf<Texture2D>()})
        {
            dynamic_array<Object*> found(kMemTempAlloc);
            FindObjectsOfType(type, found, true);
            for (Object* object : found)
                if (m_Before.count(object->GetInstanceID()) == 0)
                    DestroyObjectHighLevel(object);
        }
        // Each manager leaves its slot before it is deleted, so the slot does not hold a dangling
        // pointer in between.
        SetManagerInSlot(ManagerContext::kScriptMapper, nullptr);
        DeleteObjectAndUnregister(m_Mapper);
        SetManagerInSlot(ManagerContext::kTimeManager, nullptr);
        DeleteObjectAndUnregister(m_Time);
        TimeManager::SetRealTimeSource(nullptr);
        m_Scripts.reset();
        SpriteRenderLoopTest::TearDown();
    }

    // Destroys the character's object now (for tests that make one per case).
    void Remove(SkeletonAnimation* character)
    {
        auto* go = static_cast<::GameObject*>(character->get_gameObject()->GetCachedPtr());
        m_GameObjects.erase(std::find(m_GameObjects.begin(), m_GameObjects.end(), go));
        DestroyGameObject(*go);
        GetRendererScene().ApplyPendingChanges();
    }
    // Records the native object behind a script object and hands the same pointer back, so a
    // creation call can be wrapped in place. The object must not be null, as it is dereferenced at
    // once.
    template <class T> T* Made(T* object)
    {
        m_Made.push_back(static_cast<::Object*>(object->GetCachedPtr()));
        return object;
    }
    ZorvaEngine::Material* SpriteMaterial()
    {
        return Made(skeletontest::ScriptOf<ZorvaEngine::Material>(*Material::CreateMaterial(m_Shader, 0)));
    }
    // The character on a new object at the origin, set up from its data asset.
    SkeletonAnimation* Character(const char* name = "Character")
    {
        GameObject& go = NewGameObject(name);
        m_GameObjects.push_back(&go);
        AddComponent<::MeshRenderer>(go);
        ZorvaEngine::Material* material = SpriteMaterial();
        SkeletonDataAsset* asset = skeletontest::RigAsset(m_Made, material, kCharacter);
        auto* component = skeletontest::ScriptOf<ZorvaEngine::GameObject>(go)->AddComponent<SkeletonAnimation>();
        component->skeletonDataAsset = asset;
        component->Initialize(false);
        EXPECT_TRUE(component->get_IsValid());
        return component;
    }
    // Only the red, green and blue bytes are passed on; the sprite is opaque whatever the fourth
    // byte says.
    ZorvaEngine::Sprite* FlatSprite(const Pixel& colour)
    {
        ZorvaEngine::Sprite* sprite = skinsampletest::FlatSprite(colour[0], colour[1], colour[2]);
        Made(sprite->get_texture());
        return Made(sprite);
    }
    // Stands in for one turn of the player loop. The clock moves before the time manager updates,
    // and that before the character does, so the animation advances by this frame's step and not
    // the previous one's.
    void Frame(SkeletonAnimation* character, double seconds = 1.0 / 60)
    {
        s_Now += seconds;
        m_Time->Update();
        character->Update();
        character->LateUpdate();
    }
    // Rebuilds the mesh from the skeleton as it stands, so a skin or attachment changed since the
    // last Frame shows without another one. The sub-mesh counts that tests read afterwards come
    // from this build.
    std::vector<Pixel> Draw(SkeletonAnimation* character)
    {
        character->BuildMesh();
        return Render(*m_Camera);
    }
    // Turns units into pixels and cuts off the fraction: y 0.2 gives 38.4, so row 38, and y 0.8
    // gives 57.6, so row 57. The view is 64 pixels wide, about one unit to each side of the
    // origin. Where nothing is drawn the result is kBlack, the camera's clear colour.
    static Pixel PixelAt(const std::vector<Pixel>& pixels, float x, float y)
    {
        return At(pixels, int(32 + 32 * x), int(32 + 32 * y));
    }
    // The materials the character's renderer draws with.
    static std::vector<ZorvaEngine::Material*> Materials(SkeletonAnimation* character)
    {
        auto* renderer = character->get_gameObject()->GetComponent<ZorvaEngine::MeshRenderer>();
        Tarvik::Array<ZorvaEngine::Material*>* materials = renderer->get_sharedMaterials();
        return std::vector<ZorvaEngine::Material*>(materials->Items(), materials->Items() + materials->Length());
    }

    // Static because the time source is a plain function pointer, made from a lambda that cannot
    // capture the fixture.
    static inline double s_Now = 10.0;
    TimeManager* m_Time = nullptr;
    Shader* m_Shader = nullptr;
    Shader* m_UiShader = nullptr;
    ScriptMapper* m_Mapper = nullptr;
    std::set<InstanceID> m_Before;
    Camera* m_Camera = nullptr;
    std::vector<::Object*> m_Made;
    std::unique_ptr<scriptingtest::CoreModuleScriptScope> m_Scripts;
};

// ---- Equipment ----

class EquipTest : public SkinSamplesTest
{
protected:
    struct Rig
    {
        SkeletonAnimation* character;
        Game::EquipVisuals* visuals;
        Game::EquipSystem* system;
    };
    // The template skin name is set before Start is called by hand, and the system gets its target
    // only after that. One hook is registered, for weapons on the hand slot, so a test that equips
    // armour has to add its own. templateSkin concerns the visuals only; the hook looks for its
    // template in "base" in any case.
    Rig Dress(const char* templateSkin = "base")
    {
        SkeletonAnimation* character = Character();
        auto* visuals = character->get_gameObject()->AddComponent<Game::EquipVisuals>();
        visuals->skeletonAnimation = character;
        visuals->templateSkinName = Text(templateSkin);
        visuals->Start();
        auto* system = character->get_gameObject()->AddComponent<Game::EquipSystem>();
        system->skeletonDataAsset = character->skeletonDataAsset;
        system->sourceMaterial = (*character->skeletonDataAsset->materials)[0];
        system->target = visuals;
        system->equippables->Add(Hook(Game::EquipType::Weapon, "hand", "base", "gun"));
        return {character, visuals, system};
    }
    static Game::EquipHook* Hook(Game::EquipType type, const char* slot, const char* skin, const char* attachment)
    {
        auto* hook = Tarvik::New<Game::EquipHook>();
        hook->type = type;
        hook->slot = Text(slot);
        hook->templateSkin = Text(skin);
        hook->templateAttachment = Text(attachment);
        return hook;
    }
    // Both the item and its sprite end up in m_Made, so a test may equip items without keeping
    // them.
    Game::EquipAsset* Item(Game::EquipType type, const Pixel& colour)
    {
        auto* item = Made(ZorvaEngine::ScriptableObject::CreateInstance<Game::EquipAsset>());
        item->equipType = type;
        item->sprite = FlatSprite(colour);
        return item;
    }
    // The slot must exist, since the result of FindSlot is dereferenced; an existing slot that is
    // empty gives null.
    static Attachment* Worn(SkeletonAnimation* character, const char* slot)
    {
        return character->get_Skeleton()->FindSlot(slot)->attachment;
    }
};

// The probe at y 0.2 is what proves the size. The template gun is 0.25 high and ends at 0.125,
// while the half-unit sprite ends at 0.25, so a clone squeezed into the template's size would
// leave that point black.
TEST_F(EquipTest, TheItemShowsOnTheHandInItsOwnSizeAndASecondItemOfTheKindReplacesIt)
{
    Rig rig = Dress();
    EXPECT_EQ(kGreen, PixelAt(Draw(rig.character), 0.5f, 0)) << "the template gun before anything is equipped";

    Game::EquipAsset* yellow = Item(Game::EquipType::Weapon, kYellow);
    Game::EquipAsset* magenta = Item(Game::EquipType::Weapon, kMagenta);
    rig.system->Equip(yellow);
    std::vector<Pixel> pixels = Draw(rig.character);
    EXPECT_EQ(kYellow, PixelAt(pixels, 0.5f, 0));
    EXPECT_EQ(kYellow, PixelAt(pixels, 0.5f, 0.2f)) << "half a unit high, as the sprite is, not the template's 0.25";
    EXPECT_EQ(kRed, PixelAt(pixels, -0.5f, 0));
    EXPECT_EQ(kBlue, PixelAt(pixels, 0, 0.6f));

    rig.system->Equip(magenta);
    pixels = Draw(rig.character);
    EXPECT_EQ(kMagenta, PixelAt(pixels, 0.5f, 0));
    EXPECT_EQ(kMagenta, PixelAt(pixels, 0.5f, 0.2f));

    // The first item again: its clone from the cache, not a new one.
    Attachment* yellowClone = nullptr;
    // The cache is keyed by the item asset. Three calls to Equip with two different items must
    // therefore leave two clones, and the third call must bring back this very pointer.
    ASSERT_TRUE(rig.system->cachedAttachments->TryGetValue(yellow, yellowClone));
    rig.system->Equip(yellow);
    EXPECT_EQ(yellowClone, Worn(rig.character, "hand"));
    EXPECT_EQ(2, rig.system->cachedAttachments->Count());
    // Slot index 1 is the hand, second in the data's slot list after the body. Both items were
    // stored under the hook's attachment name "gun", so the later one overwrote the earlier.
    EXPECT_EQ(yellowClone, rig.visuals->equipsSkin->GetAttachment(1, "gun")) << "one entry under the hook's name";
    EXPECT_EQ(kYellow, PixelAt(Draw(rig.character), 0.5f, 0.2f));
}

// Compares the image before Done with the one after it. The cases differ in how much the equipment
// skin holds, since the repack must also gather parts that come from the character's other skins,
// such as the red body, which only the default skin has.
TEST_F(EquipTest, OptimizeSkinShowsTheSamePixelsFromOneTextureAndOneMaterial)
{
    struct Case
    {
        const char* name;
        const char* templateSkin;
        int items;
    };
    for (const Case& c : {Case{"an empty equipment skin", "", 0}, Case{"the template skin only", "base", 0},
                          Case{"a weapon and a visor", "base", 2}})
    {
        SCOPED_TRACE(c.name);
        Rig rig = Dress(c.templateSkin);
        rig.system->equippables->Add(Hook(Game::EquipType::Armour, "visor", "base", "visor"));
        if (c.items > 0)
        {
            rig.system->Equip(Item(Game::EquipType::Weapon, kYellow));
            rig.system->Equip(Item(Game::EquipType::Armour, kCyan));
        }
        // The whole image is kept, not a few probes, so a part that moves by a pixel or picks up a
        // neighbour's colour in the new atlas fails the test wherever it is.
        const std::vector<Pixel> before = Draw(rig.character);
        rig.system->Done();
        const std::vector<Pixel> after = Draw(rig.character);
        EXPECT_TRUE(before == after) << "the repacked skin draws exactly what the character showed";
        EXPECT_EQ(kRed, PixelAt(after, -0.5f, 0));
        ASSERT_NE(nullptr, rig.visuals->runtimeMaterial);
        ASSERT_NE(nullptr, rig.visuals->runtimeAtlas);
        EXPECT_EQ(1, rig.character->get_Mesh()->get_subMeshCount());
        // A renderer holding a second material would fail here even if the mesh had one sub-mesh,
        // because the lists are compared as a whole.
        EXPECT_EQ(std::vector<ZorvaEngine::Material*>{rig.visuals->runtimeMaterial}, Materials(rig.character));
        EXPECT_EQ(rig.visuals->runtimeAtlas, rig.visuals->runtimeMaterial->get_mainTexture());
        // The collecting skin is working storage: it is filled during the repack and must be empty
        // again afterwards, so nothing carries over into the next one.
        EXPECT_TRUE(rig.visuals->collectedSkin->entries.empty());
        Remove(rig.character);
    }
}

// After Done the character wears a repacked skin that knows nothing of later items. Equip must
// therefore put the equipment skin back on, or the magenta gun would be stored but not seen.
TEST_F(EquipTest, EquippingAfterTheRepackWearsTheEquipmentSkinAgain)
{
    Rig rig = Dress();
    Game::EquipAsset* yellow = Item(Game::EquipType::Weapon, kYellow);
    rig.system->Equip(yellow);
    rig.system->Done();
    EXPECT_NE(rig.visuals->equipsSkin, rig.character->get_Skeleton()->get_Skin());
    rig.system->Equip(Item(Game::EquipType::Weapon, kMagenta));
    EXPECT_EQ(rig.visuals->equipsSkin, rig.character->get_Skeleton()->get_Skin());
    EXPECT_EQ(kMagenta, PixelAt(Draw(rig.character), 0.5f, 0.2f));
    // Relies on the Draw just above having rebuilt the mesh. Body and visor use the rig's page
    // while the new clone has a material of its own, so one sub-mesh is no longer enough.
    EXPECT_LT(1, rig.character->get_Mesh()->get_subMeshCount()) << "until the next repack";
}

// Each case breaks one link in an otherwise working rig. The skin's entry count and the empty
// cache show that the failure comes before anything is stored, so a failed Equip leaves no
// half-made state behind.
TEST_F(EquipTest, AMissingHookTemplateOrTargetFailsWithANullReferenceAndEquipsNothing)
{
    struct Case
    {
        const char* name;
        void (*breakRig)(Game::EquipSystem*);
        Game::EquipType type;
    };
    // The functions change the hook at index 0, the weapon hook that Dress adds. The first case
    // leaves the rig alone and equips armour instead, for which no hook exists.
    const Case cases[] = {
        {"a kind without a hook", [](Game::EquipSystem*) {}, Game::EquipType::Armour},
        {"a template skin the data lacks",
         [](Game::EquipSystem* s) { (*s->equippables)[0]->templateSkin = Text("gone"); }, Game::EquipType::Weapon},
        {"a template attachment the skin lacks",
         [](Game::EquipSystem* s) { (*s->equippables)[0]->templateAttachment = Text("sword"); },
         Game::EquipType::Weapon},
        {"no target", [](Game::EquipSystem* s) { s->target = nullptr; }, Game::EquipType::Weapon},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Rig rig = Dress();
        c.breakRig(rig.system);
        Game::EquipAsset* item = Item(c.type, kYellow);
        const size_t entries = rig.visuals->equipsSkin->entries.size();
        EXPECT_EQ("NullReferenceException", scriptingtest::RaisedBy([&] { rig.system->Equip(item); }).className);
        EXPECT_EQ(entries, rig.visuals->equipsSkin->entries.size());
        EXPECT_EQ(0, rig.system->cachedAttachments->Count());
        EXPECT_EQ(kGreen, PixelAt(Draw(rig.character), 0.5f, 0));
        Remove(rig.character);
    }
}

// ---- Mix and match ----

class MixAndMatchTest : public SkinSamplesTest
{
protected:
    // OnValidate runs once the component sits on the character and fills in the source material
    // from its data. The attachment keys keep their defaults; a test that needs another key sets
    // it afterwards.
    Game::MixAndMatchSkin* Mix(SkeletonAnimation* character, const char* baseSkin)
    {
        auto* mix = character->get_gameObject()->AddComponent<Game::MixAndMatchSkin>();
        mix->baseSkinName = Text(baseSkin);
        mix->OnValidate();
        mix->visorSprite = FlatSprite(kCyan);
        mix->visorSlot = Text("visor");
        mix->gunSprite = FlatSprite(kMagenta);
        mix->gunSlot = Text("hand");
        return mix;
    }
};

// The gun is optional: "plain" has no gun template, so no clone is made and the green gun of the
// default skin stays, while the visor is still replaced. The visor probe at y 0.8 lies above the
// data's visor, which ends at 0.75, and inside the clone, which ends at 0.875.
TEST_F(MixAndMatchTest, TheVisorAndGunClonesShowAndAGunKeyTheTemplateLacksLeavesTheGun)
{
    struct Case
    {
        const char* baseSkin;
        bool repack;
        Pixel gun;
    };
    for (const Case& c : {Case{"base", true, kMagenta}, Case{"base", false, kMagenta}, Case{"plain", true, kGreen},
                          Case{"plain", false, kGreen}})
    {
        SCOPED_TRACE(std::string(c.baseSkin) + (c.repack ? " repacked" : " not repacked"));
        SkeletonAnimation* character = Character();
        Game::MixAndMatchSkin* mix = Mix(character, c.baseSkin);
        EXPECT_EQ((*character->skeletonDataAsset->materials)[0], mix->sourceMaterial) << "filled in from the data";
        mix->repack = c.repack;
        mix->Apply();
        const std::vector<Pixel> pixels = Draw(character);
        EXPECT_EQ(kCyan, PixelAt(pixels, 0, 0.8f)) << "the visor in the sprite's size";
        EXPECT_EQ(c.gun, PixelAt(pixels, 0.5f, 0));
        EXPECT_EQ(kRed, PixelAt(pixels, -0.5f, 0));
        // Neighbouring slots share a sub-mesh only if they share a material. Unpacked with "base",
        // body, gun clone and visor clone each have their own, which makes 3; with "plain", body
        // and gun both use the rig's page, which makes 2.
        EXPECT_EQ(c.repack ? 1 : 2 + (c.gun == kMagenta ? 1 : 0), character->get_Mesh()->get_subMeshCount());
        if (c.repack)
        {
            EXPECT_EQ(std::vector<ZorvaEngine::Material*>{mix->runtimeMaterial}, Materials(character));
        }
        Remove(character);
    }
}

// The custom skin is kept between runs and its entries are overwritten under the same slot and
// key, so it stays at one visor and one gun. The atlas and material are made afresh each time, yet
// the picture must not change.
TEST_F(MixAndMatchTest, ApplyingTwiceReusesTheCustomSkinAndEachRepackMakesANewTextureAndMaterial)
{
    SkeletonAnimation* character = Character();
    Game::MixAndMatchSkin* mix = Mix(character, "base");
    mix->Apply();
    Skin* custom = mix->customSkin;
    ZorvaEngine::Texture2D* firstAtlas = mix->runtimeAtlas;
    ZorvaEngine::Material* firstMaterial = mix->runtimeMaterial;
    const std::vector<Pixel> first = Draw(character);
    mix->Apply();
    EXPECT_EQ(custom, mix->customSkin);
    EXPECT_EQ(2u, custom->entries.size()) << "the second run replaces the first run's clones";
    EXPECT_NE(firstAtlas, mix->runtimeAtlas);
    EXPECT_NE(firstMaterial, mix->runtimeMaterial);
    EXPECT_TRUE(first == Draw(character));
}

// Unlike a missing gun, a missing visor template is an error, and of another kind than a missing
// skin or slot. "alt" serves for that case because it has a gun but no visor. The null skin and
// atlas afterwards show that the character was not yet touched when the exception came.
TEST_F(MixAndMatchTest, AMissingTemplateSkinSlotOrVisorStopsBeforeAnySkinChanges)
{
    struct Case
    {
        const char* name;
        const char* baseSkin;
        const char* visorSlot;
        const char* visorKey;
        const char* raised;
    };
    for (const Case& c : {Case{"no template skin", "gone", "visor", "visor", "NullReferenceException"},
                          Case{"no visor slot", "base", "helmet", "visor", "NullReferenceException"},
                          Case{"no visor template", "alt", "visor", "visor", "ArgumentException"}})
    {
        SCOPED_TRACE(c.name);
        SkeletonAnimation* character = Character();
        Game::MixAndMatchSkin* mix = Mix(character, c.baseSkin);
        mix->visorSlot = Text(c.visorSlot);
        mix->visorKey = Text(c.visorKey);
        EXPECT_EQ(c.raised, scriptingtest::RaisedBy([&] { mix->Apply(); }).className);
        EXPECT_EQ(nullptr, character->get_Skeleton()->get_Skin());
        EXPECT_EQ(nullptr, mix->runtimeAtlas);
        EXPECT_EQ(kBlue, PixelAt(Draw(character), 0, 0.6f));
        Remove(character);
    }
}

// A later skin wins where two have the same slot and name. "base" and "alt" both have a "gun" for
// the hand, so the last one listed decides its colour, and together they give 2 entries, not 3.
// Neither has a body; the red square comes from the default skin.
TEST_F(MixAndMatchTest, SkinCombinerCombinesTheListedSkinsInOrderSkippingNamesThatAreNoSkin)
{
    struct Case
    {
        std::vector<const char*> skins;
        Pixel gun;
    };
    for (const Case& c : {Case{{"nope", "base", "alt"}, kBlue}, Case{{"alt", "nope", "base"}, kGreen}})
    {
        SkeletonAnimation* character = Character();
        auto* combiner = character->get_gameObject()->AddComponent<Game::SkinCombiner>();
        for (const char* name : c.skins)
            combiner->skinsToCombine->Add(Text(name));
        combiner->Start();
        EXPECT_EQ(combiner->combinedSkin, character->get_Skeleton()->get_Skin());
        EXPECT_EQ(2u, combiner->combinedSkin->entries.size());
        const std::vector<Pixel> pixels = Draw(character);
        EXPECT_EQ(c.gun, PixelAt(pixels, 0.5f, 0));
        EXPECT_EQ(kBlue, PixelAt(pixels, 0, 0.6f));
        EXPECT_EQ(kRed, PixelAt(pixels, -0.5f, 0));
        Remove(character);
    }
}

// ---- Sprite and atlas-region attachments ----

TEST_F(SkinSamplesTest, TheSpriteSlotAttacherKeepsItsSpriteAgainstTheAnimationsKey)
{
    SkeletonAnimation* character = Character();
    character->get_AnimationState()->SetAnimation(0, Text("hide"), true);
    Frame(character);
    EXPECT_EQ(kBlack, PixelAt(Draw(character), 0.5f, 0)) << "the animation keys the hand empty";

    auto* attacher = character->get_gameObject()->AddComponent<Game::SpriteSlotAttacher>();
    attacher->sprite = FlatSprite(kYellow);
    attacher->slot = Text("hand");
    attacher->Start();
    Frame(character);
    Frame(character);
    // The sprite's pivot is on the hand bone, at the root's origin.
    std::vector<Pixel> pixels = Draw(character);
    EXPECT_EQ(kYellow, PixelAt(pixels, 0, 0));
    EXPECT_EQ(kYellow, PixelAt(pixels, 0.2f, -0.2f));
    EXPECT_EQ(kBlack, PixelAt(pixels, 0.5f, 0));

    // Initialising again subscribes once: one Attach per pose, and off the sprite stays off.
    attacher->Initialize(true);
    // With the override off, the animation's empty key gets the last word on the next frame, and
    // the hand is blank again.
    attacher->overrideAnimation = false;
    Frame(character);
    EXPECT_EQ(kBlack, PixelAt(Draw(character), 0, 0));
    attacher->OnDestroy();
}

// Pages are looked up by texture alone, so the first request fixes the shader. Asking again for
// the yellow texture with the UI shader returns the same page, still with the sprite shader.
TEST_F(SkinSamplesTest, SpriteSlotAttachersShareTheFirstPageOfATextureAndEachTextureGetsItsOwn)
{
    SkeletonAnimation* character = Character();
    ZorvaEngine::Sprite* yellow = FlatSprite(kYellow);
    ZorvaEngine::Sprite* cyan = FlatSprite(kCyan);
    // Found by the shader's own name, not its file name, through the script mapper that SetUp
    // filled.
    auto* defaultShader = ZorvaEngine::Shader::Find(Text("Sprites/Default"));
    auto* uiShader = skeletontest::ScriptOf<ZorvaEngine::Shader>(*m_UiShader);
    ASSERT_NE(nullptr, defaultShader);
    AtlasPage* first = Game::SpriteSlotAttacher::GetPageFor(yellow->get_texture(), defaultShader);
    EXPECT_EQ(first, Game::SpriteSlotAttacher::GetPageFor(yellow->get_texture(), uiShader)) << "shader not compared";
    AtlasPage* other = Game::SpriteSlotAttacher::GetPageFor(cyan->get_texture(), uiShader);
    EXPECT_NE(first, other);
    EXPECT_EQ(defaultShader, first->material->get_shader());
    EXPECT_EQ(uiShader, other->material->get_shader());

    // Two attachers on the yellow texture draw from that one page.
    auto* hand = character->get_gameObject()->AddComponent<Game::SpriteSlotAttacher>();
    hand->sprite = yellow;
    hand->slot = Text("hand");
    hand->Start();
    auto* body = character->get_gameObject()->AddComponent<Game::SpriteSlotAttacher>();
    body->sprite = yellow;
    body->slot = Text("body");
    body->Start();
    EXPECT_EQ(first, hand->attachment->region->page);
    EXPECT_EQ(first, body->attachment->region->page);
    const std::vector<Pixel> pixels = Draw(character);
    // Hand and body sit on bones with the same origin, so the two sprites cover each other there
    // and the probe is yellow whichever is on top.
    EXPECT_EQ(kYellow, PixelAt(pixels, 0, 0));
    EXPECT_EQ(kBlue, PixelAt(pixels, 0, 0.6f));
    EXPECT_EQ(kBlack, PixelAt(pixels, -0.5f, 0)) << "the body's region gave way to the sprite";
    hand->OnDestroy();
    body->OnDestroy();
}

// A sprite attached directly is worn at once. One added to a skin is only stored in the data and
// shows up by name once the skeleton wears that skin.
TEST_F(SkinSamplesTest, SpriteAttachmentToolsAttachASpriteOrAddItToASkin)
{
    SkeletonAnimation* character = Character();
    Skeleton* skeleton = character->get_Skeleton();
    Attachment* worn = Game::SpriteAttachmentTools::AttachSprite(skeleton, Text("visor"), FlatSprite(kMagenta),
                                                                 Text("Sprites/Default"), false, 0);
    EXPECT_EQ(worn, skeleton->FindSlot("visor")->attachment);
    // The sprite is centred on the slot's bone, the root. The height of the data's visor came from
    // its attachment and not from the bone, so it does not carry over.
    EXPECT_EQ(kMagenta, PixelAt(Draw(character), 0.1f, 0.1f));
    EXPECT_EQ("NullReferenceException",
              scriptingtest::RaisedBy(
                  [&]
                  {
                      Game::SpriteAttachmentTools::AttachSprite(skeleton, Text("tail"), FlatSprite(kCyan),
                                                                Text("Sprites/Default"), false, 0);
                  })
                  .className);

    ZorvaEngine::Sprite* cyan = FlatSprite(kCyan);
    Attachment* added = Game::SpriteAttachmentTools::AddSpriteToSkin(skeleton->get_Data(), Text("hand"), cyan,
                                                                     Text("alt"), Text("Sprites/Default"), true, 90);
    const std::string name(added->name.data(), added->name.size());
    EXPECT_EQ(added, skeleton->get_Data()->FindSkin("alt")->GetAttachment(1, name));
    // Looking up a name that neither the worn nor the default skin has empties the slot; it does
    // not leave the old attachment in place.
    skeleton->SetAttachment(skeleton->FindSlot("hand"), name);
    EXPECT_EQ(nullptr, skeleton->FindSlot("hand")->attachment) << "the skeleton does not wear alt";
    skeleton->SetSkin(Text("alt"));
    skeleton->SetAttachment(skeleton->FindSlot("hand"), name);
    EXPECT_EQ(kCyan, PixelAt(Draw(character), 0, 0));
}

// The "bluegun" region exists in the second atlas and "nothing" does not, so one run covers both
// outcomes. A missing region clears the slot, which is why the red body disappears.
TEST_F(SkinSamplesTest, TheAtlasRegionAttacherGivesSlotsItsRegionsAndEmptiesSlotsWhoseRegionIsMissing)
{
    for (bool inherit : {true, false})
    {
        SCOPED_TRACE(inherit ? "inheriting" : "new region attachments");
        SkeletonAnimation* character = Character();
        auto* atlas = Made(ZorvaEngine::ScriptableObject::CreateInstance<AtlasAsset>());
        atlas->atlasFile = skeletontest::RigText(m_Made, "other.atlas", kOtherAtlas);
        // One material, because the second atlas has one page. It is the rig's own material, as
        // both atlases describe the same picture.
        atlas->materials = Tarvik::Array<ZorvaEngine::Material*>::New(1);
        (*atlas->materials)[0] = (*character->skeletonDataAsset->materials)[0];
        auto* attacher = character->get_gameObject()->AddComponent<Game::AtlasRegionAttacher>();
        attacher->atlasAsset = atlas;
        attacher->inheritProperties = inherit;
        for (auto [slot, region] : {std::pair{"hand", "bluegun"}, std::pair{"body", "nothing"}})
        {
            auto* pair = Tarvik::New<Game::SlotRegionPair>();
            pair->slot = Text(slot);
            pair->region = Text(region);
            attacher->attachments->Add(pair);
        }
        attacher->Start();
        EXPECT_EQ(nullptr, character->get_Skeleton()->FindSlot("body")->attachment) << "no region 'nothing'";
        const std::vector<Pixel> pixels = Draw(character);
        if (inherit)
        {
            // The template's place and size: 0.5 x 0.25 right of the bone.
            EXPECT_EQ(kBlue, PixelAt(pixels, 0.5f, 0));
            EXPECT_EQ(kBlack, PixelAt(pixels, 0.5f, 0.2f));
            EXPECT_EQ(kBlack, PixelAt(pixels, -0.5f, 0)) << "the emptied body";
        }
        else
        {
            // The region's own 4 x 4 pixels at the data's scale 1: four units square, centred on the bone.
            EXPECT_EQ(kBlue, PixelAt(pixels, -0.9f, -0.9f));
            EXPECT_EQ(kBlue, PixelAt(pixels, 0.9f, 0.9f));
        }
        // Rebuilding the skeleton applies the regions again.
        character->Initialize(true);
        EXPECT_EQ(nullptr, character->get_Skeleton()->FindSlot("body")->attachment);
        Remove(character);
    }
}
} // namespace
