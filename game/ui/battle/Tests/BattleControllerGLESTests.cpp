// The battle HUD's controllers on the UI package's canvas fixture: the booster charge ring, button and
// presenter (the ring's radial fill read back on Mesa), and the character reaction controller driving a
// rig character through the HUD.

#include "Platform/Kits/Localization/LocalizationTable.h"
#include "game/board/config/Economy.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/LevelRecords.h"
#include "game/board/steps/BoardDelay.h"
#include "game/boot/EnergyMeter.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/boot/profile/ProfileStore.h"
#include "game/meta/services/GameAudioManager.h"
#include "game/ui/battle/Tests/MoodRig.h"
#include "game/ui/battle/BattleHud.h"
#include "game/ui/battle/BoosterCharge.h"
#include "game/ui/battle/PauseWindow.h"
#include "game/ui/menu/CharacterSkinView.h"
#include "game/ui/menu/MenuViews.h"
#include "game/ui/menu/ProgressBarView.h"
#include "game/ui/shop/GameItem.h"
#include "game/ui/shop/ItemSlots.h"
#include "game/ui/shop/LevelProgressWindow.h"
#include "game/ui/shop/PriceLabels.h"
#include "game/ui/windows/MessageBoxWindow.h"
#include "game/util/GameImage.h"
#include "game/util/KeyedObjectMap.h"
#include "game/views/pieces/BoardScreenPresenter.h"
#include "game/views/pieces/CharacterReactionController.h"
#include "packages/text/components/RGX_TextBase.h"
#include "packages/ui/Core/Text.h"
#include "packages/ui/Toggle.h"

#include "Platform/Kits/Injection/DiContainer.h"
#include "Platform/Kits/Injection/ProjectContext.h"
#include "Platform/Kits/KitsImage.h"
#include "Platform/Kits/Signals/SignalBus.h"
#include "Platform/Kits/Skeleton/AnimationState.h"
#include "Platform/Kits/Skeleton/Skeleton.h"
#include "Platform/Kits/Skeleton/SkeletonData.h"
#include "Platform/Kits/Skeleton/SkeletonGraphic.h"
#include "Platform/Kits/Skeleton/Tests/SkeletonSceneSupport.h"
#include "Platform/Kits/Skeleton/Tests/SkeletonTestRig.h"
#include "Platform/Kits/Tweening/TweenKit.h"
#include "Modules/Animation/Animator.h"
#include "Modules/Animation/Tests/AnimatorParameterTestSupport.h"
#include "Runtime/Misc/EndOfFrameCallbacks.h"
#include "ScriptAPI/Animation/Animator.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/SpriteRenderer.h"
#include "ScriptAPI/Core/Transform.h"
#include "iOS/AudioServices.h"
#include "packages/text/core/TextImage.h"
#include "packages/ui/Button.h"
#include "packages/ui/Tests/ImageTestSupport.h"

#include "Tarvik/Exception.h"
#include "Tarvik/GC.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
using namespace canvaspixels;
using namespace Game;
using Zorva::Kits::TweenKit;
using ZorvaEngine::Vector2;
using FillMethod = ZorvaEngine::UI::Image::FillMethod;
using Type = ZorvaEngine::UI::Image::Type;

// The colour of the ring's fill sprite. CountColour looks for it to measure how much of the disc
// is drawn.
const Pixel kWhite = PixelOf(255, 255, 255);

// Static because Sound, which fills it, is a plain function without a fixture at hand. It outlives
// a test, so SetUp clears it before each one.
std::vector<std::string>& Sounds()
{
    static std::vector<std::string> sounds;
    return sounds;
}
// Stands in as GameAudioManager's output. Only the name is recorded, in call order. A null name
// becomes an empty entry, so the call still shows in the list's length.
void Sound(Tarvik::String* name, int32_t, float)
{
    Sounds().push_back(name != nullptr ? name->ToUtf8() : "");
}

// Nine one-second animations under the HUD character's names, on the two-region rig.
std::string CharacterRig()
{
    // Every animation holds the child bone at rotation 0 from 0 s to 1 s. The rig therefore looks
    // the same in each, and the tests tell them apart by name alone. The one second is what the
    // reaction tests' time limits are built on.
    std::string animations;
    for (const char* name : BattleHud::kCharacterAnimations)
        animations += std::string(animations.empty() ? "" : ",") + "\"" + name +
                      R"(": {"bones": {"child": {"rotate": [{"time": 0, "value": 0}, {"time": 1, "value": 0}]}}})";
    // Keeps the shared rig's JSON up to its "animations" key and writes a new object in place of
    // the rest. The added text closes just that object and the root, so any key placed after
    // "animations" in kJson would be dropped.
    std::string json = skeletontest::kJson;
    const size_t at = json.find("\"animations\"");
    return json.substr(0, at) + "\"animations\": {" + animations + "}\n}";
}

// Shared base of all the tests here. It owns the signal bus, the window registry and the strong
// handles, builds the HUD parts by hand instead of from prefabs, and moves time on only when Step
// is called. A test builds its objects, fires a signal or a click, runs the clock with Run or
// RunUntil, then reads components, animator triggers or drawn pixels.
class BattleControllerTest : public ImageTest
{
protected:
    std::vector<const char*> ExtraScriptImages() const override
    {
        return {Zorva::Kits::kImage, Game::kGameImage, Zorva::Text::kTextImage, ZorvaEngine::kAnimationModuleImage};
    }
    // The base set-up comes first, since everything after it makes managed objects or runs frames.
    // The audio output, the recorded sounds and the system sound log are static, so they are put
    // into a known state before the test body runs.
    void SetUp() override
    {
        ImageTest::SetUp();
        TweenKit::Init();
        Sounds().clear();
        GameAudioManager::Output = Tarvik::Action<Tarvik::String*, int32_t, float>::Create(&Sound);
        ios::ClearPlayedSystemSounds();
        m_Bus = Hold(Tarvik::New<Zorva::Kits::SignalBus>());
        m_Registry = Hold(Tarvik::New<KeyedObjectMap>());
        Frame(0.1);
        Frame(0.1);
    }
    // The order matters: callbacks and tweens still pending are finished or dropped while their
    // targets exist, the static audio output is unhooked, the catalogues are destroyed while their
    // handles still hold them, and only then are the handles freed and the base torn down.
    void TearDown() override
    {
        TriggerEndOfFrameCallbacks();
        TweenKit::Clear();
        GameAudioManager::Output = nullptr;
        // The avatar catalogues are assets: they outlive their HUDs unless destroyed.
        for (AvatarCatalogue* catalogue : m_Catalogues)
            ZorvaEngine::Object::DestroyImmediate(catalogue);
        m_Catalogues.clear();
        // From here the collector may take whatever the test held, so no raw pointer from Hold may
        // be used past this loop.
        for (Tarvik::GCHandle handle : m_Held)
            Tarvik::FreeHandle(handle);
        m_Held.clear();
        ImageTest::TearDown();
    }
    // Registers the catalogue twice: in m_Held so that it is not collected, and in m_Catalogues so
    // that TearDown destroys it explicitly.
    AvatarCatalogue* NewCatalogue()
    {
        m_Catalogues.push_back(Hold(Tarvik::New<AvatarCatalogue>()));
        return m_Catalogues.back();
    }
    std::vector<AvatarCatalogue*> m_Catalogues;
    // Takes a strong handle, so an object referred to only from C++ locals, members or vectors is
    // not collected in the middle of a test. It returns the same pointer, which lets a creation be
    // wrapped in place. TearDown frees the handles.
    template <class T> T* Hold(T* object)
    {
        m_Held.push_back(Tarvik::NewStrongHandle(object));
        return object;
    }
    // A frame of the clock with its routines, the end of the frame and the tweens.
    void Step(double seconds)
    {
        // The clock's frame comes first, so that routines resumed in it can queue delayed calls or
        // start tweens which the following lines then handle in the same step.
        Frame(seconds);
        m_Calls->Update(DelayedCallManager::kEndOfFrame);
        TweenKit::Update(float(seconds), float(seconds));
        // Playback of the bound character is moved on by hand, by the same time as the clock, so
        // animation ends and routine waits can be compared in seconds. Without a character from
        // BindCharacter this part is skipped, as in the ring and progress bar tests.
        if (m_Character != nullptr)
            m_Character->AdvanceAndApply(float(seconds));
    }
    // Advances in whole steps and drops a remainder: Run(0.25) makes two steps of 0.1. The 1e-6
    // keeps rounding in the repeated addition from losing the last step, so Run(0.4) makes four.
    void Run(double seconds, double step = 0.1)
    {
        for (double t = step; t <= seconds + 1e-6; t += step)
            Step(step);
    }
    // Steps of 0.1 s until the condition holds; the seconds it took, or -1 past the limit.
    template <class F> double RunUntil(F done, double limit)
    {
        // A step is made before the first check, so a condition that already holds still returns
        // 0.1. Callers compare the result with 0: greater means it happened within the limit, less
        // means it did not.
        for (double t = 0.1; t <= limit + 1e-6; t += 0.1)
        {
            Step(0.1);
            if (done())
                return t;
        }
        return -1;
    }
    // For parts whose size does not matter to a test; they are all 10 x 10.
    ZorvaEngine::GameObject* Child(const char* name, ZorvaEngine::GameObject* parent)
    {
        return UIObject(name, parent, Vector2(10, 10));
    }

    // The ring: a 100 x 100 white radial fill in the canvas's middle, a marker and a glow renderer.
    BoosterChargeRing* NewRing(ZorvaEngine::GameObject* parent)
    {
        ZorvaEngine::GameObject* go = UIObject("Ring", parent, Vector2(100, 100));
        auto* ring = go->AddComponent<BoosterChargeRing>();
        ring->fillImage = NewImage("Fill", go, Vector2(100, 100));
        // A plain white sprite gives one flat colour over the filled part, so counting white
        // pixels measures the fill amount directly.
        ring->fillImage->set_sprite(NewSprite(WhiteTexture(4, 4)));
        ring->fillImage->set_type(Type::Filled);
        ring->fillImage->set_fillMethod(FillMethod::Radial360);
        ring->fillImage->set_fillAmount(0.0f);
        ring->marker = Child("Marker", go)->get_transform();
        ring->glow = Child("Glow", go)->AddComponent<ZorvaEngine::SpriteRenderer>();
        return ring;
    }
    BoosterChargeButton* NewChargeButton(ZorvaEngine::GameObject* parent)
    {
        ZorvaEngine::GameObject* go = UIObject("Charge", parent, Vector2(100, 100));
        // The object stays inactive until its fields are filled in, and is switched on at the end.
        // This way the component does not start up with references still null. The other builders
        // below follow the same order.
        go->SetActive(false);
        auto* charge = go->AddComponent<BoosterChargeButton>();
        charge->ring = NewRing(go);
        charge->button = Child("Button", go)->AddComponent<ZorvaEngine::UI::Button>();
        charge->animator = Child("Animator", go)->AddComponent<ZorvaEngine::Animator>();
        // The animator gets a controller holding just the three triggers the button sets. With the
        // parameters present, a test can read whether a trigger was set without any real animation
        // states.
        m_AnimatorControllers.Give(*static_cast<::Animator*>(charge->animator->GetCachedPtr()),
                                   {animatorparametertest::Trigger(BoosterChargeButton::kReadyTrigger),
                                    animatorparametertest::Trigger(BoosterChargeButton::kRevealTrigger),
                                    animatorparametertest::Trigger(BoosterChargeButton::kPulseTrigger)});
        charge->readyObjectA = Child("ReadyA", go);
        charge->readyObjectB = Child("ReadyB", go);
        charge->revealObjectA = Child("RevealA", go);
        charge->revealObjectB = Child("RevealB", go);
        // Both reveal objects start switched off, so the presenter test can see the reveal turn
        // them on.
        charge->revealObjectA->SetActive(false);
        charge->revealObjectB->SetActive(false);
        charge->markerObject = Child("MarkerExtra", go);
        charge->revealHoldSeconds = 2.0f;
        go->SetActive(true);
        return charge;
    }
    // Window 3 with its charge button, and a character when asked.
    BattleHud* NewHud(bool withCharacter = false)
    {
        ZorvaEngine::GameObject* canvas = CanvasObject();
        ZorvaEngine::GameObject* host = UIObject("BattleHud", canvas, Vector2(400, 300));
        host->SetActive(false);
        auto* hud = Hold(host->AddComponent<BattleHud>());
        // The same registry goes to every window and controller of a test. It is how a presenter
        // or controller given no HUD pointer still finds this HUD.
        hud->registry = m_Registry;
        hud->root = UIObject("Root", host, Vector2(400, 300));
        hud->boosterCharge = NewChargeButton(hud->root);
        hud->signalBus = m_Bus;
        hud->goalParent = Child("Goals", hud->root)->get_transform();
        hud->counterPanel = Child("Counter", hud->root);
        ZorvaEngine::UI::Image* counterImage = NewImage("CounterButton", hud->root);
        hud->counterButton = counterImage->get_gameObject()->AddComponent<ZorvaEngine::UI::Button>();
        // The button gets its image by hand, as both components are made in code.
        hud->counterButton->set_image(counterImage);
        hud->flagObject = Child("Flag", hud->root);
        hud->overlay = NewImage("Overlay", hud->root);
        hud->infoText = Child("Info", hud->root)->AddComponent<Zorva::Text::RGX_TextBase>();
        hud->movesText = Child("Moves", hud->root)->AddComponent<Zorva::Text::RGX_TextBase>();
        hud->counterText = Child("CounterText", hud->root)->AddComponent<Zorva::Text::RGX_TextBase>();
        hud->stateObject = Child("State", hud->root);
        hud->stateButton = Child("StateButton", hud->root)->AddComponent<ZorvaEngine::UI::Button>();
        hud->firstActionButton = Child("FirstAction", hud->root)->AddComponent<ZorvaEngine::UI::Button>();
        hud->secondActionButton = Child("SecondAction", hud->root)->AddComponent<ZorvaEngine::UI::Button>();
        hud->counterFlash = Child("CounterFlash", hud->root);
        if (withCharacter)
        {
            auto* material = Keep(Tarvik::New<ZorvaEngine::Material>(ZorvaEngine::UI::Graphic::s_DefaultUI));
            m_Objects.push_back(static_cast<::Object*>(material->GetCachedPtr()));
            std::vector<::Object*> made;
            // The asset is remembered in m_Rig because the HUD's copy of the character needs it
            // again in BindCharacter.
            auto* asset = m_Rig = Keep(skeletontest::RigAsset(made, material, CharacterRig()));
            for (::Object* object : made)
                m_Objects.push_back(object);
            // The profile's avatar 4 in the catalogue; the HUD copies its character under the avatar parent.
            ZorvaEngine::GameObject* prefab = UIObject("Avatar", CanvasObject(), Vector2(100, 100));
            AddComponent<UI::CanvasRenderer>(*Native(prefab));
            auto* graphic = prefab->AddComponent<Zorva::Kits::Skeletons::SkeletonGraphic>();
            graphic->skeletonDataAsset = asset;
            auto* entry = Tarvik::New<AvatarEntry>();
            // Must equal the avatar id set on the profile below. The HUD picks its character by
            // that number, and without a match there would be no avatar for BindCharacter to take.
            entry->Id = 4;
            entry->Character = prefab;
            hud->avatarCatalogue = NewCatalogue();
            hud->avatarCatalogue->Entries->Add(entry);
            hud->avatarParent = Child("AvatarParent", hud->root)->get_transform();
        }
        // The profile lives on an in-memory store, so a test neither reads nor leaves anything on
        // disk.
        hud->profile = Hold(Tarvik::New<PlayerProfile>(Tarvik::New<MemoryProfileStore>()));
        hud->profile->set_AvatarId(4);
        host->SetActive(true);
        // The avatar id and the catalogue have to be in place before this call, because showing
        // the HUD is what copies the character. BindCharacter can only come after it.
        hud->Show();
        if (withCharacter)
            BindCharacter(hud);
        return hud;
    }
    // The character the HUD copied at its last show.
    void BindCharacter(BattleHud* hud)
    {
        // Call this again after anything that shows the HUD anew, such as a presenter's Start.
        // Otherwise Step would go on advancing, and Playing reading, the copy from the earlier
        // show.
        m_Character = hud->avatar;
        EXPECT_NE(nullptr, m_Character);
        if (m_Character != nullptr)
        {
            // The copy loses its reference to the code-made skeleton asset (it has no script asset behind
            // it, unlike the data's); the rig is handed to it again.
            m_Character->skeletonDataAsset = m_Rig;
            // Has to follow the asset's assignment, since the skeleton and its animation state are
            // built from it.
            m_Character->Initialize(false);
            EXPECT_TRUE(m_Character->get_IsValid());
        }
    }
    // Reads the trigger's stored value from the native animator without consuming it. A trigger
    // once set goes on reading true until ResetTrigger, so a test that expects a second one has to
    // reset the first.
    bool Trigger(BoosterChargeButton* charge, const char* name)
    {
        return animatorparametertest::BoolOf(*static_cast<::Animator*>(charge->animator->GetCachedPtr()), name);
    }
    void ResetTrigger(BoosterChargeButton* charge, const char* name)
    {
        charge->animator->ResetTrigger(Tarvik::String::New(name));
    }
    static int Vibrations()
    {
        // Counts only the vibration id among the system sounds played since the last clear; other
        // ids are ignored.
        int n = 0;
        for (uint32_t id : ios::PlayedSystemSounds())
            n += id == ios::kSystemSoundVibrate ? 1 : 0;
        return n;
    }
    // Scans the whole frame, not one object's area. Anything else on screen in the same colour is
    // counted too, so tests hide what they have finished with and give their sprites distinct
    // colours.
    static int CountColour(const std::vector<uint8_t>& pixels, const Pixel& colour)
    {
        int count = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                count += SameColour(colour, At(pixels, x, y)) ? 1 : 0;
        return count;
    }
    // The name of the animation on track 0, or "none" when the track is empty. It needs a
    // character bound by BindCharacter.
    std::string Playing()
    {
        auto* entry = m_Character->get_AnimationState()->GetCurrent(0);
        return entry == nullptr ? "none" : entry->get_Animation()->get_Name()->ToUtf8();
    }

    Zorva::Kits::SignalBus* m_Bus = nullptr;
    KeyedObjectMap* m_Registry = nullptr;
    // The HUD's present copy of the character, not owned here. It stays null unless a test asks
    // for a character, and Step uses that to skip playback.
    Zorva::Kits::Skeletons::SkeletonGraphic* m_Character = nullptr;
    Zorva::Kits::Skeletons::SkeletonDataAsset* m_Rig = nullptr;
    // The handles taken by Hold, freed together in TearDown.
    std::vector<Tarvik::GCHandle> m_Held;
    // Outlives the buttons, which TearDown destroys.
    animatorparametertest::ParameterControllers m_AnimatorControllers;
};

TEST_F(BattleControllerTest, TheRingFollowsTheChargeRatioAndOnlyAFullChargeVibrates)
{
    // One charge against a target of 10, with what the ring should show afterwards. The tween flag
    // is read right after SetProgress, and the vibration count also serves as the expected number
    // of "full" log lines.
    struct Case
    {
        const char* what;
        float current;
        float fill;  // after the tween's 0.3 s
        bool marker; // the marker's object
        bool tween;
        int vibrations;
    };
    // The ratios are 0, 0.005, 0.98, 1 and 1.2. A ratio of 0.005 is too small to move the ring, so
    // it keeps the 0.5 it was given beforehand. Both 0.98 and 1.2 end at 0.95; just the exact 1
    // fills the ring, hides the marker by way of a tween and vibrates.
    const Case cases[] = {
        {"empty: at once, marker hidden", 0.0f, 0.0f, false, false, 0},
        {"a twentieth of a tenth: nothing changes", 0.05f, 0.5f, true, false, 0},
        {"nearly full stops at 0.95", 9.8f, 0.95f, true, true, 0},
        {"full", 10.0f, 1.0f, false, true, 1},
        {"over the target is not full", 12.0f, 0.95f, true, true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ZorvaEngine::GameObject* canvas = CanvasObject();
        BoosterChargeRing* ring = NewRing(canvas);
        // Each case starts half full with the marker shown. An unchanged ring can then be told
        // from one that was emptied or filled, and hiding the marker is a visible change.
        ring->SetFill(0.5f);
        ring->marker->get_gameObject()->SetActive(true);
        ios::ClearPlayedSystemSounds();
        // The log runs on over all the cases, so the count before the call is subtracted
        // afterwards.
        const int fullLogs = m_Log->Count(BoosterChargeRing::kFullLog);
        ring->SetProgress(10, c.current);
        // The count covers all tweens, not just this ring's. It works because the previous case
        // ran for 0.4 s, longer than its 0.3 s tween.
        EXPECT_EQ(c.tween ? 1 : 0, TweenKit::ActiveCount());
        EXPECT_EQ(c.marker, ring->marker->get_gameObject()->get_activeSelf());
        Run(0.4);
        EXPECT_NEAR(c.fill, ring->fillImage->get_fillAmount(), 1e-5f);
        EXPECT_EQ(c.vibrations, Vibrations());
        EXPECT_EQ(c.vibrations, m_Log->Count(BoosterChargeRing::kFullLog) - fullLogs);
        // The marker turns with the fill; the glow is off once a tween has ended and whenever empty.
        const float z = ring->marker->get_localEulerAngles().z;
        // The marker turns clockwise by fill times 360 degrees, while the angle read back may be
        // wrapped. At 0.95 it turns by -342, which can read as 18; 18 + 342 is 360, and the
        // remainder is 0.
        EXPECT_NEAR(0.0f, std::remainder(z + c.fill * 360.0f, 360.0f), 1e-3f) << z;
        // True for the second case alone, where the charge is neither empty nor large enough to
        // start a tween.
        EXPECT_EQ(!c.tween && c.fill != 0.0f, ring->glow->get_enabled());

        // What the canvas draws is the fill: a disc's share of white pixels.
        const std::vector<uint8_t> pixels = DrawFrame();
        // The allowed error is 2 percent of the square, 200 pixels, for the edges of the sweep. At
        // 0.95, for example, the count must lie within 200 of 9500.
        EXPECT_NEAR(c.fill * 100 * 100, CountColour(pixels, kWhite), 100 * 100 * 0.02) << c.what;
        // A point of the lower left quarter, lit once the fill has swept past it.
        EXPECT_EQ(c.fill >= 0.5f, SameColour(kWhite, At(pixels, 160, 110)));
        // Hidden so that this ring's white pixels do not count towards the next case's frame.
        canvas->SetActive(false);
    }
}

TEST_F(BattleControllerTest, ThePresenterMakesTheButtonReadyAtTheTargetAndATapAsksForTheBooster)
{
    BattleHud* hud = NewHud();
    BoosterChargeButton* charge = hud->boosterCharge;
    auto* presenter = Hold(Tarvik::New<BoosterChargePresenter>());
    presenter->signalBus = m_Bus;
    // The bus has to be set before this, as Initialize makes the presenter listen to it. It also
    // resets the button, whatever state the button was built in.
    presenter->Initialize(hud);
    EXPECT_FALSE(charge->button->get_gameObject()->get_activeSelf()) << "reset: not ready";
    EXPECT_FALSE(charge->readyObjectA->get_activeSelf());

    std::vector<ItemSignal*> asked;
    auto* listener = Hold(Tarvik::Action<ItemSignal*>::FromLambda([&asked](ItemSignal* s) { asked.push_back(s); }));
    m_Bus->Subscribe<ItemSignal>(listener);

    // 9.8 of 10 is short of the target, so there is neither readiness nor sound, even though the
    // ring already shows 0.95.
    m_Bus->Fire(Tarvik::New<ChargeProgressSignal>(10, 9.8f));
    EXPECT_FALSE(charge->ready);
    EXPECT_TRUE(Sounds().empty());
    m_Bus->Fire(Tarvik::New<ChargeProgressSignal>(10, 10.0f));
    EXPECT_TRUE(charge->ready);
    EXPECT_EQ(std::vector<std::string>{BoosterChargePresenter::kReadySound}, Sounds());
    EXPECT_TRUE(charge->button->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(charge->readyObjectB->get_activeSelf());
    Run(0.4);
    EXPECT_EQ(1, Vibrations());
    // Cleared so that the next count covers just the signal past the target.
    ios::ClearPlayedSystemSounds();
    // Past the target: ready all the same, and no vibration.
    m_Bus->Fire(Tarvik::New<ChargeProgressSignal>(10, 12.0f));
    Run(0.4);
    EXPECT_TRUE(charge->ready);
    EXPECT_EQ(0, Vibrations());
    // Readiness and the ring follow different rules. 12 of 10 reaches the target, so the button
    // stays ready, while the ring treats a ratio of 1.2 as not full and stops at 0.95.
    EXPECT_NEAR(0.95f, charge->ring->fillImage->get_fillAmount(), 1e-5f);

    // A tap on the ready button reaches the bus as a selected item of the reward kind.
    charge->button->get_onClick()->Invoke();
    // An assertion that ends the test, because the next lines index into the list.
    ASSERT_EQ(1u, asked.size());
    EXPECT_EQ(ItemSignal::kSelected, asked[0]->Kind);
    EXPECT_EQ(BoosterChargePresenter::kRewardKind, asked[0]->Item->get_Kind());
    EXPECT_EQ(1, asked[0]->Item->get_Level());
    EXPECT_EQ(1, asked[0]->Item->get_Count());

    // The reveal waits its delay, then switches the decorations on.
    m_Bus->Fire(Tarvik::New<BoosterRevealSignal>(1.0f));
    Run(0.5);
    EXPECT_FALSE(Trigger(charge, BoosterChargeButton::kRevealTrigger));
    EXPECT_FALSE(charge->revealObjectA->get_activeSelf());
    // 0.5 s and 0.7 s make 1.2 s, just past the signal's delay of 1 s. The first check at 0.5 s
    // shows that the delay is kept.
    Run(0.7);
    EXPECT_TRUE(Trigger(charge, BoosterChargeButton::kRevealTrigger));
    EXPECT_TRUE(charge->revealObjectA->get_activeSelf());
    EXPECT_TRUE(charge->revealObjectB->get_activeSelf());

    // Disposed, neither the board's signals nor the taps reach anything.
    presenter->Dispose();
    Sounds().clear();
    // A charge of 0 would take the readiness away if the presenter still listened, so a button
    // that stays ready proves the subscription has ended.
    m_Bus->Fire(Tarvik::New<ChargeProgressSignal>(10, 0.0f));
    EXPECT_TRUE(charge->ready);
    charge->button->get_onClick()->Invoke();
    // Still the one request from the earlier tap: the button itself can be clicked, but nobody
    // passes the tap on to the bus.
    EXPECT_EQ(1u, asked.size());
    m_Bus->Unsubscribe<ItemSignal>(listener);
}

TEST_F(BattleControllerTest, ReadyTwiceTriggersAndPulsesOnceAndUnreadyStopsThePulse)
{
    BoosterChargeButton* charge = NewChargeButton(CanvasObject());
    charge->SetReady(true);
    EXPECT_TRUE(Trigger(charge, BoosterChargeButton::kReadyTrigger));
    // Cleared by hand so that the check after the second SetReady shows a new trigger and not this
    // one.
    ResetTrigger(charge, BoosterChargeButton::kReadyTrigger);
    Run(2.5);
    charge->SetReady(true);
    EXPECT_FALSE(Trigger(charge, BoosterChargeButton::kReadyTrigger)) << "no second ready trigger";
    EXPECT_TRUE(charge->button->get_gameObject()->get_activeSelf());
    // Now 5.1 s after the first SetReady and 2.6 s after the second. A routine restarted by the
    // second call would not pulse before 7.5 s, so a pulse here shows that the first routine went
    // on undisturbed.
    Run(2.6);
    EXPECT_TRUE(Trigger(charge, BoosterChargeButton::kPulseTrigger)) << "the pulse five seconds after ready";
    ResetTrigger(charge, BoosterChargeButton::kPulseTrigger);
    // At 7.6 s. An extra routine started by the second call at 2.5 s would have pulsed at 7.5 s;
    // the one expected routine pulses next at 10 s, which the following run to 10.1 s covers.
    Run(2.5);
    EXPECT_FALSE(Trigger(charge, BoosterChargeButton::kPulseTrigger)) << "no routine started by the second call";
    Run(2.5);
    EXPECT_TRUE(Trigger(charge, BoosterChargeButton::kPulseTrigger));
    ResetTrigger(charge, BoosterChargeButton::kPulseTrigger);

    charge->SetReady(false);
    EXPECT_FALSE(charge->button->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(charge->readyObjectA->get_activeSelf());
    // Ten seconds would hold two pulses if the routine were still running. Coarser steps are
    // enough, since only the absence of a pulse matters.
    Run(10.0, 0.5);
    EXPECT_FALSE(Trigger(charge, BoosterChargeButton::kPulseTrigger));
}

TEST_F(BattleControllerTest, ReactionCodesMapToTheCharactersAnimations)
{
    // Pairs of reaction code and animation index. Several codes share one animation: 16, -1 and 15
    // all give 3, while 0 and 4 both give 0. Codes are therefore not indexes, and the code, not
    // the index, decides which queued reaction wins in the next test.
    const std::pair<int32_t, int32_t> table[] = {{16, 3}, {-1, 3}, {13, 2}, {0, 0},  {1, 4},
                                                 {4, 0},  {9, 5},  {14, 8}, {15, 3}, {10, 7}};
    for (const auto& [code, index] : table)
        EXPECT_EQ(index, CharacterReactionController::AnimationIndexFor(code)) << code;
}

TEST_F(BattleControllerTest, ReactionsOfOneFramePlayTheSmallestCodeOnceAndTheIdleComesAfterFiveSeconds)
{
    BattleHud* hud = NewHud(true);
    auto* controller = Hold(Tarvik::New<CharacterReactionController>(m_Bus));
    controller->Attach(hud);
    Step(0.1);
    EXPECT_EQ("rest", Playing()) << "attached at rest";
    // Kept as a pointer so that the check after code 15 can tell the same routine from a restarted
    // one.
    ZorvaEngine::Coroutine* idle = controller->idleRoutine;
    EXPECT_NE(nullptr, idle);

    // 15 keeps the idle routine; another code stops it.
    controller->QueueReaction(15);
    EXPECT_EQ(idle, controller->idleRoutine);
    Step(0.1);
    controller->QueueReaction(9);
    controller->QueueReaction(4);
    EXPECT_EQ(nullptr, controller->idleRoutine);
    // They wait for the rest loop's end, then the smaller wins and the list empties.
    EXPECT_GT(RunUntil([&] { return Playing() != "rest"; }, 1.5), 0.0);
    EXPECT_EQ("happy", Playing()) << "code 4 beats code 9";
    // The list is emptied as a whole: the losing code 9 is dropped, not played later. It has to be
    // queued again below to be heard.
    EXPECT_EQ(0, controller->pending->Count());
    EXPECT_TRUE(controller->isPlaying);

    // A code queued while the animation plays comes after it.
    Step(0.2);
    controller->QueueReaction(9);
    Step(0.1);
    // A new code does not cut into a running reaction; it waits in the list until the animation
    // completes.
    EXPECT_EQ("happy", Playing());
    EXPECT_GT(RunUntil([&] { return Playing() != "happy"; }, 1.5), 0.0);
    EXPECT_EQ("laugh", Playing()) << "9 after the first ended";

    // Its completion brings the rest; the idle routine restarted when the first animation ended, so the idle
    // reaction comes five seconds after that (at the rest loop's next end).
    const double toRest = RunUntil([&] { return Playing() == "rest"; }, 1.5);
    EXPECT_GT(toRest, 0.0);
    // The wait is counted from the start of "laugh", which is when "happy" ended and the idle
    // routine restarted. Five seconds, plus up to one second for the rest loop to end, plus the
    // 0.1 s steps give the range of 4.9 to 6.2. A wait that runs out adds -1 and falls below it.
    const double quiet = toRest + RunUntil([&] { return Playing() == "idle"; }, 8.0);
    EXPECT_GE(quiet, 4.9);
    EXPECT_LE(quiet, 6.2);

    // Signals and the HUD's second action reach it while attached, and not after.
    controller->pending->Clear();
    // Left at its default state of 0 for the first firing. The same object is then changed and
    // fired again.
    auto* state = Tarvik::New<BoardStateSignal>();
    m_Bus->Fire(state);
    EXPECT_EQ(0, controller->pending->Count()) << "board state 0 says nothing";
    state->State = 3;
    m_Bus->Fire(state);
    hud->RaiseSecondAction();
    // No step runs between firing and checking, so the list still holds both codes in order of
    // arrival: 3 from the board state and 14 from the HUD's second action.
    ASSERT_EQ(2, controller->pending->Count());
    EXPECT_EQ(3, (*controller->pending)[0]);
    EXPECT_EQ(14, (*controller->pending)[1]);
    controller->Detach();
    // Emptied after detaching, so a count of 0 further down means that nothing new arrived.
    controller->pending->Clear();
    m_Bus->Fire(state);
    hud->RaiseSecondAction();
    EXPECT_EQ(0, controller->pending->Count());
}

// Each level's presenter attaches a controller to the HUD it shows; a retry's presenter shows the same HUD, and
// the disposed one's routines and completions no longer animate its character.
TEST_F(BattleControllerTest, EachLevelsPresenterAloneAnimatesTheHudsCharacterUntilItIsDisposed)
{
    BattleHud* hud = NewHud(true);
    // The presenter is started with a level that has a turn limit of 12.
    auto* level = Tarvik::New<LevelData>();
    level->Turns = Tarvik::New<TurnLimit>();
    level->Turns->Turns = 12;
    auto* state = Tarvik::New<BoardStateSignal>();
    state->State = 3;
    // The presenter is given the registry and the bus but no HUD; it finds the HUD through the
    // registry the two share.
    auto* first = Hold(Tarvik::New<BoardScreenPresenter>(m_Registry, m_Bus, Tarvik::New<OptionalFeature>()));
    first->Start(level);
    // Starting the level showed the HUD again, so the character bound by NewHud is no longer the
    // one on display.
    BindCharacter(hud);
    Step(0.1);
    EXPECT_EQ("rest", Playing()) << "a level starts at rest";
    m_Bus->Fire(state);
    EXPECT_GT(RunUntil([&] { return Playing() == "happy"; }, 1.5), 0.0) << "the board's state 3";
    EXPECT_GT(RunUntil([&] { return Playing() == "rest"; }, 1.5), 0.0);

    // Disposed at rest: no idle reaction five seconds on, and no signal reaches the character.
    first->Dispose();
    EXPECT_EQ(nullptr, first->reactions);
    m_Bus->Fire(state);
    // A result below 0 means the character stayed at rest for the full 7 s. That is longer than
    // the 6.2 s within which a surviving idle routine would have shown itself, and Step goes on
    // advancing the character, so a change would be seen.
    EXPECT_LT(RunUntil([&] { return Playing() != "rest"; }, 7.0), 0.0) << Playing();

    // The retry's presenter: its own controller plays, the idle reaction comes after five quiet seconds.
    auto* second = Hold(Tarvik::New<BoardScreenPresenter>(m_Registry, m_Bus, Tarvik::New<OptionalFeature>()));
    second->Start(level);
    BindCharacter(hud);
    ASSERT_NE(nullptr, second->reactions);
    // The second presenter has a controller of its own but works on the very same HUD object.
    EXPECT_EQ(hud, second->reactions->hud);
    Step(0.1);
    EXPECT_EQ("rest", Playing());
    // The same range as in the reaction test, here counted from the start of the level. An idle
    // routine left over from the first presenter would have brought the reaction earlier.
    const double quiet = RunUntil([&] { return Playing() == "idle"; }, 8.0);
    EXPECT_GE(quiet, 4.9);
    EXPECT_LE(quiet, 6.2);
    second->Dispose();
}

// The pause window and its controller, with a message box for the restart's confirmation.
// ---- a unit's experience bar and its character ----

using battletest::MoodRig;

// Adds a unit's progress bar and its character to the battle fixture. The character is not bound
// to m_Character, so Step does not play it by hand; the tests put an animation on its track with
// Play and read with Mood which one the view switched to.
class ProgressBarTest : public BattleControllerTest
{
protected:
    // A 200 x 20 bar filled from the left, its tip, label and complete object, and the character far above it.
    Menu::ProgressBarView* NewBar()
    {
        ZorvaEngine::GameObject* go = UIObject("Bar", CanvasObject(), Vector2(200, 20), Vector2(0, -100));
        go->SetActive(false);
        auto* bar = Hold(go->AddComponent<Menu::ProgressBarView>());
        // Yellow for a bar in progress and magenta for a full one. The two colours let Partial and
        // Full tell from the drawn frame which sprite is in use.
        bar->partialSprite =
            NewSprite(TextureOf(4, 4, [](int, int) { return ColorRGBA32(255, 220, 0, 255); }));
        bar->fullSprite = NewSprite(TextureOf(4, 4, [](int, int) { return ColorRGBA32(255, 0, 255, 255); }));
        bar->fillImage = NewImage("Fill", go, Vector2(200, 20));
        bar->fillImage->set_sprite(bar->partialSprite);
        bar->fillImage->set_type(ZorvaEngine::UI::Image::Type::Filled);
        bar->fillImage->set_fillMethod(ZorvaEngine::UI::Image::FillMethod::Horizontal);
        bar->fillImage->set_fillOrigin(0);
        bar->tip = Tarvik::Cast<ZorvaEngine::RectTransform>(UIObject("Tip", go, Vector2(2, 2))->get_transform());
        bar->label = UIObject("Label", go)->AddComponent<Zorva::Text::RGX_TextBase>();
        bar->completeObject = UIObject("Complete", go)->get_transform();

        auto* material = Keep(Tarvik::New<ZorvaEngine::Material>(ZorvaEngine::UI::Graphic::s_DefaultUI));
        m_Objects.push_back(static_cast<::Object*>(material->GetCachedPtr()));
        std::vector<::Object*> made;
        auto* asset = Keep(skeletontest::RigAsset(made, material, MoodRig()));
        for (::Object* object : made)
            m_Objects.push_back(object);
        ZorvaEngine::GameObject* figure = UIObject("Character", CanvasObject(), Vector2(60, 60), Vector2(0, 100));
        AddComponent<UI::CanvasRenderer>(*Native(figure));
        bar->character = figure->AddComponent<CharacterSkinView>();
        bar->character->graphic = figure->AddComponent<Zorva::Kits::Skeletons::SkeletonGraphic>();
        bar->character->graphic->skeletonDataAsset = asset;
        bar->character->extraObject = UIObject("Badge", CanvasObject());
        // Needs the skeleton asset set two lines above, and has to come before the tests, which
        // use the animation state right away.
        bar->character->InitializeSkeleton();
        EXPECT_TRUE(bar->character->graphic->get_IsValid());
        go->SetActive(true);
        Step(0.1); // Start measures the bar
        return bar;
    }
    static std::string Mood(CharacterSkinView* view)
    {
        auto* entry = view->graphic->get_AnimationState()->GetCurrent(0);
        return entry != nullptr ? entry->get_Animation()->get_Name()->ToUtf8() : "";
    }
    // Looped, so the mood stays on the track until the view replaces it.
    static void Play(CharacterSkinView* view, const char* name)
    {
        view->graphic->get_AnimationState()->SetAnimation(0, Tarvik::String::New(name), true);
    }
    // Draws a new frame on each call, so the count reflects the bar as it is now. The colour must
    // match partialSprite in NewBar, as the one in Full must match fullSprite.
    int Partial() { return CountColour(DrawFrame(), PixelOf(255, 220, 0)); }
    int Full() { return CountColour(DrawFrame(), PixelOf(255, 0, 255)); }
};

TEST_F(ProgressBarTest, TheFillMovesFromTheOldToTheNewAmountWithItsTipAndTurnsCompleteAtTheEnd)
{
    Menu::ProgressBarView* bar = NewBar();
    EXPECT_FLOAT_EQ(200.0f, bar->barWidth) << "measured at start";
    Play(bar->character, CharacterSkinView::kNormalMood);

    bar->Setup({5, 2, 10, true, false, true});
    // The bar starts at the old amount, (5 - 2) / 10 = 0.3, and a progress of 1 brings it to the
    // new one, 5 / 10 = 0.5.
    EXPECT_FLOAT_EQ(0.3f, bar->fillImage->get_fillAmount());
    // 0.3 of 200 x 20 is 1200 pixels. The tolerance of 30 is one and a half columns of the
    // 20-pixel-high bar, for the edge of the fill.
    EXPECT_NEAR(0.3 * 200 * 20, Partial(), 20 * 1.5) << "the filled part of the bar on screen";
    EXPECT_TRUE(bar->character->extraObject->get_activeSelf());
    bar->SetProgress(1);
    EXPECT_FLOAT_EQ(0.5f, bar->fillImage->get_fillAmount());
    EXPECT_NEAR(0.5 * 200 * 20, Partial(), 20 * 1.5);
    EXPECT_FLOAT_EQ(100.0f, bar->tip->get_anchoredPosition().x) << "the tip at half the width";
    EXPECT_TRUE(bar->label->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(bar->completeObject->get_gameObject()->get_activeSelf());

    // A range of 0 to 1: the step value is the fill.
    bar->Setup({100, 100, 100, false, false, true});
    // The tip is hidden close to both ends of the bar. The pairs 0.02 and 0.03, and 0.97 and 0.98,
    // enclose the two limits from either side.
    struct Case
    {
        float fill;
        bool tip;
    };
    for (const Case& c : {Case{0.02f, false}, Case{0.03f, true}, Case{0.97f, true}, Case{0.98f, false}})
    {
        bar->SetProgress(c.fill);
        EXPECT_EQ(c.tip, bar->tip->get_gameObject()->get_activeSelf()) << c.fill;
    }
    EXPECT_EQ(CharacterSkinView::kNormalMood, Mood(bar->character));
    // Reaching 1 changes everything at once: the label gives way to the complete object, the full
    // sprite replaces the partial one and the character turns happy. ResetMood afterwards undoes
    // the mood only.
    bar->SetProgress(1);
    EXPECT_FALSE(bar->label->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(bar->completeObject->get_gameObject()->get_activeSelf());
    EXPECT_EQ(0, Partial());
    EXPECT_NEAR(200 * 20, Full(), 20 * 1.5) << "the full sprite over the whole bar";
    EXPECT_EQ(CharacterSkinView::kHappyMood, Mood(bar->character));
    bar->ResetMood();
    EXPECT_EQ(CharacterSkinView::kNormalMood, Mood(bar->character));

    // A maxed unit: full at once, the label stays, the bar no longer moves, the character keeps its mood.
    bar->Setup({3, 1, 10, false, true, true});
    EXPECT_FLOAT_EQ(1.0f, bar->fillImage->get_fillAmount());
    EXPECT_TRUE(bar->label->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(bar->completeObject->get_gameObject()->get_activeSelf());
    // For a maxed unit the step value is ignored, so even 0 leaves the bar full.
    bar->SetProgress(0);
    EXPECT_FLOAT_EQ(1.0f, bar->fillImage->get_fillAmount());
    EXPECT_NEAR(200 * 20, Full(), 20 * 1.5);
    EXPECT_EQ(CharacterSkinView::kNormalMood, Mood(bar->character));
    EXPECT_FALSE(bar->character->extraObject->get_activeSelf());

    bar->Setup({0, 0, 10, false, false, false});
    EXPECT_FALSE(bar->get_gameObject()->get_activeSelf()) << "a locked unit's bar is hidden";
    // The fields are counted in two separate frames. With the bar's object inactive, neither of
    // its sprites is drawn.
    EXPECT_EQ(0, Partial() + Full());
}

TEST_F(ProgressBarTest, MoodsSwitchOnlyEachOtherAndTheSkinIsNamedByItsValue)
{
    // The bar is built only for the character that comes with it.
    CharacterSkinView* view = NewBar()->character;
    Play(view, CharacterSkinView::kNormalMood);
    view->SetHappy(true);
    view->SetHappy(true);
    EXPECT_EQ(CharacterSkinView::kHappyMood, Mood(view)) << "the second call leaves the happy mood running";
    view->SetHappy(false);
    EXPECT_EQ(CharacterSkinView::kNormalMood, Mood(view));
    view->SetHappy(false);
    EXPECT_EQ(CharacterSkinView::kNormalMood, Mood(view));
    // An animation that is neither of the two moods. SetHappy replaces a mood only by the other
    // mood, so that it does not cut off something else being played.
    Play(view, "wave");
    view->SetHappy(true);
    EXPECT_EQ("wave", Mood(view)) << "another animation plays on";

    view->SetSkin(7);
    EXPECT_EQ(7, view->get_Skin());
    EXPECT_EQ("7", view->graphic->get_Skeleton()->get_Skin()->get_Name()->ToUtf8());
    EXPECT_THROW(view->SetSkin(8), Tarvik::ThrownException) << "the kit reports a skin it lacks";
    // The number is stored although the kit threw, while the skeleton keeps the skin it last had.
    // After a failed SetSkin, get_Skin therefore says 8 and the character still wears "7".
    EXPECT_EQ(8, view->get_Skin());
    EXPECT_EQ("7", view->graphic->get_Skeleton()->get_Skin()->get_Name()->ToUtf8());
    // The two flags are independent: the first is for the character's own object, the second for
    // its extra object.
    view->SetVisible(false, true);
    EXPECT_FALSE(view->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(view->extraObject->get_activeSelf());
}

// Adds the pause window, a message box and an energy meter. The board's delay, the current
// localization table and the mute switches are static, so they are reset or restored around each
// test.
class PauseTest : public BattleControllerTest
{
protected:
    void SetUp() override
    {
        BattleControllerTest::SetUp();
        BoardDelay::Reset();
        // Just the two keys the captions need. The {0} takes the level's id, which gives "Level
        // 1003" for level 1003.
        Zorva::Kits::LocalizationTable::set_Current(
            Zorva::Kits::LocalizationTable::FromText("pause.level=Level {0}\npause.restart.confirm=Restart\n"));
        // Remembered because the tests flip these switches, which would otherwise carry over into
        // whatever runs next.
        m_WasSoundMuted = GameAudioManager::get_IsSoundMuted();
        m_WasMusicMuted = GameAudioManager::get_IsMusicMuted();
    }
    void TearDown() override
    {
        GameAudioManager::set_IsSoundMuted(m_WasSoundMuted);
        GameAudioManager::set_IsMusicMuted(m_WasMusicMuted);
        Zorva::Kits::LocalizationTable::set_Current(nullptr);
        BoardDelay::Reset();
        BattleControllerTest::TearDown();
    }
    ZorvaEngine::UI::Button* NewButton(const char* name, ZorvaEngine::GameObject* parent)
    {
        return Child(name, parent)->AddComponent<ZorvaEngine::UI::Button>();
    }
    PauseWindow* NewPauseWindow()
    {
        ZorvaEngine::GameObject* host = UIObject("Pause", CanvasObject(), Vector2(400, 300));
        host->SetActive(false);
        auto* window = Hold(host->AddComponent<PauseWindow>());
        window->registry = m_Registry;
        window->root = UIObject("Root", host, Vector2(400, 300));
        window->background = NewButton("Background", host);
        window->soundToggle = Child("Sound", window->root)->AddComponent<ZorvaEngine::UI::Toggle>();
        window->musicToggle = Child("Music", window->root)->AddComponent<ZorvaEngine::UI::Toggle>();
        window->levelCaption = Child("Caption", window->root)->AddComponent<Zorva::Text::RGX_TextBase>();
        window->actionButton1 = NewButton("Close request", window->root);
        window->actionButton2 = NewButton("Exit", window->root);
        window->closeButton = NewButton("Close", window->root);
        window->actionButton4 = NewButton("Fourth", window->root);
        window->restartButton = NewButton("Restart", window->root);
        // One meter is shared by the window and its price label, so a single set_Energy in a test
        // changes what both of them see.
        m_Energy = Hold(Tarvik::New<EnergyMeter>());
        window->energy = m_Energy;
        window->signals = m_Bus;
        ZorvaEngine::GameObject* label = Child("Cost", window->root);
        label->SetActive(false);
        window->energyCostLabel = label->AddComponent<EnergyPriceLabel>();
        window->energyCostLabel->text = label->AddComponent<Zorva::Text::RGX_TextBase>();
        window->energyCostLabel->energy = m_Energy;
        window->energyCostLabel->affordableStyle = Child("Affordable", label);
        window->energyCostLabel->unaffordableStyle = Child("Unaffordable", label);
        host->SetActive(true);
        return window;
    }
    MessageBoxWindow* NewMessageBox()
    {
        ZorvaEngine::GameObject* host = UIObject("MessageBox", CanvasObject(), Vector2(400, 300));
        host->SetActive(false);
        auto* box = Hold(host->AddComponent<MessageBoxWindow>());
        box->registry = m_Registry;
        box->root = UIObject("Root", host, Vector2(400, 300));
        box->confirmButton = NewButton("Confirm", box->root);
        box->cancelButton = NewButton("Cancel", box->root);
        // The cancel button doubles as the close button, so both ways out are one and the same
        // click.
        box->closeButton = box->cancelButton;
        box->messageText = Child("Message", box->root)->AddComponent<ZorvaEngine::UI::Text>();
        box->confirmLabelText = Child("Label1", box->root)->AddComponent<ZorvaEngine::UI::Text>();
        box->secondLabelText = Child("Label2", box->root)->AddComponent<ZorvaEngine::UI::Text>();
        host->SetActive(true);
        return box;
    }
    // The two values the pause controller takes from a level in these tests: its id, for the
    // caption and the restart button, and the energy a restart costs.
    static LevelEconomy* Level(int32_t id, int32_t cost)
    {
        auto* level = Tarvik::New<LevelEconomy>();
        level->LevelId = id;
        level->EnergyCost = cost;
        return level;
    }

    // Null until NewPauseWindow makes it, so a test has to build the window before setting the
    // energy.
    EnergyMeter* m_Energy = nullptr;
    bool m_WasSoundMuted = false;
    bool m_WasMusicMuted = false;
};

TEST_F(PauseTest, TheHudsFirstActionPausesTheBoardWithTheCurrentSwitchesAndEveryWayOutResumesIt)
{
    // Made before the HUD and the window, with nothing but the registry. Both windows reach it as
    // they are built with that same registry, which the check on pauseWindow below confirms.
    auto* controller = Hold(Tarvik::New<PauseController>(m_Registry));
    int closed = 0;
    controller->Closed = Hold(Tarvik::Action<>::FromLambda([&closed] { ++closed; }));
    BattleHud* hud = NewHud();
    PauseWindow* pause = NewPauseWindow();
    ASSERT_EQ(pause, controller->pauseWindow);

    // The two switches are given opposite values, so a mix-up of sound and music would show. A
    // toggle is on when its group is not muted.
    GameAudioManager::set_IsSoundMuted(true);
    GameAudioManager::set_IsMusicMuted(false);
    hud->RaiseFirstAction();
    EXPECT_TRUE(pause->get_IsShown());
    EXPECT_FALSE(pause->soundToggle->get_isOn()) << "sounds muted: the sound switch off";
    EXPECT_TRUE(pause->musicToggle->get_isOn());
    EXPECT_FALSE(BoardDelay::IsRunning()) << "the board waits while the menu is up";
    EXPECT_FALSE(pause->actionButton4->get_gameObject()->get_activeSelf());
    // The switches mute and unmute their audio group.
    pause->soundToggle->set_isOn(true);
    EXPECT_FALSE(GameAudioManager::get_IsSoundMuted());
    pause->musicToggle->set_isOn(false);
    EXPECT_TRUE(GameAudioManager::get_IsMusicMuted());

    // The close request goes through the controller, which hides the window and says so once.
    pause->actionButton1->get_onClick()->Invoke();
    EXPECT_FALSE(pause->get_IsShown());
    EXPECT_EQ(1, closed);
    EXPECT_TRUE(BoardDelay::IsRunning());

    // The background closes it too, and the listeners leave with the hide.
    hud->RaiseFirstAction();
    EXPECT_TRUE(pause->soundToggle->get_isOn());
    EXPECT_FALSE(pause->musicToggle->get_isOn()) << "the switches as the audio now stands";
    // The field has a wider type than Button, so it is cast back to reach the click event.
    Tarvik::As<ZorvaEngine::UI::Button>(pause->background)->get_onClick()->Invoke();
    EXPECT_FALSE(pause->get_IsShown());
    EXPECT_TRUE(BoardDelay::IsRunning());
    // With the window hidden, neither the close request nor the sound switch does anything. The
    // count of 1 also shows that closing by the background did not raise Closed.
    pause->actionButton1->get_onClick()->Invoke();
    pause->soundToggle->set_isOn(false);
    EXPECT_EQ(1, closed);
    EXPECT_FALSE(GameAudioManager::get_IsSoundMuted());
}

TEST_F(PauseTest, ALevelWithoutANumberHidesRestartAndCaptionAndARestartAsksWhenTheEnergyIsJustEnough)
{
    auto* controller = Hold(Tarvik::New<PauseController>(m_Registry));
    PauseWindow* pause = NewPauseWindow();
    // The return value is not needed: the box joins the registry, and the controller and the
    // checks below reach it from there.
    NewMessageBox();
    struct Case
    {
        int32_t levelId;
        bool numbered;
    };
    // 1000 counts as a level without a number and 1003 as one with a number. Restart and caption
    // are hidden for the first, although the caption's text and the energy cost are filled in for
    // both.
    for (const Case& c : {Case{1000, false}, Case{1003, true}})
    {
        controller->SetLevelInfo(Level(c.levelId, 5), nullptr);
        EXPECT_EQ(c.numbered, pause->restartButton->get_gameObject()->get_activeSelf()) << c.levelId;
        EXPECT_EQ(c.numbered, pause->levelCaption->get_gameObject()->get_activeSelf()) << c.levelId;
        EXPECT_EQ("Level " + std::to_string(c.levelId), pause->levelCaption->get_text()->ToUtf8());
        EXPECT_EQ(5, pause->energyCost);
    }

    struct Energy
    {
        int32_t current;
        bool asks;
    };
    // The cost is 5, from the last SetLevelInfo. With 4 the restart does not ask; with exactly 5
    // it does, so the comparison includes equality.
    for (const Energy& e : {Energy{4, false}, Energy{5, true}, Energy{6, true}})
    {
        m_Energy->set_Energy(e.current);
        controller->ShowPause();
        pause->restartButton->get_onClick()->Invoke();
        EXPECT_EQ(e.asks, m_Registry->IsShown(WindowIds::kMessageBoxWindow)) << e.current;
        EXPECT_TRUE(pause->get_IsShown()) << "the pause stays under the question";
        // Exit closes the question with the window.
        int exits = 0;
        auto* onExit = Tarvik::Action<>::FromLambda([&exits] { ++exits; });
        pause->add_ExitRequested(onExit);
        pause->actionButton2->get_onClick()->Invoke();
        // Removed in each turn, so that the next turn's click counts only through its own
        // listener.
        pause->remove_ExitRequested(onExit);
        EXPECT_EQ(1, exits);
        EXPECT_FALSE(pause->get_IsShown());
        EXPECT_FALSE(m_Registry->IsShown(WindowIds::kMessageBoxWindow));
        EXPECT_TRUE(BoardDelay::IsRunning());
    }
}

TEST_F(PauseTest, AConfirmedRestartStoresTheSixSlotValuesAndSavesBeforeTheLevelStartSignal)
{
    // Get creates the project context when there is none. Remembering whether one existed lets the
    // end of the test destroy only a context that it made itself.
    const bool hadContext = Zorva::Kits::ProjectContext::HasInstance();
    Zorva::Kits::DiContainer* container = Zorva::Kits::ProjectContext::Get()->get_Container();
    // A context that existed before may already have these bindings, so each is added only when
    // missing.
    if (!container->HasBinding(Tarvik::TypeOf<ProfileStore>()))
        container->Bind<ProfileStore>()->To<MemoryProfileStore>()->AsSingle();
    if (!container->HasBinding(Tarvik::TypeOf<PlayerProfile>()))
        container->Bind<PlayerProfile>()->AsSingle();
    PlayerProfile* profile = container->Resolve<PlayerProfile>();
    // The test counts writes, which only the in-memory store offers here. If another kind of store
    // is bound the cast gives null, and the assertion stops the test.
    auto* store = Tarvik::As<MemoryProfileStore>(profile->Store);
    ASSERT_NE(nullptr, store);
    // Emptied so that the six values seen later can only come from the restart.
    profile->get_SlotValues()->Clear();

    auto* controller = Hold(Tarvik::New<PauseController>(m_Registry));
    PauseWindow* pause = NewPauseWindow();
    MessageBoxWindow* box = NewMessageBox();
    controller->SetLevelInfo(Level(1003, 5), nullptr);
    m_Energy->set_Energy(5);
    std::string seen;
    int32_t writesAtSignal = -1;
    // The count before the restart. The listener takes it again at the moment of the signal, so a
    // higher number there proves that the save came first and did not merely happen at some point.
    const int32_t writesBefore = store->Writes;
    m_Bus->Subscribe<LevelStartSignal>(Hold(Tarvik::Action<LevelStartSignal*>::FromLambda(
        [&](LevelStartSignal* signal)
        {
            writesAtSignal = store->Writes;
            for (int32_t slot = 1; slot <= 6; ++slot)
                seen += std::to_string((*profile->get_SlotValues())[slot]) + " ";
            EXPECT_EQ(3, signal->Mode);
            EXPECT_EQ(1003, signal->LevelId);
            EXPECT_EQ(profile->get_Data(), signal->TableHolder);
        })));
    controller->ShowPause();
    pause->restartButton->get_onClick()->Invoke();
    box->confirmButton->get_onClick()->Invoke();
    // Each of the slots 1 to 6 holds 15 by the time the signal is heard. The listener adds a space
    // after every number, hence the one at the end.
    EXPECT_EQ("15 15 15 15 15 15 ", seen);
    EXPECT_GT(writesAtSignal, writesBefore) << "saved before the signal";
    EXPECT_FALSE(pause->get_IsShown());
    EXPECT_TRUE(BoardDelay::IsRunning());
    // The values are in what was saved.
    PlayerProfile* reread = Tarvik::New<PlayerProfile>(store);
    // A second profile is read from the same store, so these are the saved values and not the ones
    // in the first profile's memory.
    EXPECT_EQ(6, reread->get_SlotValues()->Count());
    // A context made here goes as the game's does: with its object.
    if (!hadContext)
        ZorvaEngine::Object::DestroyImmediate(Zorva::Kits::ProjectContext::Get()->get_GameObject());
}

// A loadout list of three slots.
class ItemSlotTest : public BattleControllerTest
{
protected:
    ItemSlotList* NewList()
    {
        ZorvaEngine::GameObject* go = UIObject("Loadout", CanvasObject(), Vector2(300, 100));
        auto* list = go->AddComponent<ItemSlotList>();
        for (int i = 0; i < 3; ++i)
        {
            ZorvaEngine::GameObject* slotObject = Child(("Slot" + std::to_string(i)).c_str(), go);
            // Each slot is wired while inactive and then switched on. Slots join the list in the
            // order they are made, which is the order "first free" refers to.
            slotObject->SetActive(false);
            auto* slot = slotObject->AddComponent<ItemSlotView>();
            slot->emptyObject = Child("Empty", slotObject);
            slot->filledObject = Child("Filled", slotObject);
            slot->button = slotObject->AddComponent<ZorvaEngine::UI::Button>();
            slot->icon = NewImage("Icon", slotObject, Vector2(10, 10));
            slot->countText = Child("Count", slotObject)->AddComponent<Zorva::Text::RGX_TextBase>();
            slotObject->SetActive(true);
            list->slots->Add(slot);
        }
        return list;
    }
    // "kind.level" of each slot's item, "-" for an empty slot.
    static std::vector<std::string> Slots(ItemSlotList* list)
    {
        // Also checks for every slot that exactly one of its two objects is showing: the empty one
        // without an item, the filled one with it.
        std::vector<std::string> out;
        for (ItemSlotView* slot : *list->slots)
        {
            GameItem* item = slot->get_Item();
            out.push_back(item == nullptr ? "-"
                                          : std::to_string(item->get_Kind()) + "." + std::to_string(item->get_Level()));
            EXPECT_EQ(item == nullptr, slot->emptyObject->get_activeSelf());
            EXPECT_EQ(item != nullptr, slot->filledObject->get_activeSelf());
        }
        return out;
    }
    // Builds items from pairs of kind and level. The count is always kind + 10, so a test can tell
    // from the number which item a slot shows.
    static Tarvik::List<GameItem*>* Items(std::initializer_list<std::pair<int32_t, int32_t>> items)
    {
        auto* list = Tarvik::New<Tarvik::List<GameItem*>>();
        for (auto [kind, level] : items)
            list->Add(Tarvik::New<GameItem>(kind, level, kind + 10));
        return list;
    }
};

TEST_F(ItemSlotTest, PlacingAnItemMovesItToTheFirstFreeSlotOrOverTheFirstWhenAllAreTaken)
{
    ItemSlotList* list = NewList();
    // A list before and after placing one item. Kind and level together identify an item: placing
    // 2.1 where 2.1 already lies moves or keeps it, while 2.2 is a different item and stays beside
    // it. In the full list without it, 3.1 in slot 0 is replaced and gone.
    struct Case
    {
        const char* what;
        std::initializer_list<std::pair<int32_t, int32_t>> before;
        std::pair<int32_t, int32_t> placed;
        std::vector<std::string> after;
    };
    // Slot 0 empty is a list whose first item is a placeholder cleared before the place.
    const Case cases[] = {
        {"into the first empty slot", {{1, 1}}, {2, 1}, {"1.1", "2.1", "-"}},
        {"from slot 2 to a free slot 0", {{0, 0}, {4, 1}, {2, 1}}, {2, 1}, {"2.1", "4.1", "-"}},
        {"already in slot 0: stays", {{2, 1}, {4, 1}, {5, 1}}, {2, 1}, {"2.1", "4.1", "5.1"}},
        {"into a full list without it: over slot 0", {{3, 1}, {4, 1}, {5, 1}}, {2, 1}, {"2.1", "4.1", "5.1"}},
        {"another level is another item", {{2, 2}}, {2, 1}, {"2.2", "2.1", "-"}},
    };
    for (const Case& c : cases)
    {
        list->SetItems(Items(c.before));
        // Picks its case by the words in the label, so renaming that label would skip the
        // clearing. With slot 0 emptied, 2.1 moves there from slot 2, which is left empty.
        if (std::string(c.what).find("free slot 0") != std::string::npos)
            (*list->slots)[0]->Clear();
        list->Place(Tarvik::New<GameItem>(c.placed.first, c.placed.second, 12));
        EXPECT_EQ(c.after, Slots(list)) << c.what;
    }
    // Fewer items than slots empty the rest; a found slot shows its item's count.
    list->SetItems(Items({{7, 3}}));
    EXPECT_EQ((std::vector<std::string>{"7.3", "-", "-"}), Slots(list));
    ItemSlotView* found = list->FindSlot(7, 3);
    ASSERT_EQ((*list->slots)[0], found);
    // Kind 7 was made with a count of 7 + 10 = 17.
    EXPECT_EQ("17", found->countText->get_text()->ToUtf8());
    // A match needs both kind and level; the same kind at level 2 gives null.
    EXPECT_EQ(nullptr, list->FindSlot(7, 2));

    // A click raises the slot's item.
    std::vector<GameItem*> clicked;
    found->add_Clicked(Hold(Tarvik::Action<GameItem*>::FromLambda([&clicked](GameItem* i) { clicked.push_back(i); })));
    found->button->get_onClick()->Invoke();
    ASSERT_EQ(1u, clicked.size());
    // The click passes on the very object in the slot, not an equal one.
    EXPECT_EQ(found->get_Item(), clicked[0]);
}
} // namespace
