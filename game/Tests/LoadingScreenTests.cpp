// The loading screen and the download popup on real components: the bar jumps to a complete fraction and
// eases to any other, two quick fractions end where the later-finishing tween ends, counts replace the
// loading text; the download character's appear and disappear on the test rig's skeleton, awaited.

#include "game/Tests/FramesFixture.h"
#include "game/Tests/SceneCleanup.h"
#include "game/board/config/GameSignals.h"
#include "game/ui/battle/LoadingScreens.h"
#include "game/util/KeyedObjectMap.h"

#include "Platform/Kits/Localization/LocalizationTable.h"
#include "Platform/Kits/Signals/SignalBus.h"
#include "Platform/Kits/Skeleton/SkeletonGraphic.h"
#include "Platform/Kits/Skeleton/Tests/SkeletonSceneSupport.h"
#include "Platform/Kits/Tweening/TweenKit.h"

#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/Transform.h"
#include "packages/ui/Core/Text.h"
#include "packages/ui/Image.h"
#include "packages/ui/Slider.h"

#include "Tarvik/Task.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace
{
using namespace Game;
using Zorva::Kits::TweenKit;
using UiObject = ZorvaEngine::GameObject;

// Drives two screens on real components, with time moved by hand. The loading screen is fed by
// signals fired on the fixture's bus, and its bar moves only when Tweens updates the tween kit.
// The popup's character is awaited through tasks, which take the virtual task clock, drained
// frames and skeleton steps together. SetUp installs shared state, the task clock and the
// localization table, which TearDown takes back after destroying the objects that use it.
class LoadingScreenTest : public gametest::FramesTest
{
protected:
    void SetUp() override
    {
        FramesTest::SetUp();
        m_Cleanup.emplace();
        Tarvik::SetTaskClock(&m_Tasks);
        // The tween kit stays initialized between tests, as TearDown only clears its tweens, so
        // Init is not repeated.
        if (!TweenKit::IsInitialized())
            TweenKit::Init();
        Zorva::Kits::LocalizationTable::set_Current(Zorva::Kits::LocalizationTable::FromText("loading.text=Loading\n"));
        bus = Tarvik::New<Zorva::Kits::SignalBus>();
        registry = Tarvik::New<KeyedObjectMap>();
    }
    void TearDown() override
    {
        // Running tweens go first, so that none is left to write to an image destroyed below.
        TweenKit::Clear();
        m_Cleanup->DestroyNew();
        for (::Object* made : m_Made)
            DestroyObjectHighLevel(made);
        Zorva::Kits::LocalizationTable::set_Current(nullptr);
        // The clock is a member of this fixture, so a pointer left behind would dangle once the
        // fixture is destroyed.
        Tarvik::SetTaskClock(nullptr);
        FramesTest::TearDown();
    }
    static UiObject* Object(const char* name, UiObject* parent = nullptr)
    {
        auto* go = Tarvik::New<ZorvaEngine::GameObject>(Tarvik::String::New(name));
        if (parent != nullptr)
            go->get_transform()->SetParent(parent->get_transform(), false);
        return go;
    }
    LoadingScreen* NewLoadingScreen()
    {
        UiObject* host = Object("Loading");
        // Components added to an inactive object do not wake up yet. SetActive(true) at the end
        // wakes the screen, which then finds its bus, registry, children and label key in place.
        host->SetActive(false);
        auto* screen = host->AddComponent<LoadingScreen>();
        screen->registry = registry;
        screen->signalBus = bus;
        screen->root = Object("Root", host);
        screen->barGroup = Object("Bar", screen->root);
        screen->preparingIndicator = Object("Preparing", screen->root);
        screen->fillImage = Object("Fill", screen->barGroup)->AddComponent<ZorvaEngine::UI::Image>();
        screen->label = Object("Label", screen->root)->AddComponent<ZorvaEngine::UI::Text>();
        screen->labelKey = Tarvik::String::New("loading.text");
        host->SetActive(true);
        return screen;
    }
    void Fraction(float value)
    {
        auto* signal = Tarvik::New<ContentProgressSignal>();
        signal->Progress = value;
        bus->Fire(signal);
    }
    static void Tweens(float seconds) { TweenKit::Update(seconds, seconds); }

    std::optional<gametest::SceneCleanup> m_Cleanup;
    std::vector<::Object*> m_Made;
    Tarvik::VirtualTaskClock m_Tasks;
    Zorva::Kits::SignalBus* bus = nullptr;
    KeyedObjectMap* registry = nullptr;
};

TEST_F(LoadingScreenTest, ACompleteFractionFillsAtOnceAndTwoQuickOnesEndWithTheLaterFinishingTween)
{
    LoadingScreen* screen = NewLoadingScreen();
    EXPECT_FALSE(screen->barGroup->get_activeSelf());
    EXPECT_TRUE(screen->preparingIndicator->get_activeSelf());
    EXPECT_EQ("Loading", screen->label->get_text()->ToUtf8());

    // Both values count as complete, so completeness is not an exact comparison with 1. The fill
    // returns to 0 each round, so the second cannot pass on what the first left.
    for (float complete : {1.0f, 0.9999999f})
    {
        SCOPED_TRACE(complete);
        screen->SetFill(0.0f);
        Fraction(complete);
        EXPECT_TRUE(screen->barGroup->get_activeSelf());
        EXPECT_FALSE(screen->preparingIndicator->get_activeSelf());
        Tweens(0.0f);
        EXPECT_NEAR(complete, screen->fillImage->get_fillAmount(), 1e-6f) << "a zero-length tween";
    }

    screen->SetFill(0.0f);
    Fraction(0.8f);
    Tweens(0.25f);
    const float halfway = screen->fillImage->get_fillAmount();
    EXPECT_GT(halfway, 0.0f);
    EXPECT_LT(halfway, 0.8f) << "eased, not jumped";
    Fraction(0.4f); // from where the first one stands, 0.5 s more
    // The 0.8 tween runs from 0 s to 0.5 s, the 0.4 one from 0.25 s to 0.75 s. This step reaches
    // 0.55 s, where only the second is left, and the next reaches 0.85 s, past its end.
    Tweens(0.3f);
    Tweens(0.3f);
    EXPECT_NEAR(0.4f, screen->fillImage->get_fillAmount(), 1e-4f) << "the later-finishing tween has the last word";

    auto* counts = Tarvik::New<ContentPackagesSignal>();
    counts->Done = 2;
    counts->ToDownload = 7;
    bus->Fire(counts);
    EXPECT_EQ("2/7", screen->label->get_text()->ToUtf8());
    // Disabling puts the localized text back in place of the counts. The 0.1 fired afterwards gets
    // a full second, longer than the 0.5 s tween, so a fill still at 0.4 means that no tween was
    // started.
    screen->get_gameObject()->SetActive(false);
    EXPECT_EQ("Loading", screen->label->get_text()->ToUtf8());
    Fraction(0.1f);
    Tweens(1.0f);
    EXPECT_NEAR(0.4f, screen->fillImage->get_fillAmount(), 1e-4f) << "a disabled screen hears no signal";
}

TEST_F(LoadingScreenTest, TheDownloadCharacterAppearsOnceAndLeavesWithTheAlternativeAnimation)
{
    UiObject* host = Object("Download");
    host->SetActive(false);
    host->AddComponent<ZorvaEngine::RectTransform>();
    auto* popup = host->AddComponent<DownloadPopup>();
    popup->registry = registry;
    popup->signalBus = bus;
    popup->root = Object("Root", host);
    popup->slider = Object("Slider", popup->root)->AddComponent<ZorvaEngine::UI::Slider>();
    popup->countText = Object("Count", popup->root)->AddComponent<ZorvaEngine::UI::Text>();
    UiObject* figure = Object("Character", popup->root);
    figure->AddComponent<ZorvaEngine::RectTransform>();
    figure->SetActive(false);
    popup->character = figure->AddComponent<Zorva::Kits::Skeletons::SkeletonGraphic>();
    // The rig without a page material: only its animations matter here.
    auto* asset = ZorvaEngine::ScriptableObject::CreateInstance<Zorva::Kits::Skeletons::SkeletonDataAsset>();
    // The asset is not a scene object, so it is recorded here for TearDown to destroy by hand.
    m_Made.push_back(static_cast<::Object*>(asset->GetCachedPtr()));
    asset->set_name(Tarvik::String::New("rig"));
    asset->skeletonJSON = skeletontest::RigText(m_Made, "rig.json", skeletontest::kJson);
    asset->atlasText = skeletontest::RigText(m_Made, "rig.atlas", skeletontest::kAtlas);
    asset->materials = Tarvik::Array<ZorvaEngine::Material*>::New(0);
    asset->scale = 1;
    popup->character->skeletonDataAsset = asset;
    figure->SetActive(true);
    // These names let current() tell the phases apart: the plain appear plays "turn", so "wave"
    // after it means the idle loop, and "blink" belongs to the alternative disappear alone.
    popup->appearAnimation = Tarvik::String::New("turn");
    popup->appearAnimationAlt = Tarvik::String::New("wave");
    popup->disappearAnimation = Tarvik::String::New("wave");
    popup->disappearAnimationAlt = Tarvik::String::New("blink");
    popup->idleAnimation = Tarvik::String::New("wave");
    host->SetActive(true);
    // The root is hidden from the wake-up on, so the character is built by hand.
    popup->character->Initialize(false);
    ASSERT_NE(nullptr, popup->character->get_AnimationState());

    auto current = [&]
    {
        auto* entry = popup->character->get_AnimationState()->GetCurrent(0);
        return entry == nullptr ? std::string() : entry->get_Animation()->get_Name()->ToUtf8();
    };
    // One frame moves the task clock by 10 and the animation by 0.1 s. Drain follows each, so
    // continuations released by either run before completion is checked again. The frame limit
    // turns a task that never ends into a failed assertion instead of a hang; 30 frames give 3 s
    // of animation.
    auto run = [&](Tarvik::Task* task, int frames)
    {
        for (int i = 0; i < frames && !task->get_IsCompleted(); ++i)
        {
            m_Tasks.Advance(10);
            Drain();
            popup->character->AdvanceAndApply(0.1f);
            Drain();
        }
    };

    // The first argument picks appear or disappear, the second the alternative animation: "turn"
    // here, "blink" for the (false, true) call below.
    Tarvik::Task* appear = popup->PlayCharacterAsync(true, false);
    EXPECT_FALSE(appear->get_IsCompleted());
    run(appear, 30);
    ASSERT_TRUE(appear->get_IsCompleted());
    EXPECT_EQ("wave", current()) << "the idle loop follows an appear";
    ClearLog();
    Tarvik::Task* again = popup->PlayCharacterAsync(true, false);
    EXPECT_TRUE(again->get_IsCompleted()) << "already shown: at once";
    ASSERT_FALSE(Logged().empty());
    EXPECT_NE(std::string::npos, Logged().back().find("already shown"));
    EXPECT_EQ("wave", current()) << "the idle loop keeps playing";

    Tarvik::Task* leave = popup->PlayCharacterAsync(false, true);
    // Two frames are 0.2 s of animation, enough to see the disappear under way before the task is
    // run to its end.
    run(leave, 2);
    EXPECT_EQ("blink", current()) << "the alternative disappear";
    run(leave, 30);
    ASSERT_TRUE(leave->get_IsCompleted());
    EXPECT_EQ("blink", current()) << "no idle loop after a disappear";
}
} // namespace
