// The backend event client against a loopback backend: when batches start, the cool-down after them, what
// a refused or failed request leaves in the queue and the store file, uploads offline, events queued while
// a batch runs, a quit during a batch, the request bodies, the store file across restarts, and the device facts
// events carry.

#include "game/boot/backend/Tests/BackendFixture.h"

#include "game/boot/backend/BackendClient.h"
#include "game/boot/backend/ClientState.h"
#include "game/boot/backend/RequestContext.h"

#include "Tests/Support/LoopbackBackendServer.h"

#include "ScriptAPI/Core/Application.h"

#include "Tarvik/Convert.h"
#include "Tarvik/NetworkInterface.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace
{
using namespace backendtest;
using Game::BackendClient;
using Game::EventDictionary;

class BackendClientTest : public BackendTest
{
protected:
    void SetUp() override
    {
        BackendTest::SetUp();
        auto* settings = ZorvaEngine::ScriptableObject::CreateInstance<Game::BackendSettings>();
        settings->EventsUrl = Tarvik::String::New(m_Server.Url());
        BackendClient::set_Settings(settings);
        m_Settings = settings;
        SetOnline(true);
    }
    void TearDown() override
    {
        // The server's requests wait for nothing once the test ends.
        m_Server.Release();
        EXPECT_TRUE(BackendClient::WaitUntilIdle(10000));
        BackendClient::set_Settings(nullptr);
        ZorvaEngine::Object::DestroyImmediate(m_Settings);
        BackendTest::TearDown();
    }

    BackendClient* NewClient(bool enabled = true) { return Tarvik::New<BackendClient>(m_Profile, enabled); }
    // Reports events "e<first>" to "e<last>".
    static void ReportRange(BackendClient* client, int first, int last)
    {
        for (int i = first; i <= last; ++i)
            client->Report(Tarvik::String::New("e" + std::to_string(i)), nullptr);
    }
    static std::vector<std::string> Range(int first, int last)
    {
        std::vector<std::string> names;
        for (int i = first; i <= last; ++i)
            names.push_back("e" + std::to_string(i));
        return names;
    }
    static void Idle() { ASSERT_TRUE(BackendClient::WaitUntilIdle(10000)); }
    std::vector<std::string> BackendLines() const
    {
        std::vector<std::string> lines;
        for (const std::string& line : Logged())
            if (line.rfind("Backend:", 0) == 0)
                lines.push_back(line);
        return lines;
    }

    LoopbackBackendServer m_Server;
    Game::BackendSettings* m_Settings = nullptr;
};

TEST_F(BackendClientTest, NineUnforcedEventsSendNothingAndTheTenthStartsABatch)
{
    BackendClient* client = NewClient();
    ReportRange(client, 0, 8);
    client->Flush(false);
    Idle();
    EXPECT_TRUE(m_Server.Requests().empty()) << "9 events, unforced";
    EXPECT_EQ(Range(0, 8), StoredNames());

    ReportRange(client, 9, 9);
    Idle();
    EXPECT_EQ(10u, m_Server.Requests().size());
    EXPECT_TRUE(QueuedNames(client).empty());
    EXPECT_TRUE(StoredNames().empty()) << "delivered events leave the store file";
    EXPECT_TRUE(BackendLines().empty());
}

TEST_F(BackendClientTest, AForcedFlushOfAnEmptyQueueLeavesTheCoolDownAlone)
{
    // As a batch leaves it: the cool-down armed, its start still to be taken.
    BackendClient::s_CoolDownActive = true;
    BackendClient::s_CoolDownStartPending = true;
    BackendClient* client = NewClient();
    client->Flush(true);
    EXPECT_TRUE(BackendClient::s_CoolDownStartPending) << "an empty queue returns first";

    ReportRange(client, 0, 0);
    client->Flush(true);
    Idle();
    EXPECT_FALSE(BackendClient::s_CoolDownStartPending);
    EXPECT_FLOAT_EQ(100.0f, BackendClient::s_CoolDownStart);
    EXPECT_TRUE(m_Server.Requests().empty()) << "the cool-down holds the upload back";
}

TEST_F(BackendClientTest, TheCoolDownCountsFromTheFirstFlushAfterABatch)
{
    BackendClient* client = NewClient();
    ReportRange(client, 0, 9);
    Idle();
    ASSERT_EQ(10u, m_Server.Requests().size());
    ReportRange(client, 10, 10);

    m_Time.Advance(500); // the batch's end is not the start of the cool-down
    client->Flush(true);
    Idle();
    EXPECT_EQ(10u, m_Server.Requests().size()) << "the first flush only takes the time";
    m_Time.Advance(30);
    client->Flush(true);
    Idle();
    EXPECT_EQ(10u, m_Server.Requests().size()) << "30 seconds later";
    m_Time.Advance(31);
    client->Flush(true);
    Idle();
    EXPECT_EQ(11u, m_Server.Requests().size()) << "61 seconds after the first flush";
    EXPECT_TRUE(QueuedNames(client).empty());
}

TEST_F(BackendClientTest, ARefusedRequestEndsTheBatchAndKeepsItAndTheLaterEventsInOrder)
{
    m_Server.AnswerWith({200, 200, 500});
    BackendClient* client = NewClient();
    ReportRange(client, 0, 9);
    Idle();
    EXPECT_EQ(3u, m_Server.Requests().size());
    EXPECT_EQ(Range(2, 9), QueuedNames(client));
    EXPECT_EQ(Range(2, 9), StoredNames());
    EXPECT_EQ((std::vector<std::string>{"Backend: an event upload was answered 500 Internal Server Error"}),
              BackendLines());
}

TEST_F(BackendClientTest, AFailedConnectionEndsTheBatchWithOneErrorAndKeepsTheQueue)
{
    // Nothing listens on port 9 of the loopback address.
    m_Settings->EventsUrl = Tarvik::String::New("http://127.0.0.1:9/events");
    BackendClient* client = NewClient();
    ReportRange(client, 0, 9);
    Idle();
    EXPECT_EQ(Range(0, 9), QueuedNames(client));
    const std::vector<std::string> lines = BackendLines();
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(0u, lines[0].find("Backend: the event upload failed: HttpRequestException: ")) << lines[0];
    EXPECT_EQ(std::string::npos, lines[0].find("127.0.0.1")) << "no address in the log";
}

// The application quits while the backend holds a batch's first request: the quit waits for the answer, so the
// batch's last lines are logged while the script runtime stands; the batch sends no further event, nothing is sent
// after it, and the rest stay queued for the next run.
TEST_F(BackendClientTest, AQuitWaitsForTheRequestInFlightAndTheBatchSendsNoFurtherEvent)
{
    m_Server.Hold();
    BackendClient* client = NewClient();
    ReportRange(client, 0, 9);
    ASSERT_TRUE(m_Server.WaitForRequests(1, 10000));
    // Let go a while after the quit began: a quit that does not wait has returned by then.
    std::thread release(
        [this]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            m_Server.Release();
        });
    ZorvaEngine::Application::Internal_ApplicationQuit();
    const bool ended = BackendClient::WaitUntilIdle(0);
    release.join();
    EXPECT_TRUE(ended) << "the quit returned with the batch in flight";
    Idle();
    client->Flush(true); // takes the cool-down's start
    m_Time.Advance(61);
    client->Flush(true);
    Idle();
    EXPECT_EQ(1u, m_Server.Requests().size()) << "nothing is sent once the quit began";
    EXPECT_EQ(Range(1, 9), QueuedNames(client));
    EXPECT_EQ(Range(1, 9), StoredNames());
}

TEST_F(BackendClientTest, OnlyHttpsOrPlainHttpToThisDeviceIsSpokenTo)
{
    struct Case
    {
        const char* address;
        bool allowed;
    } const cases[] = {
        {"https://backend.example/events", true},
        {"https://[2001:db8::1]:8443/e", true},
        {"http://127.0.0.1:9/events", true},
        {"http://localhost/events", true},
        {"http://[::1]:80/events", true},
        {"http://backend.example/events", false},
        {"http://127.evil.example/events", false},
        {"http://user:secret@127.0.0.1/e", false},
        {"https://user@backend.example/e", false},
        {"https://user:pw@backend.example/e", false},
        {"ftp://127.0.0.1/events", false},
        {"file:///etc/passwd", false},
        {"https://", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.allowed, BackendClient::IsAllowedEndpoint(Tarvik::String::New(c.address))) << c.address;

    // A refused address sends nothing, says so, and keeps the queue.
    m_Settings->EventsUrl = Tarvik::String::New("http://backend.example/events");
    BackendClient* client = NewClient();
    ReportRange(client, 0, 9);
    Idle();
    EXPECT_TRUE(m_Server.Requests().empty());
    EXPECT_EQ(Range(0, 9), QueuedNames(client));
    EXPECT_EQ(std::vector<std::string>{BackendClient::kNoEndpointMessage}, BackendLines());
}

TEST_F(BackendClientTest, OfflineABatchSendsNothingChangesNothingAndStillArmsTheCoolDown)
{
    SetOnline(false);
    BackendClient* client = NewClient();
    ReportRange(client, 0, 9);
    const std::string before = ReadData("state/backend.json");
    Idle();
    EXPECT_TRUE(m_Server.Requests().empty());
    EXPECT_EQ(Range(0, 9), QueuedNames(client));
    EXPECT_EQ(before, ReadData("state/backend.json"));
    EXPECT_TRUE(BackendClient::s_CoolDownActive);

    SetOnline(true);
    client->Flush(true);
    Idle();
    EXPECT_TRUE(m_Server.Requests().empty()) << "the cool-down starts now";
}

TEST_F(BackendClientTest, AnEventQueuedWhileABatchRunsWaitsForTheNextBatch)
{
    m_Server.Hold();
    BackendClient* client = NewClient();
    ReportRange(client, 0, 9);
    ASSERT_TRUE(m_Server.WaitForRequests(1, 10000));
    client->Report(Tarvik::String::New("late"), nullptr);
    EXPECT_TRUE(client->get_IsSending());
    client->Flush(true); // a second batch does not start while one runs
    m_Server.Release();
    Idle();
    EXPECT_EQ(10u, m_Server.Requests().size());
    EXPECT_EQ(std::vector<std::string>{"late"}, QueuedNames(client));
    EXPECT_EQ(std::vector<std::string>{"late"}, StoredNames());
}

TEST_F(BackendClientTest, EachBodyIsTheBase64OfTheCompactEventWithTheCommonParametersFirst)
{
    BackendClient* client = NewClient();
    auto* own = Tarvik::New<EventDictionary>();
    own->Set(Tarvik::String::New("answer"), Tarvik::Box(int32_t{42}));
    client->Report(Tarvik::String::New("first"), own);
    Game::BackendEvent* sent = (*client->CopyQueue())[0];
    ReportRange(client, 1, 9);
    Idle();
    ASSERT_EQ(10u, m_Server.Requests().size());
    const LoopbackHttpRequest request = m_Server.Requests()[0];
    EXPECT_EQ("POST", request.method);
    EXPECT_EQ("/events", request.target);
    EXPECT_EQ(0u, request.Header("Content-Type").find(BackendClient::kMediaType));
    const std::string json = Json(sent);
    EXPECT_EQ(Tarvik::Convert::ToBase64(json), request.body) << "standard Base64 with padding";
    EXPECT_EQ(json, Decoded(request.body));

    rapidjson::Document document;
    document.Parse(json.c_str());
    ASSERT_TRUE(document.IsObject());
    std::vector<std::string> members;
    for (auto it = document.MemberBegin(); it != document.MemberEnd(); ++it)
        members.push_back(it->name.GetString());
    EXPECT_EQ((std::vector<std::string>{"event", "time", "guid", "properties"}), members);
    EXPECT_STREQ("first", document["event"].GetString());
    EXPECT_TRUE(std::regex_match(document["time"].GetString(), std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")));
    EXPECT_STREQ("2030-05-06 12:00:00", document["time"].GetString()) << "UTC, invariant digits";
    EXPECT_TRUE(std::regex_match(document["guid"].GetString(),
                                 std::regex("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}")));
    std::vector<std::string> keys;
    for (auto it = document["properties"].MemberBegin(); it != document["properties"].MemberEnd(); ++it)
        keys.push_back(it->name.GetString());
    using Game::RequestContext;
    EXPECT_EQ((std::vector<std::string>{
                  RequestContext::kDeviceIdKey, RequestContext::kDeviceLabelKey, RequestContext::kPlatformKey,
                  RequestContext::kOperatingSystemKey, RequestContext::kAddressKey, RequestContext::kAppVersionKey,
                  RequestContext::kSessionCountKey, RequestContext::kLaunchCountKey, RequestContext::kCoinsKey,
                  RequestContext::kLastLevelKey, RequestContext::kUserIdKey, RequestContext::kTestGroupKey,
                  RequestContext::kEnergyKey, RequestContext::kDaysPlayedKey, RequestContext::kUnitsKey,
                  RequestContext::kAttributionIdKey, RequestContext::kAdvertisingIdKey, "answer"}),
              keys);
    const auto& properties = document["properties"];
    EXPECT_STREQ("device-7", properties["device_id"].GetString());
    EXPECT_STREQ("iOS", properties["platform"].GetString());
    EXPECT_EQ(1, properties["launch_count"].GetInt()) << "the client's building counted the launch";
    EXPECT_EQ(m_Profile->get_Coins(), properties["coins"].GetInt());
    EXPECT_TRUE(properties["test_group"].IsInt()) << "an enumeration is written as its number";
    EXPECT_EQ(42, properties["answer"].GetInt());
    // The units: kinds 1 to 6 by name, each with its level and cards.
    rapidjson::Document units;
    units.Parse(properties["units"].GetString());
    ASSERT_TRUE(units.IsObject());
    ASSERT_EQ(6u, units.MemberCount());
    EXPECT_STREQ("red", units.MemberBegin()->name.GetString());
    EXPECT_EQ(1, units["red"]["level"].GetInt());
    EXPECT_TRUE(units["red"]["cards"].IsNumber());
}

TEST_F(BackendClientTest, TheUnitsOfEachEventAreTheProfilesUpgradesAtItsMaking)
{
    BackendClient* client = NewClient();
    const auto units = [&]
    {
        auto* text = Tarvik::As<Tarvik::String>(
            Parameter(client->CreateEvent(Tarvik::String::New("e"), nullptr), Game::RequestContext::kUnitsKey));
        return text != nullptr ? text->ToUtf8() : "<no text>";
    };
    const std::string before = units();
    EXPECT_EQ(before, units()) << "nothing changed";
    Game::UnitUpgradeEntry* green = m_Profile->get_UnitUpgrades()->GetEntry(2);
    green->Level = 3;
    const std::string leveled = units();
    EXPECT_NE(before, leveled);
    EXPECT_NE(std::string::npos, leveled.find(R"("green":{"level":3,"cards":0.0})")) << leveled;
    green->Cards = 7;
    EXPECT_NE(std::string::npos, units().find(R"("green":{"level":3,"cards":7.0})"));
    green->Level = 1;
    green->Cards = 0;
    EXPECT_EQ(before, units()) << "back as it was";
}

// Each event's common counts are the ones at its making, and no event's parameters are another's: an event
// made earlier keeps its values, and its own parameters or a replaced common one stay in it alone.
TEST_F(BackendClientTest, EachEventCarriesTheCountsAtItsMakingInAParameterSetOfItsOwn)
{
    BackendClient* client = NewClient();
    Game::ClientStateData* state = Game::ClientState::get_Instance()->get_Data();
    Game::PlayerProfileData* profile = m_Profile->get_Data();
    using Game::RequestContext;
    struct Case
    {
        const char* key;
        std::function<void()> change;
        std::function<int32_t()> expected;
    };
    const std::vector<Case> cases = {
        {RequestContext::kSessionCountKey, [&] { state->set_sessionCount(state->get_sessionCount() + 3); },
         [&] { return state->get_sessionCount(); }},
        {RequestContext::kLaunchCountKey, [&] { state->set_launchCount(state->get_launchCount() + 1); },
         [&] { return state->get_launchCount(); }},
        {RequestContext::kCoinsKey, [&] { profile->Coins += 17; }, [&] { return profile->Coins; }},
        {RequestContext::kLastLevelKey, [&] { profile->LastLevelUnlocked += 1; },
         [&] { return profile->LastLevelUnlocked; }},
        {RequestContext::kTestGroupKey,
         [&]
         { profile->Group = profile->Group == Game::TestGroup::A ? Game::TestGroup::B : Game::TestGroup::A; },
         [&] { return static_cast<int32_t>(profile->Group); }},
        {RequestContext::kEnergyKey, [&] { profile->Energy -= 1; }, [&] { return profile->Energy; }},
        {RequestContext::kDaysPlayedKey, [&] { profile->DaysPlayed += 5; }, [&] { return profile->DaysPlayed; }},
    };
    const auto number = [](Game::BackendEvent* event, const char* key)
    {
        Tarvik::Object* value = Parameter(event, key);
        if (value == nullptr)
            return int64_t{-1};
        if (value->GetClass() == Tarvik::ClassOf<Game::TestGroup>())
            return int64_t{static_cast<int32_t>(Tarvik::Unbox<Game::TestGroup>(value))};
        return int64_t{Tarvik::Unbox<int32_t>(value)};
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        Game::BackendEvent* before = client->CreateEvent(Tarvik::String::New("before"), nullptr);
        const int64_t old = number(before, c.key);
        EXPECT_EQ(c.expected(), old);
        Game::BackendEvent* same = client->CreateEvent(Tarvik::String::New("same"), nullptr);
        EXPECT_EQ(old, number(same, c.key)) << "nothing changed";
        c.change();
        Game::BackendEvent* after = client->CreateEvent(Tarvik::String::New("after"), nullptr);
        EXPECT_EQ(c.expected(), number(after, c.key));
        EXPECT_NE(old, number(after, c.key));
        EXPECT_EQ(old, number(before, c.key)) << "an earlier event keeps its value";
        EXPECT_EQ(Json(before).find(R"(")" + std::string(c.key) + R"(":)" + std::to_string(old) + ","),
                  Json(before).find(R"(")" + std::string(c.key) + R"(":)"))
            << Json(before);
    }

    auto* own = Tarvik::New<EventDictionary>();
    own->Set(Tarvik::String::New(RequestContext::kCoinsKey), Tarvik::Box(int32_t{-5}));
    own->Set(Tarvik::String::New("extra"), Tarvik::Box(int32_t{9}));
    Game::BackendEvent* first = client->CreateEvent(Tarvik::String::New("first"), own);
    Game::BackendEvent* second = client->CreateEvent(Tarvik::String::New("second"), nullptr);
    EXPECT_NE(first->get_parameters(), second->get_parameters());
    EXPECT_EQ(-5, number(first, RequestContext::kCoinsKey));
    EXPECT_EQ(profile->Coins, number(second, RequestContext::kCoinsKey));
    EXPECT_EQ(9, number(first, "extra"));
    EXPECT_EQ(-1, number(second, "extra"));
    EXPECT_EQ(17, second->get_parameters()->Count());
    EXPECT_EQ(18, first->get_parameters()->Count()) << "the replaced common key keeps its place";
}

TEST_F(BackendClientTest, TheStoreFileCarriesTheQueueAcrossRunsAndAnUnreadableOneStartsEmpty)
{
    BackendClient* first = NewClient();
    auto* nested = Tarvik::New<EventDictionary>();
    auto* boosters = Tarvik::New<Tarvik::Dictionary<int32_t, int32_t>>();
    boosters->Set(3, 2);
    nested->Set(Tarvik::String::New("boosters"), boosters);
    nested->Set(Tarvik::String::New("ratio"), Tarvik::Box(0.25f));
    nested->Set(Tarvik::String::New("none"), nullptr);
    first->Report(Tarvik::String::New("kept"), nested);
    const std::string written = Json((*first->CopyQueue())[0]);

    BackendClient* second = NewClient();
    ASSERT_EQ(std::vector<std::string>{"kept"}, QueuedNames(second));
    EXPECT_EQ(written, Json((*second->CopyQueue())[0])) << "the event reads back as it was written";

    struct Case
    {
        const char* text;
        const char* what;
    } const cases[] = {
        {"", "empty"},
        {"[{\"event\":", "cut short"},
        {"{\"event\":\"x\"}", "not an array"},
        {"[{\"event\":\"x\",\"properties\":[1,2]}]", "parameters that are no object"},
        {"[null]", "a null event"},
    };
    for (const Case& c : cases)
    {
        WriteData("state/backend.json", c.text);
        BackendClient* client = NewClient();
        EXPECT_TRUE(QueuedNames(client).empty()) << c.what;
        client->Report(Tarvik::String::New("after"), nullptr);
        EXPECT_EQ(std::vector<std::string>{"after"}, StoredNames()) << c.what << ": the next enqueue rewrites it";
    }
}

TEST_F(BackendClientTest, ADisabledClientDropsReportsButStillUploadsWhatTheFileHeld)
{
    BackendClient* enabled = NewClient();
    ReportRange(enabled, 0, 2);
    BackendClient* disabled = NewClient(false);
    disabled->Report(Tarvik::String::New("dropped"), nullptr);
    disabled->Enqueue(disabled->CreateEvent(Tarvik::String::New("dropped too"), nullptr));
    EXPECT_EQ(Range(0, 2), QueuedNames(disabled));
    disabled->Flush(true);
    Idle();
    EXPECT_EQ(3u, m_Server.Requests().size());
    EXPECT_TRUE(StoredNames().empty());
}

TEST_F(BackendClientTest, ThePublicAddressIsTheFirstIPv4AddressOutsideThePrivateRanges)
{
    using Tarvik::NetworkInterface;
    using Tarvik::UnicastAddress;
    struct Device
    {
        int32_t type;
        std::vector<const char*> addresses;
    };
    struct Case
    {
        std::vector<Device> devices;
        const char* expected;
    };
    const std::vector<Case> cases = {
        {{{NetworkInterface::kEthernet, {"10.0.0.5", "172.16.0.1", "172.31.255.255", "192.168.1.2"}}}, ""},
        {{{NetworkInterface::kEthernet, {"10.0.0.5", "172.32.0.1"}}}, "172.32.0.1"},
        {{{NetworkInterface::kWireless80211, {"192.168.1.2", "192.169.0.1"}}}, "192.169.0.1"},
        {{{NetworkInterface::kEthernet, {"fe80::1", "2001:db8::1", "100.64.0.1"}}}, "100.64.0.1"},
        {{{NetworkInterface::kLoopback, {"8.8.8.8"}},
          {NetworkInterface::kUnknown, {"1.1.1.1"}},
          {NetworkInterface::kEthernet, {"100.64.0.1"}}},
         "100.64.0.1"},
        {{{NetworkInterface::kEthernet, {"not.an.address", "100.64.0.1"}}}, ""},
        {{}, ""},
    };
    for (size_t i = 0; i < cases.size(); ++i)
    {
        auto* devices = Tarvik::Array<NetworkInterface*>::New(static_cast<int64_t>(cases[i].devices.size()));
        for (size_t k = 0; k < cases[i].devices.size(); ++k)
        {
            auto* found = Tarvik::New<NetworkInterface>();
            found->NetworkInterfaceType = cases[i].devices[k].type;
            for (const char* address : cases[i].devices[k].addresses)
                found->UnicastAddresses->Add(Tarvik::New<UnicastAddress>(std::strchr(address, ':') != nullptr
                                                                             ? UnicastAddress::kInterNetworkV6
                                                                             : UnicastAddress::kInterNetwork,
                                                                         Tarvik::String::New(address)));
            (*devices)[static_cast<int32_t>(k)] = found;
        }
        EXPECT_EQ(cases[i].expected, Game::RequestContext::FindPublicAddressIn(devices)->ToUtf8()) << "case " << i;
    }
}

TEST_F(BackendClientTest, UnitKindNamesCoverKindsZeroToSixOnly)
{
    std::vector<std::string> names;
    for (int32_t kind = 0; kind <= 6; ++kind)
        names.push_back(Game::RequestContext::UnitKindName(kind)->ToUtf8());
    EXPECT_EQ((std::vector<std::string>{"none", "red", "green", "blue", "yellow", "purple", "orange"}), names);
    for (int32_t kind : {7, -1})
        EXPECT_EQ(0u,
                  RaisedBy([kind] { Game::RequestContext::UnitKindName(kind); }).find("ArgumentOutOfRangeException"))
            << kind;
}
} // namespace
