// The quest cards and the quests window (window 37) on the UI package's canvas fixture: the status objects
// of both card kinds, the list filling its cards, the once-a-second tick of a shown window and the reset
// countdowns on an injected clock; and the debug panel (window 30) on a level progress store in a temporary
// folder.

#include "game/meta/quests/QuestStages.h"
#include "game/board/config/Economy.h"
#include "game/boot/EnergyMeter.h"
#include "game/boot/content/ContentNames.h"
#include "game/boot/content/ContentPaths.h"
#include "game/boot/content/ContentRecords.h"
#include "game/boot/profile/GameClock.h"
#include "game/boot/profile/LevelIds.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/boot/profile/ProfileStore.h"
#include "game/meta/GameTime.h"
#include "game/meta/MissionDefinitions.h"
#include "game/meta/rewards/RewardSprites.h"
#include "game/meta/services/GameAudioManager.h"
#include "game/meta/timedquests/TimedQuest.h"
#include "game/meta/timedquests/TimedQuestFactory.h"
#include "game/meta/timedquests/TimedQuestState.h"
#include "game/ui/LevelProgressRecord.h"
#include "game/ui/battle/DebugPanel.h"
#include "game/ui/battle/QuestCards.h"
#include "game/ui/battle/QuestsWindow.h"
#include "game/ui/map/LevelProgressStore.h"
#include "game/util/GameImage.h"
#include "game/util/KeyedObjectMap.h"
#include "packages/text/components/RGX_TextBase.h"

#include "Modules/Animation/Animator.h"
#include "Modules/Animation/Tests/AnimatorParameterTestSupport.h"
#include "Platform/Kits/KitsImage.h"
#include "Platform/Kits/Localization/LocalizationTable.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Misc/EndOfFrameCallbacks.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/VirtualFileSystem/HostFolders.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "ScriptAPI/Animation/Animator.h"
#include "ScriptAPI/Core/GameObject.h"
#include "Tests/Support/TemporaryFolder.h"
#include "packages/text/core/TextImage.h"
#include "packages/ui/Button.h"
#include "packages/ui/Slider.h"
#include "packages/ui/Tests/ImageTestSupport.h"
#include "packages/ui/Toggle.h"

#include "Tarvik/Exception.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace questwindowtest
{
using namespace Game;
using Tarvik::DateTime;
using ZorvaEngine::Vector2;
using ZorvaEngine::UI::Button;

// A clock that stands still until a test assigns now. UTC and local time are the same value, so no
// time zone enters the expected countdowns, and the zero real time and delta time mean that waits
// in the tests advance through Frame, not through this clock.
class FixedClock final : public TimeSource
{
public:
    DateTime UtcNow() override { return now; }
    DateTime LocalNow() override { return now; }
    float RealtimeSinceStartup() override { return 0.0f; }
    float DeltaTime() override { return 0.0f; }
    bool IsInternetReachable() override { return false; }

    // Just past five in the morning, so the four o'clock reset of that day is already behind the
    // starting time. A test that needs another moment overwrites this field.
    DateTime now = DateTime::FromParts(2031, 3, 4, 5, 6, 7, DateTime::kUtc);
};

class QuestWindowTest : public ImageTest
{
protected:
    std::vector<const char*> ExtraScriptImages() const override
    {
        return {Zorva::Kits::kImage, Game::kGameImage, Zorva::Text::kTextImage, ZorvaEngine::kAnimationModuleImage};
    }
    void SetUp() override
    {
        ImageTest::SetUp();
        // Another fixture or the process may already have a file system. Only one made here is
        // destroyed again in TearDown, which is what the flag records.
        if (GetVirtualFileSystem() == nullptr)
        {
            CreateVirtualFileSystem();
            m_OwnsFileSystem = true;
        }
        m_Folder.MakeFolder("Documents");
        // The path is kept in a member because the host folders receive a raw pointer into it. The
        // string has to stay alive and unchanged until TearDown sets empty folders again.
        m_Documents = m_Folder.Path("Documents");
        HostFolders folders;
        folders.documents = m_Documents.c_str();
        SetHostFolders(folders);
        TimeSource::Set(&m_Clock);
        // An output that does nothing, so sounds requested by clicks and windows end here instead
        // of needing a player.
        GameAudioManager::Output =
            Tarvik::Action<Tarvik::String*, int32_t, float>::FromLambda([](Tarvik::String*, int32_t, float) {});
        // Two keys for one quest: NewQuest gives a quest of type 4 the template id 104. The base
        // card reads the key ending in 4 and the variant the one ending in 104, so the differing
        // texts show which number a card used. {0} takes the target, as in "Collect 12 gems".
        Zorva::Kits::LocalizationTable::set_Current(Zorva::Kits::LocalizationTable::FromText(
            "quest.description.4=Collect {0} gems\nquest.description.104=Win {0} levels\n"));
        m_Registry = Hold(Tarvik::New<KeyedObjectMap>());
        m_Profile = Hold(Tarvik::New<PlayerProfile>(Tarvik::New<MemoryProfileStore>()));
        m_Canvas = CanvasObject();
        m_Sprites = Hold(Tarvik::New<QuestSpriteProvider>());
        // The resolver is an engine object and is destroyed by hand in TearDown, unlike the
        // provider, which is only held by a handle.
        m_Sprites->m_Resolver = ZorvaEngine::ScriptableObject::CreateInstance<QuestSpriteResolver>();
        m_TypeSprite = NewSprite(WhiteTexture(2, 2));
        auto* entry = Tarvik::New<MissionSpriteEntry>();
        // The entry matches the quest's type, 4, and not its template id, 104. Quests of another
        // type have no picture here.
        entry->Id = 4;
        entry->Sprite = m_TypeSprite;
        m_Sprites->m_Resolver->TypeSprites->Add(entry);
        Frame(0.1);
    }
    // Undoes SetUp roughly in reverse. Statics such as the clock, audio output, localization table
    // and host folders are cleared because they outlive the fixture, and a pointer left in them
    // would reach into the next test.
    void TearDown() override
    {
        // The switch is static, so it is turned off here even when the countdown test stops early.
        // Left on, it would change what the timers show without a quest in later tests.
        GameClock::TestTimeSwitch = false;
        // Whatever still waits for the end of the frame runs now, while the held objects, the
        // clock and the folders are still in place.
        TriggerEndOfFrameCallbacks();
        // This has to come before the handles are freed, because the resolver is reached through
        // the provider that one of them keeps alive.
        ZorvaEngine::Object::DestroyImmediate(m_Sprites->m_Resolver);
        GameAudioManager::Output = nullptr;
        Zorva::Kits::LocalizationTable::set_Current(nullptr);
        for (Tarvik::GCHandle handle : m_Held)
            Tarvik::FreeHandle(handle);
        m_Held.clear();
        TimeSource::Set(nullptr);
        SetHostFolders(HostFolders());
        if (m_OwnsFileSystem)
            DestroyVirtualFileSystem();
        ImageTest::TearDown();
    }
    // Keeps a managed object alive for the whole test by a strong handle, since the fixture's
    // plain pointers do not do so by themselves. It returns its argument so that it can wrap a
    // creation, and TearDown frees the handles together.
    template <class T> T* Hold(T* object)
    {
        m_Held.push_back(Tarvik::NewStrongHandle(object));
        return object;
    }
    ZorvaEngine::GameObject* Child(const char* name, ZorvaEngine::GameObject* parent)
    {
        return UIObject(name, parent, Vector2(10, 10));
    }
    Zorva::Text::RGX_TextBase* NewText(const char* name, ZorvaEngine::GameObject* parent)
    {
        return Child(name, parent)->AddComponent<Zorva::Text::RGX_TextBase>();
    }
    Button* NewButton(const char* name, ZorvaEngine::GameObject* parent)
    {
        Image* image = NewImage(name, parent, Vector2(10, 10));
        auto* button = image->get_gameObject()->AddComponent<Button>();
        button->set_image(image);
        return button;
    }
    // A card of either kind with every part; built inactive and woken with its button set.
    template <class C> C* NewCard(ZorvaEngine::GameObject* parent)
    {
        ZorvaEngine::GameObject* go = Child("Card", parent);
        go->SetActive(false);
        auto* card = go->AddComponent<C>();
        card->stateObjectA = Child("A", go);
        card->stateObjectB = Child("B", go);
        card->stateObjectC = Child("C", go);
        card->stateObjectD = Child("D", go);
        card->stateObjectE = Child("E", go);
        card->labelA = NewText("LabelA", go);
        card->description = NewText("Description", go);
        card->labelB = NewText("LabelB", go);
        card->progressText = NewText("Progress", go);
        card->targetImage = NewImage("Target", go, Vector2(10, 10));
        card->typeImage = NewImage("Type", go, Vector2(10, 10));
        card->typeImage2 = NewImage("Type2", go, Vector2(10, 10));
        card->progressFill = NewImage("Fill", go, Vector2(10, 10));
        card->progressFill->set_type(Image::Type::Filled);
        card->button = NewButton("Button", go);
        // The extra image belongs to the variant alone. The test is made at compile time so that
        // the assignment is left out of the base card's instantiation altogether.
        if constexpr (std::is_same_v<C, QuestCardVariantView>)
            card->extraImage = NewImage("Extra", go, Vector2(10, 10));
        go->SetActive(true);
        return card;
    }
    // Builds a daily quest with its progress and status written straight into the state, so a test
    // can start from any combination without playing towards it. The quest is held until TearDown.
    TimedQuest* NewQuest(int32_t type, int32_t target, int32_t progress, int32_t status)
    {
        auto* questTemplate = Tarvik::New<TimedQuestTemplate>();
        // The id is kept different from the type, for example 104 for type 4, so that mixing up
        // the two shows in the card's text or picture.
        questTemplate->Id = 100 + type;
        questTemplate->Type = type;
        questTemplate->Target = target;
        auto* state = Tarvik::New<TimedQuestState>(questTemplate, 1);
        state->Progress = progress;
        state->Status = status;
        return Hold(TimedQuestFactory::Create(m_Profile, state, TimedQuest::kDaily));
    }
    // Builds the window on an inactive host and activates it last, so that it wakes with its
    // registry, buttons, cards and animator in place. After that the tests show and hide it
    // through the registry by its id. The number of cards decides how many quests ShowQuests
    // accepts.
    QuestsWindow* NewQuestsWindow(int cards)
    {
        ZorvaEngine::GameObject* host = UIObject("Quests", m_Canvas, Vector2(400, 300));
        host->SetActive(false);
        auto* window = Hold(host->AddComponent<QuestsWindow>());
        window->registry = m_Registry;
        window->root = UIObject("Root", host, Vector2(400, 300));
        window->background = NewButton("Background", window->root);
        window->closeButton = NewButton("Close", window->root);
        window->animator = Child("Animator", window->root)->AddComponent<ZorvaEngine::Animator>();
        // One trigger for each valid state, named state0 up to state(kStates - 1). A window set to
        // kStates itself therefore finds no trigger, which the ticking test relies on for its
        // error.
        std::vector<controllerwriter::ParameterDescription> triggers;
        for (int i = 0; i < QuestsWindow::kStates; ++i)
            triggers.push_back(animatorparametertest::Trigger(("state" + std::to_string(i)).c_str()));
        m_AnimatorControllers.Give(*static_cast<::Animator*>(window->animator->GetCachedPtr()), triggers);
        for (int i = 0; i < cards; ++i)
            window->cards->Add(NewCard<QuestCardView>(window->root));
        // The daily card stands outside the cards list: ShowDailyQuest fills it, and ShowQuests
        // neither fills it nor counts it.
        window->dailyCard = NewCard<QuestCardVariantView>(window->root);
        window->dailyTimerText = NewText("Daily", window->root);
        window->weeklyTimerText = NewText("Weekly", window->root);
        window->spriteResolver = m_Sprites;
        host->SetActive(true);
        return window;
    }
    // Lists the switched-on state objects as letters in the order A to E, so B and E on gives
    // "BE". It reads each object's own flag, so the answer is the same while the card itself is
    // hidden.
    static std::string Objects(QuestCardView* card)
    {
        std::string on;
        ZorvaEngine::GameObject* objects[] = {card->stateObjectA, card->stateObjectB, card->stateObjectC,
                                              card->stateObjectD, card->stateObjectE};
        for (int i = 0; i < 5; ++i)
            if (objects[i]->get_activeSelf())
                on += char('A' + i);
        return on;
    }
    // A text that was never set is null and reads as the empty string, so the tests can compare
    // both cases in the same way.
    template <class T> static std::string TextOf(T* text)
    {
        return text->get_text() != nullptr ? text->get_text()->ToUtf8() : "";
    }
    static void Click(Button* button) { button->get_onClick()->Invoke(); }

    TemporaryFolder m_Folder;
    std::string m_Documents;
    bool m_OwnsFileSystem = false;
    FixedClock m_Clock;
    KeyedObjectMap* m_Registry = nullptr;
    PlayerProfile* m_Profile = nullptr;
    ZorvaEngine::GameObject* m_Canvas = nullptr;
    QuestSpriteProvider* m_Sprites = nullptr;
    ZorvaEngine::Sprite* m_TypeSprite = nullptr;
    std::vector<Tarvik::GCHandle> m_Held;
    // Outlives the windows, which TearDown destroys.
    animatorparametertest::ParameterControllers m_AnimatorControllers;
};

TEST_F(QuestWindowTest, EachStatusSwitchesItsOwnObjectsOnBothCardKinds)
{
    // Objects A to E on after the status, from all on (the variant never touches C).
    struct Case
    {
        int32_t status;
        const char* base;
        const char* variant;
    };
    // The C in each variant answer is left over from switching everything on beforehand. What the
    // variant itself leaves on for status 0 to 3 is nothing, BE, BD and AE, against C, BE, D and E
    // on the base card.
    const Case cases[] = {{0, "C", "C"}, {1, "BE", "BCE"}, {2, "D", "BCD"}, {3, "E", "ACE"}};
    QuestCardView* base = NewCard<QuestCardView>(m_Canvas);
    QuestCardVariantView* variant = NewCard<QuestCardVariantView>(m_Canvas);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.status);
        // Everything is switched on again before each status. Without this, objects turned off by
        // the previous case would hide a status that forgets to turn them off.
        for (QuestCardView* card : {base, static_cast<QuestCardView*>(variant)})
            for (ZorvaEngine::GameObject* go :
                 {card->stateObjectA, card->stateObjectB, card->stateObjectC, card->stateObjectD, card->stateObjectE})
                go->SetActive(true);
        base->SetState(c.status);
        variant->SetState(c.status);
        EXPECT_EQ(c.base, Objects(base));
        EXPECT_EQ(c.variant, Objects(variant));
    }
}

TEST_F(QuestWindowTest, ACardShowsItsQuestsTextsPicturesAndProgressAndReportsItsClick)
{
    QuestCardView* base = NewCard<QuestCardView>(m_Canvas);
    QuestCardVariantView* variant = NewCard<QuestCardVariantView>(m_Canvas);
    TimedQuest* quest = NewQuest(4, 12, 3, TimedQuestState::kActive);
    // Hidden first, so that the check after Show proves that Show itself turns the card on.
    base->get_gameObject()->SetActive(false);
    base->Show(quest, m_Sprites);
    variant->Show(quest, m_Sprites);
    EXPECT_TRUE(base->get_gameObject()->get_activeSelf());
    EXPECT_EQ(quest, base->get_Quest());
    EXPECT_EQ("3/12", TextOf(base->progressText));
    // 3 of 12 is a quarter of the bar.
    EXPECT_FLOAT_EQ(0.25f, base->progressFill->get_fillAmount());
    EXPECT_EQ("Collect 12 gems", TextOf(base->description)) << "the base card's key is the target's";
    EXPECT_EQ("Win 12 levels", TextOf(variant->description)) << "the variant's is the description's";
    EXPECT_NE("", TextOf(base->labelB));
    EXPECT_EQ("", TextOf(variant->labelB)) << "the variant has no second label";
    EXPECT_EQ(m_TypeSprite, base->typeImage->get_sprite());
    EXPECT_EQ(m_TypeSprite, base->typeImage2->get_sprite());
    EXPECT_EQ("BE", Objects(base));

    std::vector<TimedQuest*> clicked;
    // The lambda captures this pointer by value, so the vector has to live as long as clicks can
    // arrive.
    std::vector<TimedQuest*>* into = &clicked;
    base->add_Clicked(Tarvik::Action<TimedQuest*>::FromLambda([into](TimedQuest* q) { into->push_back(q); }));
    Click(base->button);
    EXPECT_EQ((std::vector<TimedQuest*>{quest}), clicked);

    // A target of 0: the image keeps its fill at the full bar.
    base->SetProgress(5, 0);
    EXPECT_FLOAT_EQ(1.0f, base->progressFill->get_fillAmount());
    // Hiding does two things: it drops the quest and it switches the card's object off.
    base->Hide();
    EXPECT_EQ(nullptr, base->get_Quest());
    EXPECT_FALSE(base->get_gameObject()->get_activeSelf());
}

TEST_F(QuestWindowTest, TheListFillsItsFirstCardsHidesTheRestAndRefusesMoreQuestsThanCards)
{
    QuestsWindow* window = NewQuestsWindow(5);
    auto* quests = Tarvik::New<Tarvik::List<TimedQuest*>>();
    // Each quest gets its own progress and is its own object, so the comparison below also catches
    // cards filled in the wrong order.
    for (int i = 0; i < 3; ++i)
        quests->Add(NewQuest(4, 10, i, TimedQuestState::kActive));
    window->ShowQuests(quests);
    // With three quests on five cards, cards 0 to 2 show the quests in list order, while cards 3
    // and 4 are off and hold no quest.
    for (int i = 0; i < 5; ++i)
    {
        QuestCardView* card = (*window->cards)[i];
        EXPECT_EQ(i < 3, card->get_gameObject()->get_activeSelf()) << "card " << i;
        EXPECT_EQ(i < 3 ? (*quests)[i] : nullptr, card->get_Quest()) << "card " << i;
    }
    // Nothing to show: the cards keep their quests.
    window->ShowQuests(Tarvik::New<Tarvik::List<TimedQuest*>>());
    EXPECT_EQ((*quests)[2], (*window->cards)[2]->get_Quest());
    // Six quests on five cards: an error, and no card changes.
    auto* six = Tarvik::New<Tarvik::List<TimedQuest*>>();
    for (int i = 0; i < 6; ++i)
        six->Add(NewQuest(4, 10, 9, TimedQuestState::kCompleted));
    EXPECT_THROW(window->ShowQuests(six), Tarvik::ThrownException);
    // The first card still has its old quest, so the count is checked before any card is filled. A
    // check made on reaching the sixth quest would already have overwritten five cards. The last
    // card likewise stays hidden.
    EXPECT_EQ((*quests)[0], (*window->cards)[0]->get_Quest());
    EXPECT_FALSE((*window->cards)[4]->get_gameObject()->get_activeSelf());
}

TEST_F(QuestWindowTest, AShownWindowTicksOnceASecondEvenWhenShownTwiceAndStopsWhenHidden)
{
    QuestsWindow* window = NewQuestsWindow(5);
    int ticks = 0;
    int shows = 0;
    int* tickCount = &ticks;
    int* showCount = &shows;
    window->add_Tick(Tarvik::Action<>::FromLambda([tickCount] { ++*tickCount; }));
    window->add_Shown(Tarvik::Action<>::FromLambda([showCount] { ++*showCount; }));
    m_Registry->Show(QuestsWindow::kId);
    EXPECT_EQ(1, ticks) << "the first tick comes with the show";
    // Well under a second, so the next tick cannot come from the first routine's wait and must
    // belong to the second show.
    Frame(0.3);
    m_Registry->Show(QuestsWindow::kId);
    EXPECT_EQ(2, ticks) << "a new routine ticks at once";
    // Four and a half seconds: four or five ticks of one routine (a wait ends in the first frame past its second);
    // two routines would tick eight times or more.
    for (int i = 0; i < 45; ++i)
        Frame(0.1);
    EXPECT_GE(ticks, 2 + 4);
    EXPECT_LE(ticks, 2 + 5) << "one routine, not two";
    EXPECT_EQ(2, shows);
    Click(window->closeButton);
    EXPECT_FALSE(window->get_IsShown());
    const int before = ticks;
    // Three seconds without a tick. A routine that survived the hide would have ticked at least
    // twice in this time.
    for (int i = 0; i < 30; ++i)
        Frame(0.1);
    EXPECT_EQ(before, ticks);
    EXPECT_THROW(window->SetState(QuestsWindow::kStates)->Show(), Tarvik::ThrownException)
        << "a state without a trigger";
}

// A tutorial quest's stage on window 37 hears the end of every show set-up, and nothing after its end.
TEST_F(QuestWindowTest, AQuestStageOnTheWindowCompletesOnItsShowAndNotOnItsHide)
{
    QuestsWindow* window = NewQuestsWindow(5);
    auto* stage = Tarvik::New<Game::ScreenActionStage>(9, window, nullptr);
    stage->Begin();
    // Hiding a window that was not shown must not count as its show, so the stage stays open.
    m_Registry->Hide(QuestsWindow::kId);
    EXPECT_FALSE(stage->get_IsCompleted());
    m_Registry->Show(QuestsWindow::kId);
    EXPECT_TRUE(stage->get_IsCompleted());
    stage->End();
    // The stage was complete before End, so the final check needs two things: End clears the
    // completion, and this show no longer reaches the stage.
    m_Registry->Show(QuestsWindow::kId);
    EXPECT_FALSE(stage->get_IsCompleted());
}

TEST_F(QuestWindowTest, TheShowSetsItsStatesTriggerAndAClickedCardHidesTheWindowAndReportsItsQuestOnce)
{
    QuestsWindow* window = NewQuestsWindow(5);
    auto* quests = Tarvik::New<Tarvik::List<TimedQuest*>>();
    quests->Add(NewQuest(4, 10, 1, TimedQuestState::kActive));
    std::vector<TimedQuest*> clicked;
    std::vector<TimedQuest*>* into = &clicked;
    window->add_QuestClicked(Tarvik::Action<TimedQuest*>::FromLambda([into](TimedQuest* q) { into->push_back(q); }));
    window->SetState(2)->Show();
    // The state's trigger alone is set.
    auto* states = static_cast<::Animator*>(window->animator->GetCachedPtr());
    for (int i = 0; i < QuestsWindow::kStates; ++i)
        EXPECT_EQ(i == 2, animatorparametertest::BoolOf(*states, "state" + std::to_string(i))) << i;
    // The same list is shown twice, and the same quest also goes on the daily card. If each fill
    // added another click handler to the card, the single click below would report the quest more
    // than once.
    window->ShowQuests(quests);
    window->ShowQuests(quests);
    window->ShowDailyQuest((*quests)[0]);
    Click((*window->cards)[0]->button);
    EXPECT_FALSE(window->get_IsShown());
    EXPECT_EQ((std::vector<TimedQuest*>{(*quests)[0]}), clicked);
    // A null quest hides the daily card rather than being an error.
    window->ShowDailyQuest(nullptr);
    EXPECT_FALSE(window->dailyCard->get_gameObject()->get_activeSelf());
}

TEST_F(QuestWindowTest, TheResetCountdownsRunToTheNextFourOClockAndAQuestCountsToItsOwnEnd)
{
    QuestsWindow* window = NewQuestsWindow(1);
    window->dailyTimerText->set_text(Tarvik::String::New("kept"));
    // Without a quest the timer has no end to count to, so the text set just before has to
    // survive.
    window->SetDailyTimer(nullptr, m_Clock.now);
    EXPECT_EQ("kept", TextOf(window->dailyTimerText)) << "no quest and no test switch: nothing";

    GameClock::TestTimeSwitch = true;
    struct Case
    {
        int hour, minute;
        const char* daily;
    };
    // Tuesday 4 March 2031.
    for (Case c : {Case{3, 30, "29:59"}, Case{4, 0, "23:59:59"}, Case{23, 59, "04:00:59"}})
    {
        m_Clock.now = DateTime::FromParts(2031, 3, 4, c.hour, c.minute, 0, DateTime::kUtc);
        // The time passed in is decades off on purpose. Without a quest the countdown has to use
        // the injected clock, and using the argument instead would give a wholly different text.
        window->SetDailyTimer(nullptr, DateTime::FromParts(2000, 1, 1, 0, 0, 0, DateTime::kUtc));
        EXPECT_EQ(c.daily, TextOf(window->dailyTimerText)) << c.hour << ":" << c.minute;
    }
    m_Clock.now = DateTime::FromParts(2031, 3, 4, 4, 0, 0, DateTime::kUtc);
    window->SetWeeklyTimer(nullptr, m_Clock.now);
    // From Tuesday 04:00, five full days lead to Sunday 04:00, and 23:59:59 more to the end on
    // Monday 10 March. Days get their own part in front of the hours.
    EXPECT_EQ("5d 23:59:59", TextOf(window->weeklyTimerText)) << "to Monday 03:59:59";

    TimedQuest* quest = NewQuest(4, 10, 0, TimedQuestState::kActive);
    // The quest ends at 6:00 and the time given is 5:00, so one hour remains. The clock still
    // stands at 4:00 and would give two hours. The test switch is still on, so a quest's own end
    // also takes precedence over the reset.
    quest->State->SetExpiresAt(DateTime::FromParts(2031, 3, 4, 6, 0, 0, DateTime::kUtc));
    window->SetDailyTimer(quest, DateTime::FromParts(2031, 3, 4, 5, 0, 0, DateTime::kUtc));
    EXPECT_EQ("01:00:00", TextOf(window->dailyTimerText)) << "from the time given, not the clock";
}

// Completing a level asks the chapter's economy for its last level: chapters 0 and 1 are installed as the
// content cache finds them (a marker file at the package's place, the table among the resources).
class DebugPanelTest : public QuestWindowTest
{
protected:
    void SetUp() override
    {
        QuestWindowTest::SetUp();
        // The manager has to be in its slot before the chapters are installed, because
        // InstallChapter adds each table to it.
        m_Resources = CreateObjectFromCode<ResourceManager>();
        SetManagerInSlot(ManagerContext::kResourceManager, m_Resources);
        // Chapter 0 ends at level 10 and chapter 1 at level 25, so a running index of 1 to 10
        // falls in chapter 0 and 11 to 35 in chapter 1.
        InstallChapter(0, 10);
        InstallChapter(1, 25);
        m_Store = Hold(Tarvik::New<LevelProgressStore>());
        m_Store->profile = m_Profile;
        m_Store->results = Tarvik::New<Tarvik::List<LevelProgressRecord*>>();
        m_Energy = Hold(Tarvik::New<EnergyMeter>());
    }
    void TearDown() override
    {
        for (ZorvaEngine::Object* economy : m_Economies)
            ZorvaEngine::Object::DestroyImmediate(economy);
        // The slot is emptied before the manager is deleted, so that nothing can look up a dead
        // manager during the rest of the teardown.
        SetManagerInSlot(ManagerContext::kResourceManager, nullptr);
        DeleteObjectAndUnregister(m_Resources);
        QuestWindowTest::TearDown();
    }
    void InstallChapter(int32_t chapter, int32_t last)
    {
        auto* economy = ZorvaEngine::ScriptableObject::CreateInstance<ChapterEconomy>();
        for (int32_t level = 1; level <= last; ++level)
        {
            auto* entry = Tarvik::New<LevelEconomy>();
            // A level id is the chapter times 1000 plus the level, so level 2 of chapter 1 is
            // 1002, and chapter 0 has the plain ids 1 to 10.
            entry->LevelId = chapter * 1000 + level;
            economy->Levels->Add(entry);
        }
        const std::string name = ContentNames::kChapterEconomyPrefix + std::to_string(chapter);
        const std::string path =
            ContentPaths::PackagePath(chapter, Tarvik::String::New(name), ContentKind::ChapterEconomy, false)->ToUtf8();
        // Cuts off the temporary folder and the slash after it, since MakeFolder and WriteFile
        // take paths relative to it. This needs the package path to lie inside that folder, so the
        // host folders must be set before.
        const std::string relative = path.substr(m_Folder.Path().size() + 1);
        // Creates the parents from the outside in: for a/b/file it makes a, then a/b. The part
        // after the last slash is the file and gets no folder.
        for (size_t slash = relative.find('/'); slash != std::string::npos; slash = relative.find('/', slash + 1))
            m_Folder.MakeFolder(relative.substr(0, slash));
        m_Folder.WriteFile(relative, "economy");
        m_Resources->AddResource(name.c_str(), PPtr<::Object>(static_cast<::Object*>(economy->GetCachedPtr())));
        m_Economies.push_back(economy);
    }
    DebugPanel* NewPanel()
    {
        ZorvaEngine::GameObject* host = UIObject("Debug", m_Canvas, Vector2(400, 300));
        host->SetActive(false);
        auto* panel = Hold(host->AddComponent<DebugPanel>());
        panel->registry = m_Registry;
        panel->root = UIObject("Root", host, Vector2(400, 300));
        // The buttons are separate fields, so their addresses are gathered here and one loop can
        // fill them all.
        Button** buttons[] = {&panel->button1, &panel->button2, &panel->button3, &panel->button4,    &panel->button5,
                              &panel->button6, &panel->button7, &panel->button8, &panel->closeButton};
        for (Button** button : buttons)
            *button = NewButton("Button", panel->root);
        panel->levelSlider = Child("Slider", panel->root)->AddComponent<ZorvaEngine::UI::Slider>();
        panel->completeToggle = Child("Toggle", panel->root)->AddComponent<ZorvaEngine::UI::Toggle>();
        panel->indexText = NewText("Index", panel->root);
        panel->chapterText = NewText("Chapter", panel->root);
        panel->progressStore = m_Store;
        panel->profile = m_Profile;
        panel->energyService = m_Energy;
        host->SetActive(true);
        return panel;
    }
    // The completed levels (three stars) of the store, in its order.
    std::vector<int32_t> Completed()
    {
        std::vector<int32_t> ids;
        for (LevelProgressRecord* record : *m_Store->get_Results())
            if (record->Stars == 3)
                ids.push_back(record->Level);
        return ids;
    }

    ResourceManager* m_Resources = nullptr;
    std::vector<ZorvaEngine::Object*> m_Economies;
    LevelProgressStore* m_Store = nullptr;
    EnergyMeter* m_Energy = nullptr;
};

TEST_F(DebugPanelTest, TheSliderShowsItsIndexAndTheChapterItFallsIn)
{
    // Set before the panel is built, because the slider takes its starting value from the profile.
    // The raw id 1002 is used, not the running index 12, and so ends at the maximum of 300.
    m_Profile->SetLastLevelUnlocked(1002);
    DebugPanel* panel = NewPanel();
    EXPECT_FLOAT_EQ(300.0f, panel->levelSlider->get_maxValue());
    EXPECT_TRUE(panel->levelSlider->get_wholeNumbers());
    EXPECT_FLOAT_EQ(300.0f, panel->levelSlider->get_value()) << "the unlocked id, clamped to the range";
    struct Case
    {
        float value;
        int32_t chapter;
    };
    // The values sit on both sides of each chapter's end: 10 is the last of chapter 0, 11 the
    // first of chapter 1, 35 (10 + 25) its last, and 36 belongs to chapter 2. Index 0 still counts
    // as chapter 0.
    for (Case c : {Case{0, 0}, Case{10, 0}, Case{11, 1}, Case{35, 1}, Case{36, 2}, Case{299, 7}, Case{300, 7}})
    {
        panel->levelSlider->set_value(c.value);
        EXPECT_EQ(c.chapter, panel->chapter) << c.value;
        EXPECT_EQ("Chapter " + std::to_string(c.chapter), TextOf(panel->chapterText));
        EXPECT_EQ("Level " + std::to_string(int(c.value)), TextOf(panel->indexText));
    }
}

TEST_F(DebugPanelTest, AJumpUnlocksThePickedLevelAndCompletesTheSkippedOnesOnlyWithTheToggle)
{
    struct Case
    {
        const char* name;
        int32_t unlocked;
        float picked;
        bool toggle;
        std::vector<int32_t> completed;
        int32_t unlockedAfter;
        int32_t chapter;
    };
    const Case cases[] = {
        {"toggle off", 3, 12, false, {}, 1002, 1},
        {"toggle on", 8, 12, true, {8, 9, 10, 1001}, 1002, 1},
        {"below the current level", 1010, 5, true, {}, 1010, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The cases share one store and profile, so the results and the cached unlocked level are
        // reset first. Otherwise the previous case's progress would carry over into this one.
        m_Store->results->Clear();
        m_Store->unlockedCache = LevelProgressStore::kUnread;
        m_Profile->SetLastLevelUnlocked(c.unlocked);
        DebugPanel* panel = NewPanel();
        m_Registry->Show(DebugPanel::kId);
        panel->completeToggle->set_isOn(c.toggle);
        panel->levelSlider->set_value(c.picked);
        Click(panel->button6);
        EXPECT_EQ(c.completed, Completed());
        EXPECT_EQ(c.unlockedAfter, m_Profile->get_LastLevelUnlocked());
        EXPECT_EQ(c.chapter, m_Profile->get_CurrentChapter());
        EXPECT_FALSE(panel->get_IsShown());
        // Each case builds its own panel under the same window id, so the old one is removed at
        // once, before the next is made and shown.
        ZorvaEngine::Object::DestroyImmediate(panel->get_gameObject());
    }
}

TEST_F(DebugPanelTest, TheCoinsButtonGrantsAndTheCloseButtonHides)
{
    DebugPanel* panel = NewPanel();
    m_Registry->Show(DebugPanel::kId);
    // The balance is read first and the grant checked as a difference, so the test does not depend
    // on the coins a new profile starts with.
    const int32_t coins = m_Profile->get_Coins();
    Click(panel->button1);
    EXPECT_EQ(coins + DebugPanel::kCoins, m_Profile->get_Coins());
    Click(panel->closeButton);
    EXPECT_FALSE(panel->get_IsShown());
}
} // namespace questwindowtest
