// The texts the game's saves write, byte for byte: the profile after a run of changes (each save's text), the
// client state with its pending events, the backend queue, and every level document written back out under
// the game's settings and the defaults. The expected texts (SaveWrites.txt beside this file) were written by
// the writer that wrote through RapidJSON's own writers; ZORVA_RECORD_JSON_WRITES=1 writes them again from the
// code as it stands. Each text also reads back into a record that writes it again.

#include "Tests/Support/TextDifference.h"
#include "game/Tests/GameFilesFixture.h"
#include "game/Tests/LevelReadDump.h"

#include "game/boot/backend/BackendEvent.h"
#include "game/boot/backend/ClientState.h"
#include "game/boot/profile/GameFiles.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/boot/profile/ProfileStore.h"
#include "game/meta/GameTime.h"

#include "Platform/Kits/Json/JsonSerializer.h"

#include "Tarvik/Invoke.h"
#include "Tarvik/TypeOf.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace savewritetest
{
class FixedTime final : public Game::TimeSource
{
public:
    Tarvik::DateTime UtcNow() override
    {
        return Tarvik::DateTime::FromParts(2031, 2, 3, 4, 5, 6, Tarvik::DateTime::kUtc);
    }
    Tarvik::DateTime LocalNow() override
    {
        return Tarvik::DateTime::FromParts(2031, 2, 3, 5, 5, 6, Tarvik::DateTime::kLocal);
    }
    float RealtimeSinceStartup() override { return 2.0f; }
    float DeltaTime() override { return 0.0f; }
    bool IsInternetReachable() override { return false; }
};
} // namespace savewritetest

namespace
{
using namespace Game;

const std::string kSource = ZORVA_SOURCE_DIR;
const std::string kExpectedFile = kSource + "/game/Tests/SaveWrites.txt";

class SaveWriteTest : public gametest::GameFilesTest
{
protected:
    void SetUp() override
    {
        GameFilesTest::SetUp();
        TimeSource::Set(&m_Time);
    }
    void TearDown() override
    {
        TimeSource::Set(nullptr);
        GameFilesTest::TearDown();
    }

    void Add(const std::string& name, const std::string& text) { m_All += "### " + name + "\n" + text + "\n"; }
    std::string StoredProfile(MemoryProfileStore* store)
    {
        Tarvik::String* text = store->Read(SavedDocument::Profile);
        return text != nullptr ? text->ToUtf8() : "<none>";
    }
    static std::string Written(Tarvik::Object* value, Zorva::Kits::JsonSerializerSettings* settings)
    {
        try
        {
            return Zorva::Kits::JsonConvert::SerializeUtf8(value, nullptr, settings);
        }
        catch (const Tarvik::ThrownException& e)
        {
            Tarvik::String* message = e.Get()->GetMessage();
            return "raised " + e.Get()->GetClass()->GetType()->Name() + ": " +
                   (message != nullptr ? message->ToUtf8() : std::string());
        }
    }
    static BackendEvent* Event(const char* name, const char* id)
    {
        auto* event = Tarvik::New<BackendEvent>();
        event->name = Tarvik::String::New(name);
        event->createdAt = Tarvik::String::New("2031-02-03 04:05:06");
        event->id = Tarvik::String::New(id);
        event->parameters->Set(Tarvik::String::New("level"), Tarvik::Box(int64_t{1000001}));
        event->parameters->Set(Tarvik::String::New("ratio"), Tarvik::Box(0.75));
        event->parameters->Set(Tarvik::String::New("name"), Tarvik::String::New("N\u00f6rd \"x\"\n"));
        event->parameters->Set(Tarvik::String::New("none"), nullptr);
        auto* nested = Tarvik::New<EventDictionary>();
        nested->Set(Tarvik::String::New("7"), Tarvik::Box(int64_t{-3}));
        event->parameters->Set(Tarvik::String::New("units"), nested);
        return event;
    }

    savewritetest::FixedTime m_Time;
    std::string m_All;
};

TEST_F(SaveWriteTest, TheSavesAndTheLevelsWriteTheTextsTheyAlwaysWrote)
{
    // The profile: its saves after each change, from a start whose random parts are fixed.
    auto* store = Tarvik::New<MemoryProfileStore>();
    auto* profile = Tarvik::New<PlayerProfile>(store);
    profile->Data->UserId = Tarvik::String::New("00000000-1111-2222-3333-444444444444");
    profile->Data->Group = static_cast<TestGroup>(1);
    profile->SetCoins(3100);
    Add("profile: coins", StoredProfile(store));
    profile->AddBoosters(1, 3, 1);
    profile->AddBoosters(2, 1, 2);
    Add("profile: boosters", StoredProfile(store));
    auto* tallies = Tarvik::New<Tarvik::Dictionary<int32_t, int32_t>>();
    tallies->Set(4, 12);
    tallies->Set(-1, 2147483647);
    profile->AddLevelRewards(tallies, 45);
    profile->AddLevelRewards(tallies, 5);
    Add("profile: level rewards", StoredProfile(store));
    profile->AddQuestProgress(5, 1000002);
    profile->AddQuestProgress(6, -1);
    profile->MarkComicSeen(3);
    profile->set_PlayerName(Tarvik::String::New("\xC5\x81\xC3\xB3\x64\xC5\xBA \"\\ \xF0\x9F\x98\x80\t"));
    profile->set_AvatarId(4);
    auto* cards = Tarvik::New<Tarvik::Dictionary<int32_t, int32_t>>();
    cards->Set(9, 2);
    cards->Set(3, 1);
    profile->AddUnitCards(cards);
    profile->MarkBonusBoxEarned(2, 0);
    auto* boost = Tarvik::New<ActiveBoost>();
    boost->Key = Tarvik::Box(int32_t{2});
    boost->Multiplier = 1.5f;
    boost->Kind = 3;
    boost->Expiry = Tarvik::DateTime::FromParts(2031, 2, 4, 0, 0, 0, Tarvik::DateTime::kUtc);
    profile->AddActiveBoost(boost);
    Add("profile: quests, name, cards, boxes, boosts", StoredProfile(store));
    Add("profile: indented with type names", Written(profile->Data, GameFiles::CreateJsonSettings()));

    // The client state with both pending events, as its save writes it.
    auto* state = Tarvik::New<ClientStateData>();
    state->store = store;
    state->levelIdsMigrated = true;
    state->attemptsByLevel->Set(1000001, 3);
    state->attemptsByLevel->Set(1000002, 1);
    state->pendingLevelEvent = Event("level_abandoned", "0f0e0d0c-0b0a-0908-0706-050403020100");
    state->pendingSessionEnd = Event("session_end", "ffffffff-0000-0000-0000-000000000001");
    state->set_launchCount(12);
    state->set_sessionCount(7);
    Tarvik::String* saved = store->Read(SavedDocument::ClientState);
    ASSERT_NE(saved, nullptr);
    Add("client state", saved->ToUtf8());
    Add("client state, plain", Written(state, nullptr));

    auto* queue = Tarvik::New<Tarvik::List<BackendEvent*>>();
    queue->Add(Event("a", "1"));
    queue->Add(Tarvik::New<BackendEvent>());
    Add("backend queue", Written(queue, GameFiles::CreateJsonSettings()));

    // Every level document, read as the game reads it and written back out (the first few also indented with
    // type names).
    int32_t written = 0;
    for (const std::string& document : leveldump::LevelDocuments(kSource))
    {
        Tarvik::Object* level = nullptr;
        try
        {
            auto* converters = Tarvik::New<Tarvik::List<Zorva::Kits::JsonConverter*>>();
            for (Zorva::Kits::JsonConverter* converter : *LevelData::CreateConverters())
                converters->Add(converter);
            level = DataFileLoader::Read(Tarvik::New<FileTextSource>(Tarvik::String::New(kSource + "/" + document)),
                                         converters, Tarvik::TypeOf<LevelData>());
        }
        catch (const Tarvik::ThrownException&)
        {
            continue; // the seeds that do not read
        }
        if (written++ < 4)
            Add(document + " | game settings", Written(level, GameFiles::CreateJsonSettings()));
        Add(document + " | defaults", Written(level, nullptr));
    }

    if (std::getenv("ZORVA_RECORD_JSON_WRITES") != nullptr)
    {
        std::ofstream(kExpectedFile, std::ios::binary) << m_All;
        GTEST_SKIP() << "recorded " << kExpectedFile;
    }
    std::ifstream file(kExpectedFile, std::ios::binary);
    ASSERT_TRUE(file.good()) << kExpectedFile;
    std::stringstream expected;
    expected << file.rdbuf();
    EXPECT_TRUE(m_All == expected.str()) << "first difference: " << FirstDifference(m_All, expected.str());

    // The saved records read back (as their loads read them) into records that write the same texts.
    const std::string profileText = StoredProfile(store);
    auto* settings = Tarvik::New<Zorva::Kits::JsonSerializerSettings>();
    settings->set_TypeNameHandling(Zorva::Kits::TypeNameHandling::Auto);
    auto* back = Zorva::Kits::JsonConvert::DeserializeUtf8(profileText, PlayerProfileData::StaticClass(), settings);
    EXPECT_EQ(Written(back, settings), profileText);
    const std::string stateText = saved->ToUtf8();
    auto* stateBack = Zorva::Kits::JsonConvert::DeserializeUtf8(
        stateText, ClientStateData::StaticClass(), EventPropertiesConverter::AddTo(GameFiles::CreateJsonSettings()));
    EXPECT_EQ(Written(stateBack, GameFiles::CreateJsonSettings()), stateText);
}
} // namespace
