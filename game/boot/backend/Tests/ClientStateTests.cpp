// The client state over the backend client: the first start, launches and sessions across focus changes,
// attempts per level and the pending level event of a game killed mid-level, the old-format file, and the
// catalogue of reports with the parameters each carries.

#include "game/boot/backend/Tests/BackendFixture.h"

#include "game/board/config/Boosters.h"
#include "game/boot/GameFlow.h"
#include "game/boot/backend/EventParameters.h"
#include "game/boot/backend/ReportedEvents.h"
#include "game/boot/profile/LevelIds.h"
#include "game/boot/profile/ProfileStore.h"
#include "game/meta/timedquests/TimedQuest.h"
#include "game/meta/timedquests/TimedQuestFactory.h"
#include "game/meta/timedquests/TimedQuestState.h"

#include "Tests/Support/LoopbackBackendServer.h"

#include "Platform/Kits/Injection/ProjectContext.h"

#include "Tarvik/Registration.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace backendtest
{
// A state of the game flow that only has a name, for the reports that carry the current state.
class NamedFlowState final : public Game::GameState
{
    TARVIK_CLASS(NamedFlowState, Game::GameState)

public:
    NamedFlowState(int32_t kind, const char* text) : Game::GameState(kind), name(Tarvik::String::New(text)) {}
    // The reports that carry the flow's state write this text: the flow of the later fixture
    // starts in the state made with "Startup", so its shop reports hold "state":"Startup".
    Tarvik::String* Name() override { return name; }
    void Enter(Tarvik::Object*) override {}
    void Run(Game::StateTransition*) override {}

    Tarvik::String* name = nullptr;
};
} // namespace backendtest

TARVIK_REGISTER(backendtest::NamedFlowState, kitstest::kTestImage, "BackendTests", "NamedFlowState") {}

namespace
{
using namespace backendtest;
using Game::BackendClient;
using Game::BackendEvent;
using Game::ClientState;
namespace events = Game::events;

// The tests look at the client's data in memory through get_Data and in the JSON file through
// StateFile. Memory alone would not show that a change was saved, and a killed game has nothing
// but the file to start from.
class ClientStateTest : public BackendTest
{
protected:
    static std::vector<BackendEvent*> Queue()
    {
        std::vector<BackendEvent*> queued;
        for (BackendEvent* event : *Client()->CopyQueue())
            queued.push_back(event);
        return queued;
    }
    static BackendEvent* Last()
    {
        const std::vector<BackendEvent*> queued = Queue();
        return queued.empty() ? nullptr : queued.back();
    }
    static std::string Text(BackendEvent* event, const char* key)
    {
        auto* text = Tarvik::As<Tarvik::String>(Parameter(event, key));
        return text != nullptr ? text->ToUtf8() : "<no text>";
    }
    // The event's own parameters as the upload writes them.
    static std::string OwnJson(BackendEvent* event)
    {
        auto* own = Tarvik::New<Game::EventDictionary>();
        int32_t index = 0;
        // The first 17 entries are the common parameters, device_id to advertising_id in the
        // record text further down, and what follows belongs to the event. The cut goes by
        // position, so it needs the dictionary to list its entries in the order they were set. If
        // a common parameter is added and 17 stays, that parameter shows up in the JSON the report
        // tests compare.
        for (auto& entry : *event->get_parameters())
            if (index++ >= 17)
                own->Set(entry.key, entry.value);
        return Zorva::Kits::JsonConvert::SerializeObject(own)->ToUtf8();
    }
    static std::string JsonOf(Tarvik::Object* value)
    {
        return Zorva::Kits::JsonConvert::SerializeObject(value)->ToUtf8();
    }
    rapidjson::Document StateFile() const
    {
        // Each call parses the file again, so the result shows what is on disk at that moment. In
        // an expression such as StateFile()["launchCount"].GetInt() the document is a temporary
        // that ends with the statement, so a reference to one of its members must not be kept.
        rapidjson::Document document;
        document.Parse(ReadData("state/client.json").c_str());
        return document;
    }
    // A new run of the game: the batches of this one have ended and the singletons start over.
    static void Restart()
    {
        // The wait comes first, so no batch is still at work when its client is dropped. A failed
        // ASSERT_TRUE leaves only this function: the resets are skipped and the calling test goes
        // on. The files are not touched, which is how the next run finds what this one saved.
        ASSERT_TRUE(BackendClient::WaitUntilIdle(10000));
        ClientState::ResetForTests();
        BackendClient::ResetForTests();
    }
};

TEST_F(ClientStateTest, TheFirstStartMakesTheFileCountsTheLaunchAndTheFirstFocusStartsASession)
{
    EXPECT_FALSE(DataExists("state"));
    ClientState* state = ClientState::get_Instance();
    ASSERT_TRUE(DataExists("state/client.json"));
    EXPECT_TRUE(state->get_Data()->levelIdsMigrated);
    EXPECT_TRUE(StateFile()["levelIdsMigrated"].GetBool());
    EXPECT_FALSE(state->get_IsInitialized());
    EXPECT_EQ(0u, RaisedBy([&] { state->ReportShopOpened(); }).find("NullReferenceException"))
        << "a report before Initialize finds no backend client";

    state->Initialize(m_Profile, true);
    EXPECT_TRUE(state->get_IsInitialized());
    EXPECT_EQ(1, state->get_Data()->get_launchCount());
    EXPECT_EQ(1, StateFile()["launchCount"].GetInt()) << "saved at once";
    EXPECT_TRUE(QueuedNames(Client()).empty());

    state->OnFocusChanged(true);
    EXPECT_EQ(1, state->get_Data()->get_sessionCount());
    EXPECT_EQ(1, StateFile()["sessionCount"].GetInt());
    ASSERT_EQ(std::vector<std::string>{events::kSessionStart}, QueuedNames(Client()));
    // The session start itself carries session count 1, so the count has to go up before the event
    // is built; the other way round it would say 0.
    EXPECT_EQ(1, Tarvik::Unbox<int32_t>(Parameter(Last(), Game::RequestContext::kSessionCountKey)));
    EXPECT_TRUE(OwnKeys(Last()).empty());

    // A second initialisation in the same run builds no second client and counts no launch.
    Game::IBackendClient* client = state->get_Backend();
    state->Initialize(m_Profile, true);
    EXPECT_EQ(client, state->get_Backend());
    EXPECT_EQ(1, state->get_Data()->get_launchCount());
}

TEST_F(ClientStateTest, FocusBackWithinHalfAnHourContinuesTheSessionAndLaterEndsIt)
{
    ClientState* state = Initialized();
    state->OnFocusChanged(true);
    m_Time.Advance(95);
    state->OnFocusChanged(false);
    ASSERT_NE(nullptr, state->get_Data()->pendingSessionEnd);
    EXPECT_EQ("95", Text(state->get_Data()->pendingSessionEnd, events::kSessionLengthKey));
    EXPECT_TRUE(StateFile()["pendingSessionEnd"].IsObject()) << "the pending end is kept in the file";

    m_Time.Advance(10 * 60);
    state->OnFocusChanged(true);
    EXPECT_EQ(std::vector<std::string>{events::kSessionStart}, QueuedNames(Client())) << "10 minutes: no report";
    EXPECT_EQ(1, state->get_Data()->get_sessionCount());

    // The next focus loss replaces the pending end with a longer one.
    m_Time.Advance(20);
    state->OnFocusChanged(false);
    // 715 is 95 + 600 + 20: the length runs on from the first focus, and the ten minutes in the
    // background count too. The event is built anew, as the one from the first focus loss would
    // still say 95.
    EXPECT_EQ("715", Text(state->get_Data()->pendingSessionEnd, events::kSessionLengthKey));

    // 31 minutes are 1860 seconds, past the half hour of 1800, so this focus gain queues the held
    // session end and then a new start. The end goes first, which is why it is found at index 1.
    // Its length stays 715 and does not become 2575 with the 1860 seconds added.
    m_Time.Advance(31 * 60);
    state->OnFocusChanged(true);
    EXPECT_EQ((std::vector<std::string>{events::kSessionStart, events::kSessionEnd, events::kSessionStart}),
              QueuedNames(Client()));
    EXPECT_EQ("715", Text(Queue()[1], events::kSessionLengthKey)) << "the length measured at the focus loss";
    EXPECT_EQ(2, state->get_Data()->get_sessionCount());
    EXPECT_EQ(nullptr, state->get_Data()->pendingSessionEnd);
    EXPECT_TRUE(StateFile()["pendingSessionEnd"].IsNull());
}

TEST_F(ClientStateTest, APendingEndWithAnUnreadableTimeIsLoggedAndDroppedAndTheSessionGoesOn)
{
    ClientState* state = Initialized();
    // A readable time looks like 2030-05-06 12:00:00. The first text puts the day first and uses
    // dots, the second has a T where the space belongs, and the third has the right shape but
    // names 30 February, so a check of the shape alone would not reject it.
    for (const char* time : {"06.05.2030 12:00:00", "2030-05-06T12:00:00", "2030-02-30 12:00:00", ""})
    {
        ClearLog();
        BackendEvent* end = state->CreateEvent(Tarvik::String::New(events::kSessionEnd), nullptr);
        end->set_createdAt(Tarvik::String::New(time));
        state->get_Data()->pendingSessionEnd = end;
        const size_t before = QueuedNames(Client()).size();
        state->OnFocusChanged(true);
        EXPECT_EQ(std::vector<std::string>{ClientState::kBadSessionEndMessage}, Logged()) << time;
        EXPECT_EQ(nullptr, state->get_Data()->pendingSessionEnd) << time;
        EXPECT_TRUE(StateFile()["pendingSessionEnd"].IsNull()) << time;
        // One event more than before, and that one a session start: the dropped end is not queued.
        // Counting from before keeps the check right while the starts of earlier rounds pile up in
        // the queue.
        ASSERT_EQ(before + 1, QueuedNames(Client()).size()) << time;
        EXPECT_EQ(events::kSessionStart, QueuedNames(Client()).back()) << time;
    }
}

TEST_F(ClientStateTest, ALevelStartedTwiceIsReportedRepeatedWithTwoAttempts)
{
    ClientState* state = Initialized();
    auto* boosters = Tarvik::New<Tarvik::List<Game::Booster*>>();
    Game::Booster* bomb = Game::BoosterFactory::Create(2, 1);
    bomb->set_Count(3);
    boosters->Add(bomb);
    state->OnLevelStarted(1002, boosters);
    BackendEvent* first = Last();
    EXPECT_EQ(events::kLevelStart, first->get_name()->ToUtf8());
    EXPECT_EQ((std::vector<std::string>{events::kLevelKey, events::kRepeatedKey, events::kBoostersKey}),
              OwnKeys(first));
    EXPECT_EQ(1002, Tarvik::Unbox<int32_t>(Parameter(first, events::kLevelKey)));
    EXPECT_EQ("False", Text(first, events::kRepeatedKey));
    // The booster made with 2 and given a count of 3 is written as {"2":3}: the first argument to
    // Create is the key, the count the value.
    EXPECT_EQ("{\"2\":3}", JsonOf(Parameter(first, events::kBoostersKey)));

    state->OnLevelStarted(1002, nullptr);
    EXPECT_EQ("True", Text(Last(), events::kRepeatedKey));
    EXPECT_EQ(2, state->get_Data()->AttemptsOf(1002));
    EXPECT_EQ(2, StateFile()["attemptsByLevel"]["1002"].GetInt());
    BackendEvent* pending = state->get_Data()->pendingLevelEvent;
    ASSERT_NE(nullptr, pending);
    EXPECT_EQ(events::kLevelAbandoned, pending->get_name()->ToUtf8());
    // The second start replaced the pending event with one that says 2 attempts, so the attempt is
    // counted before the event is built. Each start prepares this abandoned event in advance,
    // because a killed game gets no chance to write it.
    EXPECT_EQ(2, Tarvik::Unbox<int32_t>(Parameter(pending, events::kAttemptsKey)));
}

TEST_F(ClientStateTest, AGameKilledDuringALevelQueuesItsAbandonedEventAtTheNextStartAfterTheDeferredReports)
{
    ClientState* state = Initialized();
    state->OnFocusChanged(true);
    state->OnLevelStarted(2003, nullptr);
    state->get_Counters()->set_score(450); // after the start: the pending event keeps the score it had then
    Restart();

    ClientState* next = ClientState::get_Instance();
    ASSERT_NE(nullptr, next->get_Data()->pendingLevelEvent) << "read back from the file";
    next->get_DeferredActions()->Add(Tarvik::Action<>::FromLambda(
        [] { ClientState::get_Instance()->ReportExternalData(Tarvik::String::New("deferred")); }));
    next->Initialize(m_Profile, true);
    // Initialize runs the deferred actions before it queues the pending level event, hence the
    // external data ahead of the abandoned level. The first two names come from the run before the
    // restart, whose events the new client still holds.
    EXPECT_EQ((std::vector<std::string>{events::kSessionStart, events::kLevelStart, events::kExternalData,
                                        events::kLevelAbandoned}),
              QueuedNames(Client()));
    BackendEvent* abandoned = Last();
    // Numbers read back from the JSON file unbox as int64_t, where the same parameters set during
    // a run unbox as int32_t in the tests above.
    EXPECT_EQ(2003, Tarvik::Unbox<int64_t>(Parameter(abandoned, events::kLevelKey)))
        << "read back as the file holds it";
    EXPECT_EQ(0, Tarvik::Unbox<int64_t>(Parameter(abandoned, events::kScoreKey)));
    EXPECT_EQ(1, Tarvik::Unbox<int64_t>(Parameter(abandoned, events::kAttemptsKey)));
    EXPECT_EQ(2, next->get_Data()->get_launchCount());
    EXPECT_EQ(nullptr, next->get_Data()->pendingLevelEvent);
    EXPECT_TRUE(StateFile()["pendingLevelEvent"].IsNull());
}

TEST_F(ClientStateTest, AnOldFormatFileMigratesItsLevelKeysOnceAndABrokenOneStartsOver)
{
    m_Folder.MakeFolder("Documents/state");
    WriteData("state/client.json", R"({"sessionCount": 4, "launchCount": 3, "attemptsByLevel": {"40": 2, "70": 5}})");
    const int32_t fortieth = Game::LevelIds::FromLegacyNumber(40);
    const int32_t seventieth = Game::LevelIds::FromLegacyNumber(70);
    // If the conversion returned 40 for 40, the comparison below would pass without a migration
    // having happened.
    ASSERT_NE(40, fortieth);
    const std::map<int32_t, int32_t> migrated{{fortieth, 2}, {seventieth, 5}};
    const auto attempts = []
    {
        // The counts go through a std::map so that the comparison does not depend on the
        // dictionary's order. The instance is fetched on each call and not captured: after a
        // Restart the old one is gone and the call reads the file anew.
        std::map<int32_t, int32_t> counts;
        for (auto& entry : *ClientState::get_Instance()->get_Data()->attemptsByLevel)
            counts[entry.key] = entry.value;
        return counts;
    };
    EXPECT_EQ(migrated, attempts());
    EXPECT_EQ(4, ClientState::get_Instance()->get_Data()->get_sessionCount());
    EXPECT_TRUE(StateFile()["levelIdsMigrated"].GetBool()) << "the file says migrated";
    Restart();
    // The file now says migrated, so its keys are taken as they are. A second conversion would put
    // the new id of 40 through FromLegacyNumber again and could attach its 2 attempts to another
    // level.
    EXPECT_EQ(migrated, attempts()) << "migrated once";

    struct Case
    {
        const char* text;
        const char* what;
    } const cases[] = {
        {"", "empty"},
        {"{\"sessionCount\": ", "cut short"},
        {"null", "nothing"},
        {"[1, 2]", "an array"},
        {"{\"attemptsByLevel\": {\"x\": 1}}", "a key that is no number"},
    };
    for (const Case& c : cases)
    {
        // Restart has to come before the write: it drops the instance of the round before, and the
        // next get_Instance then reads this text. The last text is valid JSON, yet its key x
        // cannot be a level id, and that is enough to discard the record.
        Restart();
        WriteData("state/client.json", c.text);
        Game::ClientStateData* data = ClientState::get_Instance()->get_Data();
        EXPECT_EQ(0, data->get_sessionCount()) << c.what;
        EXPECT_EQ(0, data->attemptsByLevel->Count()) << c.what;
        EXPECT_TRUE(StateFile()["levelIdsMigrated"].GetBool()) << c.what << ": overwritten with a fresh record";
    }
}

TEST_F(ClientStateTest, CountersResetForALevelAndCountUsesWithoutAnEntryForMinusOne)
{
    Game::ClientCounters* counters = ClientState::get_Instance()->get_Counters();
    counters->set_score(50);
    counters->set_turnLimit(20);
    counters->set_bonus(9);
    counters->set_restarted(true);
    counters->Increment(4);
    counters->get_countsByUnitKind()->Set(2, 3);
    counters->SetLatest(0, Tarvik::String::New("kept"));
    // Reset clears the bonus, the restarted flag, the increments and both count tables. Score,
    // turn limit and the latest texts stay, so a caller cannot count on Reset for a score of 0.
    counters->Reset();
    EXPECT_EQ(0, counters->get_bonus());
    EXPECT_FALSE(counters->get_restarted());
    EXPECT_EQ(0, counters->get_incrementCount());
    EXPECT_EQ(0, counters->get_countsById()->Count());
    EXPECT_EQ(0, counters->get_countsByUnitKind()->Count());
    EXPECT_EQ(50, counters->get_score());
    EXPECT_EQ(20, counters->get_turnLimit());
    EXPECT_EQ(1, counters->get_latestByIndex()->Count());

    // The argument -1 raises the total but gets no entry: after -1, 3 and 3 the total is 3 while
    // the table holds {"3":2}. The table's sum can thus be smaller than the total.
    counters->Increment(-1);
    counters->Increment(3);
    counters->Increment(3);
    EXPECT_EQ(3, counters->get_incrementCount());
    EXPECT_EQ("{\"3\":2}", JsonOf(counters->get_countsById()));
}

// The record's text, the event's own GUID put aside: the same in the file as in a bound store, and the same
// as the files older runs wrote.
TEST_F(ClientStateTest, TheRecordIsTheSameTextInItsFileAndInABoundStoreAndTheStoreKeepsItAlone)
{
    const auto runOfOneLevel = [this]
    {
        ClientState* state = Initialized();
        state->OnFocusChanged(true);
        state->OnLevelStarted(1002, nullptr);
        // The first Restart drops the state in memory, so readBack comes from the file or the
        // store and not from the run that wrote it. The second leaves no instance behind, so the
        // next run picks up whatever store is bound by then.
        Restart();
        Game::ClientStateData* readBack = ClientState::get_Instance()->get_Data();
        Restart();
        return readBack;
    };
    // The values that differ between runs and hosts.
    const auto masked = [](std::string text)
    {
        // Each name is searched with its quotes, colon, space and opening quote, so device does
        // not match device_id. The value up to the next quote is replaced: "guid": "ab12" becomes
        // "guid": "*". Just the first match of a key is masked, which is enough for a record with
        // one pending event.
        for (const char* key : {"guid", "user_id", "device", "os", "ip"})
        {
            const std::string name = std::string("\"") + key + "\": \"";
            const std::size_t at = text.find(name);
            if (at != std::string::npos)
                text.replace(at + name.size(), text.find('"', at + name.size()) - at - name.size(), "*");
        }
        return text;
    };
    // The text fixes the indentation, the order of the keys and the form of the numbers, so a
    // change to them shows up here even if the values stay the same. The units entry is a string
    // that holds JSON of its own, hence the escaped quotes. Level to latest are the level's
    // summary, after the common parameters.
    const std::string expected = R"({
  "pendingLevelEvent": {
    "event": "level_abandoned",
    "time": "2030-05-06 12:00:00",
    "guid": "*",
    "properties": {
      "device_id": "device-7",
      "device": "*",
      "platform": "iOS",
      "os": "*",
      "ip": "*",
      "app_version": "1.0",
      "session_count": 1,
      "launch_count": 1,
      "coins": 2500,
      "last_level_unlocked": -1,
      "user_id": "*",
      "test_group": 1,
      "energy": 15,
      "days_played": 1,
      "units": "{\"red\":{\"level\":1,\"cards\":0.0},\"green\":{\"level\":1,\"cards\":0.0},\"blue\":{\"level\":1,\"cards\":0.0},\"yellow\":{\"level\":1,\"cards\":0.0},\"purple\":{\"level\":1,\"cards\":0.0},\"orange\":{\"level\":1,\"cards\":0.0}}",
      "attribution_id": "",
      "advertising_id": "",
      "level": 1002,
      "score": 0,
      "attempts": 1,
      "item_counts": {},
      "increments": 0,
      "latest": {}
    }
  },
  "pendingSessionEnd": null,
  "sessionCount": 1,
  "levelIdsMigrated": true,
  "launchCount": 1,
  "attemptsByLevel": {
    "1002": 1
  }
})";

    Game::ClientStateData* fromFile = runOfOneLevel();
    EXPECT_EQ(expected, masked(ReadData("state/client.json")));
    EXPECT_EQ(1, fromFile->AttemptsOf(1002));
    ASSERT_NE(nullptr, fromFile->pendingLevelEvent);

    // A project context of this test's own, with the store bound in memory: no file is read or written.
    std::filesystem::remove_all(m_Folder.Path("Documents/state"));
    ASSERT_FALSE(Zorva::Kits::ProjectContext::HasInstance()) << "the fixture makes no project context";
    struct OwnContext
    {
        // The destructor also runs when a failed ASSERT returns early, so the bound store does not
        // reach the next test. The holder is fetched before Shutdown, because afterwards Get would
        // no longer lead to this context.
        ~OwnContext()
        {
            ZorvaEngine::GameObject* holder = Zorva::Kits::ProjectContext::Get()->get_GameObject();
            Zorva::Kits::ProjectContext::Shutdown();
            if (ZorvaEngine::Object::op_Implicit(holder))
                ZorvaEngine::Object::DestroyImmediate(holder);
        }
    } own;
    Zorva::Kits::DiContainer* container = Zorva::Kits::ProjectContext::Get()->get_Container();
    // The binding must stand before the run below creates the client state; the run above ended
    // with a Restart, so no instance is left over from it. AsSingle makes this Resolve and the
    // client state share one store, so the test can read what the state wrote.
    container->Bind<Game::ProfileStore>()->To<Game::MemoryProfileStore>()->AsSingle();
    auto* store = Tarvik::Cast<Game::MemoryProfileStore>(container->Resolve<Game::ProfileStore>());
    Game::ClientStateData* fromStore = runOfOneLevel();
    EXPECT_FALSE(DataExists("state/client.json"));
    ASSERT_NE(nullptr, store->Read(Game::SavedDocument::ClientState));
    EXPECT_EQ(expected, masked(store->Read(Game::SavedDocument::ClientState)->ToUtf8()));
    EXPECT_EQ(nullptr, store->Read(Game::SavedDocument::Profile)) << "the fixture's profile keeps its own store";
    EXPECT_EQ(1, fromStore->AttemptsOf(1002)) << "read back from the store";
    ASSERT_NE(nullptr, fromStore->pendingLevelEvent);
    EXPECT_EQ(fromFile->pendingLevelEvent->get_createdAt()->ToUtf8(),
              fromStore->pendingLevelEvent->get_createdAt()->ToUtf8());
}

// ---- the reported events ----

class ReportedEventsTest : public ClientStateTest
{
protected:
    void SetUp() override
    {
        ClientStateTest::SetUp();
        // The settings and the flow are in place before a test calls Initialized, so the client
        // has the loopback server's address from the start. Starting the flow puts it into its
        // first state, Startup, which the shop reports then name.
        auto* settings = ZorvaEngine::ScriptableObject::CreateInstance<Game::BackendSettings>();
        settings->EventsUrl = Tarvik::String::New(m_Server.Url());
        BackendClient::set_Settings(settings);
        m_Settings = settings;
        m_Flow = Tarvik::New<Game::GameFlow>(Tarvik::New<NamedFlowState>(0, "Startup"),
                                             Tarvik::New<NamedFlowState>(2, "Battle"),
                                             Tarvik::New<NamedFlowState>(1, "Menu"));
        m_Flow->Start();
        Game::EventParameters::get_Instance()->SetGameFlow(m_Flow);
    }
    void TearDown() override
    {
        // The wait comes before the rest is taken apart, since a batch may still be on its way to
        // the server. The client lets go of the settings before they are destroyed. As a member of
        // the fixture, m_Server lives until after TearDown.
        ASSERT_TRUE(BackendClient::WaitUntilIdle(10000));
        BackendClient::set_Settings(nullptr);
        ZorvaEngine::Object::DestroyImmediate(m_Settings);
        Game::EventParameters::get_Instance()->SetGameFlow(nullptr);
        ClientStateTest::TearDown();
    }

    LoopbackBackendServer m_Server;
    Game::BackendSettings* m_Settings = nullptr;
    Game::GameFlow* m_Flow = nullptr;
};

TEST_F(ReportedEventsTest, WinningALevelStartedThreeTimesCarriesItsAttemptsClearsThePendingEventAndUploads)
{
    ClientState* state = Initialized();
    SetOnline(true);
    for (int i = 0; i < 3; ++i)
        state->OnLevelStarted(1005, nullptr);
    Game::ClientCounters* counters = state->get_Counters();
    counters->get_countsByUnitKind()->Set(0, 4);
    counters->get_countsByUnitKind()->Set(2, 3);
    counters->Increment(6);
    counters->set_turnLimit(25);
    counters->set_bonus(40);
    ASSERT_TRUE(StateFile()["pendingLevelEvent"].IsObject());

    state->ReportLevelWon(700, 2, 3);
    EXPECT_EQ(nullptr, state->get_Data()->pendingLevelEvent);
    EXPECT_TRUE(StateFile()["pendingLevelEvent"].IsNull()) << "gone from the file";
    ASSERT_TRUE(BackendClient::WaitUntilIdle(10000));
    // Three level starts and the win make four requests, one event in each, so the win is at index
    // 3. The wait above is needed because the upload runs beside the test.
    ASSERT_EQ(4u, m_Server.Requests().size()) << "the forced flush uploaded at once";

    rapidjson::Document won;
    won.Parse(Decoded(m_Server.Requests()[3].body).c_str());
    ASSERT_TRUE(won.IsObject());
    EXPECT_STREQ(events::kLevelWon, won["event"].GetString());
    const auto& p = won["properties"];
    EXPECT_EQ(1005, p[events::kLevelKey].GetInt());
    EXPECT_EQ(700, p[events::kScoreKey].GetInt());
    EXPECT_EQ(2, p[events::kResult2Key].GetInt());
    EXPECT_EQ(3, p[events::kAttemptsKey].GetInt());
    ASSERT_TRUE(p[events::kUnitKindsKey].IsObject());
    // The counters held 4 for kind 0 and 3 for kind 2; just kind 2 arrives, under its colour name
    // and as the text 3. Increment(6) arrives under its number instead, as {"6":1}, with a total
    // of 1.
    EXPECT_EQ(1u, p[events::kUnitKindsKey].MemberCount()) << "kind 0 left out";
    EXPECT_STREQ("3", p[events::kUnitKindsKey]["green"].GetString());
    EXPECT_EQ(1, p[events::kItemCountsKey]["6"].GetInt());
    EXPECT_EQ(1, p[events::kIncrementsKey].GetInt());
    EXPECT_EQ(3, p[events::kResult3Key].GetInt());
    EXPECT_EQ(25, p[events::kTurnsKey].GetInt());
    EXPECT_EQ(40, p[events::kBonusKey].GetInt());
}

TEST_F(ReportedEventsTest, ALostLevelCarriesExactlyTheLevelSummary)
{
    ClientState* state = Initialized();
    state->OnLevelStarted(3001, nullptr);
    state->get_Counters()->set_score(120);
    state->get_Counters()->Increment(2);
    state->get_Counters()->SetLatest(1, Tarvik::String::New("4/9"));
    // The lost event must equal this summary exactly, so a parameter added to that report alone
    // would fail here. Increment(2) gives item_counts {"2":1}, and SetLatest with index 1 gives
    // the key item_1.
    const std::string summary = JsonOf(state->LevelSummaryParameters());
    state->ReportLevelLost();
    ASSERT_TRUE(BackendClient::WaitUntilIdle(10000));
    BackendEvent* lost = Last();
    EXPECT_EQ(events::kLevelLost, lost->get_name()->ToUtf8());
    EXPECT_EQ(summary, OwnJson(lost));
    EXPECT_EQ(
        R"({"level":3001,"score":120,"attempts":1,"item_counts":{"2":1},"increments":1,"latest":{"item_1":"4/9"}})",
        summary);
    EXPECT_EQ(nullptr, state->get_Data()->pendingLevelEvent);
}

// The level's coin award has a key of its own: the common "coins" stays the profile's balance.
TEST_F(ReportedEventsTest, ALevelResultCarriesItsCoinAwardBesideTheProfilesBalance)
{
    ClientState* state = Initialized();
    // The balance is changed after Initialize and the event still says 1234: the common parameters
    // are read when an event is built, not once at the start.
    m_Profile->SetCoins(1234);
    state->OnLevelStarted(1001, nullptr);
    state->ReportLevelResult(900, 40, 2);
    BackendEvent* result = Last();
    ASSERT_NE(nullptr, result);
    EXPECT_EQ(events::kLevelResult, result->get_name()->ToUtf8());
    EXPECT_EQ(R"({"level":1001,"score":900,"level_coins":40,"stars":2})", OwnJson(result));
    EXPECT_EQ(1234, Tarvik::Unbox<int32_t>(Parameter(result, Game::RequestContext::kCoinsKey)));
}

TEST_F(ReportedEventsTest, QuestCountersCarryTheWholeSecondsSinceThePreviousOne)
{
    ClientState* state = Initialized();
    state->ReportQuestStarted(7);
    EXPECT_EQ(0, Tarvik::Unbox<int32_t>(Parameter(Last(), events::kElapsedKey)));
    EXPECT_EQ(events::kQuestStartedStatus, Text(Last(), events::kStatusKey));
    // The seconds are cut off, not rounded: 12.7 gives 12, where rounding would give 13. Each
    // report also sets the time the next one counts from, so the third says 3 for the 3.2 seconds
    // since the second, not 15 for the 15.9 since the first.
    m_Time.Advance(12.7);
    state->ReportQuestProgress(7, Tarvik::String::New("half"));
    EXPECT_EQ(12, Tarvik::Unbox<int32_t>(Parameter(Last(), events::kElapsedKey)));
    EXPECT_EQ("half", Text(Last(), events::kStatusKey));
    m_Time.Advance(3.2);
    state->ReportQuestFinished(7);
    EXPECT_EQ(3, Tarvik::Unbox<int32_t>(Parameter(Last(), events::kElapsedKey)));
    EXPECT_EQ((std::vector<std::string>{events::kQuestIdKey, events::kStatusKey, events::kElapsedKey}),
              OwnKeys(Last()));
}

TEST_F(ReportedEventsTest, SettingsShopAndNotificationReportsCarryTheirValuesInTheirForms)
{
    ClientState* state = Initialized();
    // A daily quest of type 7, target 20, progress 3.
    auto* questTemplate = Tarvik::New<Game::TimedQuestTemplate>();
    questTemplate->Type = 7;
    questTemplate->Target = 20;
    auto* questState = Tarvik::New<Game::TimedQuestState>(questTemplate, 1);
    questState->Progress = 3;
    Game::TimedQuest* quest = Game::TimedQuestFactory::Create(nullptr, questState, Game::TimedQuest::kDaily);
    auto* quests = Tarvik::New<Tarvik::List<Game::TimedQuest*>>();
    quests->Add(quest);
    // Each case is one call, the event name it must queue and the JSON of its own parameters.
    // Booleans come in two forms that must not be mixed up: the toggles send the text "True" or
    // "False", while shop_flag and replaced_flag are JSON booleans.
    struct Case
    {
        std::function<void()> report;
        const char* event;
        const char* json;
    };
    const Case cases[] = {
        {[&] { state->ReportSoundToggled(true); }, events::kSoundToggled, R"({"enabled":"True"})"},
        {[&] { state->ReportMusicToggled(false); }, events::kMusicToggled, R"({"enabled":"False"})"},
        {[&] { state->ReportShopOpened(); }, events::kShopOpened, R"({"state":"Startup"})"},
        {[&] { state->ReportShopClosed(state->get_ShopContext()->get_shopFlag()); }, events::kShopClosed,
         R"({"state":"Startup","shop_flag":false})"},
        {[&] { state->ReportUpgradeScreenOpened(); }, events::kUpgradeScreenOpened, "{}"},
        {[&] { state->ReportBoosterBought(Tarvik::String::New("Bomb"), 300, 3); }, events::kBoosterBought,
         R"({"level":0,"item":"Bomb","price":300,"count":3,"state":"Startup"})"},
        {[&] { state->ReportNotificationOpened(Tarvik::String::New("reminder_2")); }, events::kNotificationOpened,
         R"({"notification":"reminder_2"})"},
        {[&] { state->ReportQuestStateChanged(quest); }, events::kQuestStateChanged,
         R"({"quest":{"quest_kind":7,"quest_target":20,"quest_count":3},"quest_state":2})"},
        {[&] { state->ReportQuestsAssigned(quests); }, events::kQuestsAssigned,
         R"({"quest_list":{"quest_1":{"quest_kind":7,"quest_target":20,"quest_count":3}}})"},
        {[&] { state->ReportQuestsReplaced(quests, nullptr, true); }, events::kQuestsReplaced,
         R"({"replaced_quest_list":{"quest_1":{"quest_kind":7,"quest_target":20,"quest_count":3}},"replaced_quest":null,"replaced_flag":true})"},
    };
    for (const Case& c : cases)
    {
        c.report();
        EXPECT_EQ(c.event, Last()->get_name()->ToUtf8());
        EXPECT_EQ(c.json, OwnJson(Last())) << c.event;
    }
}
} // namespace
