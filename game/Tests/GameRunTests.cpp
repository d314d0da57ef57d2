// The game's start-up pieces: the error log written during a run and replayed at the next start (a torn
// line skipped), the event parameter builders, the game flow's transitions, the social and attribution SDK
// bridges over the client state, and the bootstrap's resolution cap, play session and first state change.

#include "game/Tests/FramesFixture.h"

#include "game/board/config/GameSignals.h"
#include "game/board/ui/ReviewPrompt.h"
#include "game/boot/AttributionCallbackReceiver.h"
#include "game/boot/GameBootstrap.h"
#include "game/util/tweens/TweenWaits.h"
#include "game/boot/backend/NotificationPlatform.h"
#include "ScriptAPI/Core/PlayerPrefs.h"
#include "game/boot/GameFlow.h"
#include "game/boot/backend/BackendClient.h"
#include "game/boot/backend/ClientState.h"
#include "game/boot/backend/EventParameters.h"
#include "game/boot/profile/ErrorLogReplay.h"
#include "game/boot/profile/FileLogger.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/meta/AttributionSdk.h"
#include "game/meta/GameTime.h"
#include "game/meta/SocialSdk.h"
#include "game/ui/map/LevelProgressStore.h"
#include "game/meta/timedquests/TimedQuest.h"
#include "game/meta/timedquests/TimedQuestFactory.h"

#include "Platform/Kits/Sdk/SdkCallLog.h"
#include "Platform/Kits/Sdk/SocialSdkKit.h"
#include "Platform/Kits/Tweening/TweenKit.h"
#include "Platform/iOS/NetworkReachability.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Misc/EndOfFrameCallbacks.h"
#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/Core/GameObject.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"

#include <string>
#include <vector>

namespace gamerun
{
using Strings = std::vector<std::string>;
using ZorvaEngine::LogType;

// Copies script strings into a plain vector, which EXPECT_EQ can compare whole and print when it
// fails.
Strings Texts(Tarvik::List<Tarvik::String*>* list)
{
    Strings texts;
    for (Tarvik::String* s : *list)
        texts.push_back(s->ToUtf8());
    return texts;
}

Tarvik::String* Str(const char* text)
{
    return Tarvik::String::New(text);
}

// A wall clock that stands still, so that whole log records, time included, can be compared as
// text. Only the local time is replaced; the other queries keep the base class's answers.
class FixedClock final : public Game::TimeSource
{
public:
    Tarvik::DateTime LocalNow() override
    {
        return Tarvik::DateTime::FromParts(2031, 7, 8, 9, 10, 11, Tarvik::DateTime::kUnspecified);
    }
};

class GameRunTest : public gametest::FramesTest
{
protected:
    void SetUp() override
    {
        FramesTest::SetUp();
        // Has to follow the base SetUp, which installs its own m_Clock; the other way round the
        // fixed time would be replaced again.
        Game::TimeSource::Set(&m_Fixed);
        // The client state and the backend are reached through static calls and outlive a test, so
        // both are reset here; otherwise events queued earlier could appear in Queued().
        Game::ClientState::ResetForTests();
        Game::BackendClient::ResetForTests();
        // Offline: a forced flush uploads nothing.
        ios::NetworkReachability::SetAnswer(true, 0);
    }
    void TearDown() override
    {
        // Loggers never unsubscribe; a later test must not write into this test's folder.
        ZorvaEngine::Application::s_LogCallbackHandler = nullptr;
        // The backend has to be idle before the client state is reset and the base fixture takes
        // the folder and the file system away beneath it.
        EXPECT_TRUE(Game::BackendClient::WaitUntilIdle(10000));
        Game::ClientState::ResetForTests();
        ios::NetworkReachability::UseHostInterfaces();
        FramesTest::TearDown();
    }
    Strings SdkCalls() { return Texts(Zorva::Kits::SdkCallLog::Calls()); }
    // The events the client state queued, oldest first; an external-data event with its data.
    static Strings Queued()
    {
        Strings names;
        auto* client = static_cast<Game::BackendClient*>(Game::ClientState::get_Instance()->get_Backend());
        // Without a backend there is no queue to copy, which reads as no events, so a test may ask
        // before the client state is initialised.
        if (client == nullptr)
            return names;
        for (Game::BackendEvent* event : *client->CopyQueue())
        {
            std::string name = event->get_name()->ToUtf8();
            Tarvik::Object* data = nullptr;
            // Only an event that carries a "data" parameter gets it added: external_data with
            // campaign=a reads "external_data(campaign=a)", while session_start stays a bare name.
            // The value must be a string for the cast.
            if (event->get_parameters()->TryGetValue(Str("data"), data))
                name += "(" + Tarvik::Cast<Tarvik::String>(data)->ToUtf8() + ")";
            names.push_back(name);
        }
        return names;
    }

    FixedClock m_Fixed;
};

// ---- error log ----

TEST_F(GameRunTest, OnlyErrorsAndExceptionsOfTheEngineLogBecomeOneRecordLineEach)
{
    // Creating the logger is enough to connect it to the engine's log; the test calls none of its
    // logging methods. Without a folder argument it writes to errors.log in the persistent data
    // path.
    auto* logger = Tarvik::New<Game::FileLogger>();
    EXPECT_EQ(DataPath("errors.log"), logger->filePath->ToUtf8());
    // The engine's own entry point for main-thread log messages.
    for (LogType type : {LogType::Warning, LogType::Log, LogType::Assert, LogType::Error, LogType::Exception})
        ZorvaEngine::Application::CallLogCallback(Str("broke"), Str("at Frame()"), type, true);
    const std::string text = ReadData("errors.log");
    // Five messages go in and two lines come out, Error as type 0 and Exception as type 4. Message
    // and stack trace are joined by a newline that stays escaped inside the JSON, so a record
    // never spans two lines and the file can be read back line by line.
    EXPECT_EQ("{\"LogType\":0,\"Time\":\"2031-07-08T09:10:11\",\"Message\":\"broke\\nat Frame()\"}\n"
              "{\"LogType\":4,\"Time\":\"2031-07-08T09:10:11\",\"Message\":\"broke\\nat Frame()\"}\n",
              text);
}

TEST_F(GameRunTest, TheFilterAndTheSwitchDecideWhatIsWritten)
{
    struct Case
    {
        bool enabled;
        LogType filter;
        LogType type;
        bool written;
    };
    // The filter names the least severe type that still passes: Error stops a Warning but lets an
    // Exception through, and Exception stops even an Error. The last two rows show the switch
    // winning over the filter, since a filter of Log would let both types pass.
    const Case cases[] = {
        {true, LogType::Log, LogType::Warning, true},     {true, LogType::Error, LogType::Warning, false},
        {true, LogType::Error, LogType::Exception, true}, {true, LogType::Exception, LogType::Error, false},
        {false, LogType::Log, LogType::Exception, false}, {false, LogType::Log, LogType::Error, false},
    };
    // This constructor takes the folder, not the file: the records are read back below from
    // errors.log inside it.
    auto* logger = Tarvik::New<Game::FileLogger>(Str(m_Documents.c_str()));
    for (const Case& c : cases)
    {
        logger->logEnabled = c.enabled;
        logger->filterLogType = c.filter;
        EXPECT_EQ(c.written, logger->IsLogTypeAllowed(c.type)) << int(c.filter) << " " << int(c.type);
    }
    // An exception passes a filter of Error, through its own entry with message and stack trace.
    logger->logEnabled = true;
    logger->filterLogType = LogType::Error;
    logger->LogException(Tarvik::New<Tarvik::InvalidOperationException>(Str("bad state")));
    // Type Log does not pass a filter of Error, so the line count below stays at one, the
    // exception's own record.
    logger->Log(Str("plain"), LogType::Log);
    const std::string text = ReadData("errors.log");
    // A find result of 0 means that the file begins with this text.
    EXPECT_EQ(0u, text.find("{\"LogType\":4,")) << text;
    EXPECT_NE(std::string::npos, text.find("bad state\\n")) << text;
    EXPECT_EQ(1, std::count(text.begin(), text.end(), '\n')) << text;
}

TEST_F(GameRunTest, ReplayEmptiesTheFileAndRepeatsErrorsInOrderSkippingBadLinesAndOtherTypes)
{
    // Of these seven lines two are replayed. The others are a record cut off inside its time, text
    // that is no JSON, a JSON null, a record of type 3 and an array. The last three parse well, so
    // the replay has to check what it got as well as whether it could be read.
    WriteData("errors.log", "{\"LogType\":0,\"Time\":\"2031-01-02T03:04:05\",\"Message\":\"first\"}\n"
                            "{\"LogType\":0,\"Time\":\"2031-01-02T03:04\n"
                            "not json at all\n"
                            "null\n"
                            "{\"LogType\":3,\"Time\":\"2031-01-02T03:04:06\",\"Message\":\"plain\"}\n"
                            "[1,2]\n"
                            "{\"LogType\":4,\"Time\":\"2031-01-02T03:04:07\",\"Message\":\"second\\nstack\"}\n");
    auto* logger = Tarvik::New<Game::FileLogger>();
    ClearLog();
    Tarvik::New<Game::ErrorLogReplay>(logger)->Run();
    // The file is emptied, not deleted: it still exists and reads as an empty text.
    EXPECT_TRUE(DataExists("errors.log"));
    EXPECT_EQ("", ReadData("errors.log"));
    // The T between date and time has become a space, and the escaped newline in the second
    // message is a real one again.
    EXPECT_EQ((Strings{"Previous run: Error at 2031-01-02 03:04:05\nfirst",
                       "Previous run: Exception at 2031-01-02 03:04:07\nsecond\nstack"}),
              Logged());

    // The replay's own entries are plain logs: nothing goes back into the file, and the next start replays
    // nothing.
    for (const std::string& line : Logged())
        ZorvaEngine::Application::CallLogCallback(Str(line.c_str()), Str(""), LogType::Log, true);
    ClearLog();
    // A new replay on the same logger stands for the next start of the game.
    Tarvik::New<Game::ErrorLogReplay>(logger)->Run();
    EXPECT_TRUE(Logged().empty());
    EXPECT_EQ("", ReadData("errors.log"));
}

TEST_F(GameRunTest, ReplayWithoutAFileDoesNothing)
{
    auto* replay = Tarvik::New<Game::ErrorLogReplay>(Tarvik::New<Game::FileLogger>());
    replay->Run();
    // After a run without a file the list of lines exists and is empty, so it can be read without
    // a null check. The run also creates no file.
    EXPECT_EQ(0, replay->lines->Count());
    EXPECT_FALSE(DataExists("errors.log"));
}

// ---- event parameters ----

class NamedState final : public Game::GameState
{
    // A flow state without behaviour of its own: it writes each Enter and Run into a journal
    // shared with the other states, which gives one order over all of them, and it ends only when
    // the test calls Finish.
    TARVIK_CLASS(NamedState, Game::GameState)

public:
    NamedState(int32_t kind, Tarvik::String* name, Tarvik::List<Tarvik::String*>* journal)
        : Game::GameState(kind), name(name), journal(journal)
    {
    }
    Tarvik::String* Name() override { return name; }
    void Enter(Tarvik::Object* payload) override
    {
        // A missing payload is written as empty brackets, the same text an empty string would
        // give. Any other payload must be a string.
        journal->Add(Tarvik::String::New(name->ToUtf8() + ".Enter(" +
                                         (payload == nullptr ? "" : Tarvik::Cast<Tarvik::String>(payload)->ToUtf8()) +
                                         ")"));
    }
    void Run(Game::StateTransition* given) override
    {
        // Kept because Finish has to hand this transition back to the flow. Run must therefore
        // have been called before Finish.
        transition = given;
        journal->Add(Tarvik::String::New(name->ToUtf8() + ".Run"));
    }
    void Finish(const char* payload)
    {
        // Raising OnFinished is what moves the flow on: a flow that listens enters and runs the
        // next state before this call returns, so a test can check the result on the following
        // line.
        OnFinished(this, Tarvik::New<Game::StateTransitionArgs>(transition, Str(payload)));
    }

    Tarvik::String* name = nullptr;
    Tarvik::List<Tarvik::String*>* journal = nullptr;
    Game::StateTransition* transition = nullptr;
};

// Three journalling states wired into a real game flow. The flow takes them as start-up, battle,
// menu, which is not the order of their kinds: start-up is 0, menu 1 and battle 2.
struct Flow
{
    Flow()
        : journal(Tarvik::New<Tarvik::List<Tarvik::String*>>()),
          startup(Tarvik::New<NamedState>(0, Str("Startup"), journal)),
          menu(Tarvik::New<NamedState>(1, Str("Menu"), journal)),
          battle(Tarvik::New<NamedState>(2, Str("Battle"), journal)),
          flow(Tarvik::New<Game::GameFlow>(startup, battle, menu))
    {
    }
    // The order of these members matters: they are initialised as declared, the states need the
    // journal and the flow needs the states.
    Tarvik::List<Tarvik::String*>* journal;
    NamedState* startup;
    NamedState* menu;
    NamedState* battle;
    Game::GameFlow* flow;
};

TEST_F(GameRunTest, RewardBundlesGiveOneKeyPerPartThatGivesSomething)
{
    auto* events = Game::EventParameters::get_Instance();
    // Repeated calls give the same object, so a flow set on it in one test stays there until it is
    // taken off.
    EXPECT_EQ(events, Game::EventParameters::get_Instance());

    auto* items = Tarvik::New<Game::RewardBundle>();
    // The second argument becomes the value and the third the number in the key: (1, 5, 12) gives
    // item_12 = 5, and (2, 3, 40) gives item_40 = 3.
    items->Upgrades->Add(Tarvik::New<Game::UnitUpgradeReward>(1, 5, 12));
    items->Upgrades->Add(Tarvik::New<Game::UnitUpgradeReward>(2, 3, 40));
    items->Bonuses->Add(Tarvik::New<Game::BonusReward>()); // kind 4: no key
    Game::EventDictionary* onlyItems = events->FromReward(items);
    EXPECT_EQ(2, onlyItems->Count());
    EXPECT_EQ(5, Tarvik::Unbox<int32_t>((*onlyItems)[Str("item_12")]));
    EXPECT_EQ(3, Tarvik::Unbox<int32_t>((*onlyItems)[Str("item_40")]));

    // An empty bundle gives an empty dictionary rather than null.
    EXPECT_EQ(0, events->FromReward(Tarvik::New<Game::RewardBundle>())->Count());

    auto* currencies = Tarvik::New<Game::RewardBundle>();
    currencies->Coins->Amount = 100;
    currencies->UnlimitedEnergy->Amount = 30;
    Game::EventDictionary* money = events->FromReward(currencies);
    EXPECT_EQ(2, money->Count());
    EXPECT_EQ(100, Tarvik::Unbox<int32_t>((*money)[Str("coins")]));
    EXPECT_EQ(30, Tarvik::Unbox<int32_t>((*money)[Str("unlimited_energy")]));
    // A currency the bundle was not given is left out altogether instead of being reported as
    // zero.
    EXPECT_FALSE(money->ContainsKey(Str("energy")));
}

TEST_F(GameRunTest, QuestListsAreNumberedFromOneAndStateNamesComeFromTheFlow)
{
    auto* events = Game::EventParameters::get_Instance();
    auto* quests = Tarvik::New<Tarvik::List<Game::TimedQuest*>>();
    EXPECT_EQ(0, events->FromQuestList(quests)->Count());
    for (int32_t i = 0; i < 3; ++i)
    {
        // The fields get different values for each quest so that a mixed-up field or index shows:
        // the third quest, with i = 2, has kind 7 + 2 = 9, target 10 * 3 = 30 and progress 2.
        auto* questTemplate = Tarvik::New<Game::TimedQuestTemplate>();
        questTemplate->Type = 7 + i;
        questTemplate->Target = 10 * (i + 1);
        auto* state = Tarvik::New<Game::TimedQuestState>(questTemplate, 1);
        state->Progress = i;
        quests->Add(Game::TimedQuestFactory::Create(nullptr, state, 0));
    }
    Game::EventDictionary* list = events->FromQuestList(quests);
    ASSERT_EQ(3, list->Count());
    // The list index starts at zero and the key at one, so quest_3 is the entry added with i = 2.
    auto* third = Tarvik::Cast<Game::EventDictionary>((*list)[Str("quest_3")]);
    ASSERT_NE(nullptr, third);
    EXPECT_EQ(9, Tarvik::Unbox<int32_t>((*third)[Str("quest_kind")]));
    EXPECT_EQ(30, Tarvik::Unbox<int32_t>((*third)[Str("quest_target")]));
    EXPECT_EQ(2, Tarvik::Unbox<int32_t>((*third)[Str("quest_count")]));
    EXPECT_TRUE(list->ContainsKey(Str("quest_1")) && list->ContainsKey(Str("quest_2")));

    events->SetGameFlow(nullptr);
    // The raised text has to begin with the exception's name. Without a flow the name query raises
    // instead of giving an empty name.
    EXPECT_EQ(0u, RaisedBy([&] { events->CurrentStateName(); }).find("NullReferenceException"));
    Flow f;
    events->SetGameFlow(f.flow);
    // The flow has to be started first, as the name asked for is that of its current state.
    f.flow->Start();
    EXPECT_EQ("Startup", Tarvik::Cast<Tarvik::String>(events->CurrentStateName())->ToUtf8());
    // The parameters object is shared, so this test's flow is taken off again before the test
    // ends.
    events->SetGameFlow(nullptr);
}

// ---- game flow ----

TEST_F(GameRunTest, FinishedStatesHandTheirPayloadToTheFixedNextStateThenStateChangedIsRaised)
{
    Flow f;
    int32_t changes = 0;
    std::string currentAtChange;
    // The handler reads the current state while the event is being raised. Finding Menu there, and
    // not Startup, shows that the flow switches first and tells its listeners afterwards. The
    // lambda holds references to locals, so the flow must raise nothing once this test is over.
    f.flow->add_StateChanged(Tarvik::Action<>::FromLambda(
        [&changes, &currentAtChange, &f]
        {
            ++changes;
            currentAtChange = f.flow->get_CurrentState()->Name()->ToUtf8();
        }));
    f.flow->Start();
    EXPECT_EQ(0, changes) << "starting is no change of state";
    f.startup->Finish("to menu");
    EXPECT_EQ(1, changes);
    EXPECT_EQ("Menu", currentAtChange);
    // Menu leads to battle and battle back to menu. The payload is only passed along and has no
    // part in choosing the next state.
    f.menu->Finish("level 1");
    f.battle->Finish("won");
    EXPECT_EQ(3, changes);
    EXPECT_EQ(f.menu, f.flow->get_CurrentState());
    // Enter comes before Run for each state, so the payload is there by the time the state runs.
    // Start gives the first state none, and each later one gets the text its predecessor finished
    // with.
    EXPECT_EQ((Strings{"Startup.Enter()", "Startup.Run", "Menu.Enter(to menu)", "Menu.Run", "Battle.Enter(level 1)",
                       "Battle.Run", "Menu.Enter(won)", "Menu.Run"}),
              Texts(f.journal));

    f.flow->Dispose();
    // The menu is the current state and would lead to battle. After Dispose the flow no longer
    // reacts, so the count stays at 3.
    f.menu->Finish("ignored");
    EXPECT_EQ(3, changes);
}

// ---- SDK bridges and the client state ----

TEST_F(GameRunTest, SocialSdkInitialisesUntilItIsUpThenReportsActivations)
{
    auto* social = Tarvik::New<Game::SocialSdk>();
    social->InitializeOrActivate();
    // Going into the pause makes no SDK call; the four calls below come from the start and the
    // resume, two each.
    social->OnPause(true);
    social->OnPause(false); // resumed before the first initialisation completed: a second one
    EXPECT_EQ((Strings{"Social.IsInitialized", "Social.Init", "Social.IsInitialized", "Social.Init"}), SdkCalls());

    Zorva::Kits::SdkCallLog::Clear();
    ClearLog();
    // Both initialisations are still waiting, and this one completion answers them both. That is
    // why the log line and the activation each appear twice.
    Zorva::Kits::SocialSdkKit::FinishInit(true);
    EXPECT_EQ((Strings{"Social SDK initialised: True", "Social SDK initialised: True"}), Logged());
    EXPECT_EQ((Strings{"Social.IsInitialized", "Social.ActivateApp", "Social.IsInitialized", "Social.ActivateApp"}),
              SdkCalls());

    Zorva::Kits::SdkCallLog::Clear();
    // With the SDK up, a resume goes straight to the activation and starts no further
    // initialisation.
    social->OnPause(false);
    EXPECT_EQ((Strings{"Social.IsInitialized", "Social.ActivateApp"}), SdkCalls());
}

TEST_F(GameRunTest, SocialSdkThatFailsToStartReportsNoActivation)
{
    Tarvik::New<Game::SocialSdk>()->InitializeOrActivate();
    Zorva::Kits::SdkCallLog::Clear();
    ClearLog();
    // The completion handler logs the result and then asks the SDK itself whether it is up. As it
    // is not, the check is the last call and no activation follows.
    Zorva::Kits::SocialSdkKit::FinishInit(false);
    EXPECT_EQ((Strings{"Social SDK initialised: False"}), Logged());
    EXPECT_EQ((Strings{"Social.IsInitialized"}), SdkCalls());
}

TEST_F(GameRunTest, ConversionDataWaitsForTheClientStateAndIsForwardedOnce)
{
    auto* receiver = Tarvik::New<Game::AttributionCallbackReceiver>();
    auto* sdk = Tarvik::New<Game::AttributionSdk>(Str("dev-key"), Str("store-id"));
    sdk->Initialize(receiver);
    EXPECT_EQ((Strings{"Attribution.Init", "Attribution.SetIsDebug(False)", "Attribution.StartSdk"}), SdkCalls());

    // Both arrive before the client state is ready. Only the first leaves a deferred action, and
    // it is the first one's data, campaign=a, that is reported later; campaign=b is dropped.
    receiver->OnConversionData(Str("campaign=a"));
    receiver->OnConversionData(Str("campaign=b"));
    auto* state = Game::ClientState::get_Instance();
    EXPECT_FALSE(state->get_IsInitialized()) << "not ready: nothing is reported yet";
    EXPECT_EQ(1, state->get_DeferredActions()->Count());

    // Initialising runs the deferred actions and empties their list, so the event is in the queue
    // as soon as this returns.
    state->Initialize(Tarvik::New<Game::PlayerProfile>(), true);
    EXPECT_EQ((Strings{"external_data(campaign=a)"}), Queued());
    EXPECT_EQ(0, state->get_DeferredActions()->Count());

    receiver->OnConversionData(Str("campaign=c"));
    EXPECT_EQ((Strings{"external_data(campaign=a)"}), Queued()) << "forwarded once";
}

TEST_F(GameRunTest, ConversionDataForAReadyClientStateIsReportedAtOnce)
{
    // Here the client state is ready before any data comes, the reverse of the test above, so the
    // receiver has nothing to wait for and the event is queued within the callback.
    Game::ClientState::get_Instance()->Initialize(Tarvik::New<Game::PlayerProfile>(), true);
    auto* receiver = Tarvik::New<Game::AttributionCallbackReceiver>();
    Tarvik::New<Game::AttributionSdk>()->Initialize(receiver);
    receiver->OnConversionData(Str("organic"));
    EXPECT_EQ((Strings{"external_data(organic)"}), Queued());
}

// ---- bootstrap ----

// A screen of a given size and density that remembers the resolutions asked of it.
class FakeScreen final : public ScreenManager
{
public:
    int32_t GetWidth() const override { return width; }
    int32_t GetHeight() const override { return height; }
    float GetDPI() const override { return dpi; }
    // Records the request and leaves width and height as they are. A test that wants the screen to
    // follow a request sets the new size itself.
    void RequestResolution(int32_t w, int32_t h, int32_t mode, int32_t refresh) override
    {
        requests.push_back({w, h, mode, refresh});
    }

    int32_t width = 0;
    int32_t height = 0;
    float dpi = 0.0f;
    std::vector<std::vector<int32_t>> requests;
};

// Runs the bootstrap against the fake screen. The engine's own screen manager is kept in
// m_Previous and put back in TearDown, because m_Screen ends with the fixture and must not stay
// installed after it.
class BootstrapTest : public GameRunTest
{
protected:
    void SetUp() override
    {
        GameRunTest::SetUp();
        m_Previous = GetScreenManagerPtr();
        SetScreenManager(&m_Screen);
        // The bootstrap keeps the first size it captured in static state. Forgetting it makes the
        // next cap start from the fake screen's size instead of one from an earlier test.
        Game::GameBootstrap::ForgetOriginalSize();
        // The reminder records live in the preferences, which outlast a test: each test starts without any.
        ZorvaEngine::PlayerPrefs::DeleteKey(Str(Game::NotificationPlatform::kRecordsKey));
        ZorvaEngine::PlayerPrefs::DeleteKey(Str(Game::NotificationPlatform::kLastScheduledKey));
    }
    void TearDown() override
    {
        Game::GameBootstrap::ForgetOriginalSize();
        SetScreenManager(m_Previous);
        GameRunTest::TearDown();
    }

    // Wires only the social SDK, the signal bus and the profile, enough for the session and focus
    // messages. A test that runs Initialize to its end adds the other services. The caller
    // destroys the game object when it is done.
    Game::GameBootstrap* MakeBootstrap()
    {
        auto* object = Tarvik::New<ZorvaEngine::GameObject>(Str("Boot"));
        auto* boot = object->AddComponent<Game::GameBootstrap>();
        // The tests send its messages themselves: the engine's start phase must not run it half wired.
        boot->set_enabled(false);
        boot->socialSdk = Tarvik::New<Game::SocialSdk>();
        boot->signalBus = Tarvik::New<Zorva::Kits::SignalBus>();
        boot->profile = Tarvik::New<Game::PlayerProfile>();
        return boot;
    }

    FakeScreen m_Screen;
    ScreenManager* m_Previous = nullptr;
};

TEST_F(BootstrapTest, CapResolutionKeepsTheDensityAtThreeHundredFromTheFirstCapturedSize)
{
    struct Case
    {
        float dpi;
        int32_t width, height;
        std::vector<std::vector<int32_t>> requests;
    };
    // Each side is multiplied by 300 / dpi and the fraction dropped: at 460, 1242 * 300 / 460 =
    // 810 and 2688 * 300 / 460 = 1753.04, so 1753. A density of exactly 300 needs no cap, and one
    // of 0 gives nothing to scale by; neither makes a request. The last two numbers are the mode
    // and the refresh rate.
    const Case cases[] = {
        {300.0f, 1242, 2688, {}},
        {0.0f, 1242, 2688, {}},
        {460.0f, 1242, 2688, {{810, 1753, 1, 0}}},
        // 1000 * 300 / 301 = 996.68..., 2000 * 300 / 301 = 1993.35...
        {301.0f, 1000, 2000, {{996, 1993, 1, 0}}},
    };
    for (const Case& c : cases)
    {
        // Otherwise a case could be scaled from the size captured in an earlier one.
        Game::GameBootstrap::ForgetOriginalSize();
        m_Screen.requests.clear();
        m_Screen.dpi = c.dpi;
        m_Screen.width = c.width;
        m_Screen.height = c.height;
        Game::GameBootstrap::CapResolution();
        EXPECT_EQ(c.requests, m_Screen.requests) << c.dpi;
    }
    // The screen now reports the reduced size; a second cap still starts from 1000 x 2000.
    m_Screen.width = 996;
    m_Screen.height = 1993;
    Game::GameBootstrap::CapResolution();
    ASSERT_EQ(2u, m_Screen.requests.size());
    // Starting from the reduced width would give 996 * 300 / 301 = 992.69, so 992, and each
    // further cap would shrink the picture again.
    EXPECT_EQ(m_Screen.requests[0], m_Screen.requests[1]);
    EXPECT_FLOAT_EQ(1000.0f, Game::GameBootstrap::get_OriginalWidth());
}

TEST_F(BootstrapTest, FocusLostThenGainedEndsTheSessionWithAFlushAndBeginsItAgain)
{
    Game::GameBootstrap* boot = MakeBootstrap();
    Strings signals;
    boot->signalBus->Subscribe<Game::ApplicationFocusLost>(
        Tarvik::Action<>::FromLambda([&signals] { signals.push_back("lost"); }));
    boot->signalBus->Subscribe<Game::ApplicationFocusGained>(
        Tarvik::Action<>::FromLambda([&signals] { signals.push_back("gained"); }));

    boot->BeginSession();
    boot->OnApplicationFocus(true); // the engine's first focus message finds the session open
    boot->OnApplicationFocus(false);
    boot->EndSession(); // no session open: nothing
    boot->OnApplicationFocus(true);
    // One session: the focus came back within the half hour, so its end stays pending.
    EXPECT_EQ((Strings{"session_start"}), Queued());
    EXPECT_NE(nullptr, Game::ClientState::get_Instance()->get_Data()->pendingSessionEnd);
    // The second begin resumes the session that was left and does not count as a new one.
    EXPECT_EQ(1, Game::ClientState::get_Instance()->get_Data()->get_sessionCount());
    // The signals follow the focus messages one for one, even where the session does not change:
    // the first "gained" comes while it is already open. BeginSession and EndSession called
    // directly send none.
    EXPECT_EQ((Strings{"gained", "lost", "gained"}), signals);
    EXPECT_TRUE(boot->sessionActive);
    // The focus flag is the social SDK's pause flag: only the loss starts (or activates) it.
    // The client state's start asks the attribution SDK for its install id.
    EXPECT_EQ((Strings{"Attribution.GetInstallId", "Social.IsInitialized", "Social.Init"}), SdkCalls());
    ZorvaEngine::Object::DestroyImmediate(boot->get_gameObject());
}

TEST_F(BootstrapTest, OnlyTheFirstStateChangeDestroysTheSplashAndSetsTheTweenCapacities)
{
    Game::GameBootstrap* boot = MakeBootstrap();
    Flow f;
    boot->gameFlow = f.flow;
    auto* splash = Tarvik::New<ZorvaEngine::GameObject>(Str("Splash"));
    boot->splash = splash;
    // Has to come before the start-up state finishes, since that is the change the handler waits
    // for.
    boot->ListenForFirstStateChange();
    f.flow->Start();
    // Starting the flow raises no state change, so the handler has not run yet.
    EXPECT_FALSE(Zorva::Kits::TweenKit::IsInitialized());

    f.startup->Finish("");
    EXPECT_TRUE(ZorvaEngine::Object::op_Inequality(splash, nullptr)) << "still there until the frame ends";
    // The destruction is only queued by the state change; the end of the frame carries it out. No
    // time has to pass, so the phases run without moving the clock.
    RunPhases();
    // The local pointer itself never changes. The engine's comparison treats a destroyed object as
    // equal to null, which a plain pointer test would not show.
    EXPECT_TRUE(ZorvaEngine::Object::op_Equality(splash, nullptr)) << "destroyed at the end of the frame";
    EXPECT_TRUE(Zorva::Kits::TweenKit::IsInitialized());
    EXPECT_EQ(1000, Zorva::Kits::TweenKit::TweenCapacity());
    EXPECT_EQ(200, Zorva::Kits::TweenKit::SequenceCapacity());
    EXPECT_TRUE(Game::TweenModuleSetup::s_Initialized) << "the path handler is given to the kit with it";

    // Marker values: if the handler ran again on one of the next two changes, it would set the
    // capacity back to 1000.
    Zorva::Kits::TweenKit::SetCapacity(5, 5);
    f.menu->Finish("");
    f.battle->Finish("");
    EXPECT_EQ(5, Zorva::Kits::TweenKit::TweenCapacity()) << "later changes do not reach the handler";
    ZorvaEngine::Object::DestroyImmediate(boot->get_gameObject());
}
TEST_F(BootstrapTest, AMissingServiceStopsTheStartWithANullReferenceAfterTheStepsBeforeIt)
{
    Game::GameBootstrap* boot = MakeBootstrap();
    boot->profile = Tarvik::New<Game::PlayerProfile>();
    // Without the level progress: the session opens, then the fifth step raises and nothing after it runs.
    EXPECT_EQ(0u, RaisedBy([&] { boot->Initialize(); }).find("NullReferenceException"));
    // The steps done before the exception are not undone: the session stays open.
    EXPECT_TRUE(boot->sessionActive);
    // The one call made is the client state's question for the install id, which belongs to
    // opening the session.
    EXPECT_EQ((Strings{"Attribution.GetInstallId"}), SdkCalls()) << "the SDK steps come later";
    ZorvaEngine::Object::DestroyImmediate(boot->get_gameObject());
}

TEST_F(BootstrapTest, InitializeOpensTheSessionUnlocksTheFirstLevelStartsTheFlowThenTheServices)
{
    Game::GameBootstrap* boot = MakeBootstrap();
    Flow f;
    // One profile is shared by the bootstrap, the level progress and the review prompt, so all
    // three work on the same player data.
    auto* profile = Tarvik::New<Game::PlayerProfile>();
    boot->gameFlow = f.flow;
    boot->profile = profile;
    boot->levelProgress = Tarvik::New<Game::LevelProgressStore>(profile);
    boot->errorLogReplay = Tarvik::New<Game::ErrorLogReplay>(Tarvik::New<Game::FileLogger>());
    boot->reminderSetup = Tarvik::New<Game::ReminderSetup>();
    boot->reminderSetup->messageBus = boot->signalBus;
    boot->reviewPrompt = Tarvik::New<Game::ReviewPrompt>();
    // These objects are created by hand, so the fields they need are filled in here before
    // Initialize uses them.
    boot->reviewPrompt->profile = profile;
    boot->reviewPrompt->signalBus = boot->signalBus;
    boot->attributionSdk = Tarvik::New<Game::AttributionSdk>(Str("dev-key"), Str("store-id"));
    boot->attributionListener = Tarvik::New<Game::AttributionCallbackReceiver>();
    boot->splash = Tarvik::New<ZorvaEngine::GameObject>(Str("Splash"));
    // The same screen as in the 460 case of the resolution test, hence the same request for 810 x
    // 1753 below.
    m_Screen.dpi = 460.0f;
    m_Screen.width = 1242;
    m_Screen.height = 2688;

    boot->Initialize();
    EXPECT_EQ((std::vector<std::vector<int32_t>>{{810, 1753, 1, 0}}), m_Screen.requests);
    EXPECT_TRUE(boot->sessionActive);
    EXPECT_EQ((Strings{"session_start"}), Queued());
    EXPECT_EQ(1, Game::ClientState::get_Instance()->get_Data()->get_launchCount());
    EXPECT_EQ(1, boot->levelProgress->get_MaxUnlockedLevel());
    // Only the start-up state has been entered; Initialize starts the flow and leaves it there
    // until that state finishes.
    EXPECT_EQ((Strings{"Startup.Enter()", "Startup.Run"}), Texts(f.journal));
    // The order shows the order of the steps: the install id while the session opens, then the
    // social SDK, and the attribution SDK last.
    EXPECT_EQ((Strings{"Attribution.GetInstallId", "Social.IsInitialized", "Social.Init", "Attribution.Init",
                       "Attribution.SetIsDebug(False)", "Attribution.StartSdk"}),
              SdkCalls());
    // Initialize hands the flow to the shared event parameters, which is why the test takes it off
    // again at its end.
    EXPECT_EQ(f.flow, Game::EventParameters::get_Instance()->gameFlow);
    EXPECT_EQ(2, boot->reminderSetup->scheduler->platform->get_Records()->Count()) << "the start reminders are set";

    // Each change of state is logged with the new state's name; the first one also removes the splash.
    ClearLog();
    // Start-up leads to menu and menu to battle, so two changes are logged. The log lines are
    // there at once, while the splash goes only when the frame's phases run.
    f.startup->Finish("");
    f.menu->Finish("");
    EXPECT_EQ((Strings{"GameFlow.StateChanged: Menu", "GameFlow.StateChanged: Battle"}), Logged());
    RunPhases();
    EXPECT_TRUE(ZorvaEngine::Object::op_Equality(boot->splash, nullptr));
    Game::EventParameters::get_Instance()->SetGameFlow(nullptr);
    ZorvaEngine::Object::DestroyImmediate(boot->get_gameObject());
}
} // namespace gamerun

// Stands outside the namespace, so the class is named in full.
TARVIK_REGISTER(gamerun::NamedState, kitstest::kTestImage, "GameTests", "NamedState") {}
