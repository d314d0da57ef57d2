// Fuzzes the files and answers the game's time and profile code reads, each the whole way a player takes it.
// The first byte picks the reader, the rest is the data:
//   0: the profile file under the persistent data path: load (migration and write-back included), then a
//      few changes, each saved (a comic marked seen among them), the timed bonuses and timed quests loaded from it and played a little, and a
//      second load of what was written;
//   1: the old "progress.json": the bonus-box migration of the old level groups;
//   2: the content's chapter-flag file: the feature switch and a few chapters;
//   3: an NTP answer datagram;
//   4: the time endpoint's HTTP answer body;
//   5: the level-progress file "progressData.json": the store's load, the first level unlocked, results
//      saved and counted, and a second load of what was written;
//   6: the old "progress.json": the store's conversion of it, then a second start on the new file;
//   7: the backend's event queue file: the client state's start (which reads it and uploads offline), a
//      session, reports, the request body of every queued event and a focus loss;
//   8: the client-state file: its load and migration, the start, a session, a level started and lost;
//   9: the reminder records of the preferences: the scheduler's start, a reminder scheduled and
//      cancelled, and the refresh.
// Only the script errors of the readers themselves may come out; files stay inside the temporary folder.

#include "Platform/Kits/Json/JsonSerializer.h"
#include "Platform/Kits/Signals/SignalBus.h"
#include "Platform/iOS/NetworkReachability.h"
#include "Runtime/Misc/EndOfFrameCallbacks.h"
#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/VirtualFileSystem/HostFolders.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystem.h"
#include "ScriptAPI/Core/PlayerPrefs.h"
#include "Tests/Fuzz/FuzzCorpus.h"
#include "Tools/DataWriters/ScriptFieldsBringUp.h"
#include "game/boot/ServerTime.h"
#include "game/boot/backend/BackendClient.h"
#include "game/boot/backend/ClientState.h"
#include "game/boot/backend/LocalNotificationScheduler.h"
#include "game/boot/backend/NotificationPlatform.h"
#include "game/boot/content/ContentCache.h"
#include "game/boot/profile/GameClock.h"
#include "game/boot/profile/GameFiles.h"
#include "game/boot/profile/LevelIds.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/meta/GameTime.h"
#include "game/meta/MetaSignals.h"
#include "game/meta/rewards/BonusTimers.h"
#include "game/meta/rewards/RewardCatalogs.h"
#include "game/meta/timedquests/TimedQuest.h"
#include "game/meta/timedquests/TimedQuestBoard.h"
#include "game/meta/timedquests/TimedQuestGenerator.h"
#include "game/ui/LevelProgressRecord.h"
#include "game/ui/map/LevelProgressStore.h"
#include "game/util/GameImage.h"

#include "Tarvik/Exception.h"
#include "Tarvik/File.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <unistd.h>

namespace
{
class FixedClock final : public Game::TimeSource
{
public:
    Tarvik::DateTime UtcNow() override
    {
        return Tarvik::DateTime::FromParts(2030, 5, 6, 7, 8, 9, Tarvik::DateTime::kUtc);
    }
    Tarvik::DateTime LocalNow() override { return UtcNow(); }
    float RealtimeSinceStartup() override { return 1.0f; }
    float DeltaTime() override { return 0.0f; }
    bool IsInternetReachable() override { return false; }
};

FixedClock s_Clock;
std::string s_Folder;

bool Quiet(LogType, const char*, va_list)
{
    return false;
}

template <class F> void Guarded(F&& call)
{
    try
    {
        call();
    }
    catch (const Tarvik::ThrownException&)
    {
        // Format, JSON and argument errors are the readers' answers to data they cannot take.
    }
}

void WriteData(const char* name, const std::string& bytes)
{
    Tarvik::File::WriteUtf8(s_Folder + "/" + name, bytes, false);
}

// What a start does with the profile's timed bonuses and quests: the bonuses load and end on the clock, the
// saved quests come back as quest objects that count signals, file their rewards and expire.
void UseMetaGame(Game::PlayerProfile* profile)
{
    auto* bonuses = Tarvik::New<Game::BonusTimerService>();
    Guarded([&] { bonuses->Construct(profile, nullptr); });
    for (int32_t key : {0, 1, 3, 6})
        Guarded([&] { bonuses->GetMultiplier(1, key); });
    Guarded([&] { bonuses->units->CheckAll(Game::GameTime::Now()); });

    auto* generator = Tarvik::New<Game::TimedQuestGenerator>();
    generator->profile = profile;
    auto* bus = Tarvik::New<Zorva::Kits::SignalBus>();
    Tarvik::List<Game::TimedQuest*>* daily = nullptr;
    Game::TimedQuest* weekly = nullptr;
    Guarded([&] { daily = generator->GetDailyQuests(0, 1); });
    Guarded([&] { weekly = generator->GetWeeklyQuest(1); });
    auto* quests = Tarvik::New<Tarvik::List<Game::TimedQuest*>>();
    if (daily != nullptr)
        quests->AddRange(daily);
    if (weekly != nullptr)
        quests->Add(weekly);
    for (int32_t i = 0; i < quests->Count(); ++i)
        Guarded([&] { (*quests)[i]->Subscribe(bus); });
    auto* result = Tarvik::New<Game::LevelResultSignal>();
    result->Won = true;
    result->Stars = 3;
    result->LevelId = profile->get_LastLevelUnlocked();
    Guarded([&] { bus->Fire(Tarvik::New<Game::LevelStartedSignal>()); });
    Guarded([&] { bus->Fire(Tarvik::New<Game::CountSignalC>()); });
    Guarded([&] { bus->Fire(result); });

    auto* catalog = Tarvik::New<Game::QuestRewardCatalog>();
    catalog->profile = profile;
    Guarded([&] { catalog->Fill(1); });
    for (int32_t i = 0; i < quests->Count(); ++i)
        Guarded([&] { catalog->GetBundle((*quests)[i]->get_State()->Id); });

    auto* watcher = Tarvik::New<Game::QuestExpiryWatcher>(profile);
    const Tarvik::DateTime later = Game::GameTime::Now().AddTicks(8 * 24 * Tarvik::DateTime::kTicksPerHour);
    Guarded([&] { watcher->Refresh(daily, weekly, later, later); });
    for (int32_t i = 0; i < quests->Count(); ++i)
        Guarded([&] { (*quests)[i]->Unsubscribe(); });
}

void UseProfile()
{
    auto* profile = Tarvik::New<Game::PlayerProfile>();
    Guarded([&] { profile->AddBoosters(2, 2, 1); });
    Guarded([&] { profile->GetEquippedBoosters(); });
    Guarded([&] { profile->GetDaysPlayed(); });
    Guarded([&] { profile->SetCurrentChapter(profile->get_MaxChapter() + 1); });
    Guarded([&] { profile->AddQuestProgress(7, 1001); });
    Guarded([&] { profile->MarkBonusBoxClaimed(3); });
    // The comics shown: the saved list (whatever the file held) is searched and extended; the level the
    // comics are keyed by comes from the saved unlocked level.
    Guarded([&] { profile->MarkComicSeen(profile->get_CurrentLevel()); });
    Guarded([&] { profile->get_SeenComics()->Contains(2); });
    // A level's tallies join the saved totals, whatever the file held.
    auto* tallies = Tarvik::New<Tarvik::Dictionary<int32_t, int32_t>>();
    tallies->Set(1, std::numeric_limits<int32_t>::max());
    tallies->Set(2, std::numeric_limits<int32_t>::min());
    Guarded([&] { profile->AddTallies(tallies); });
    UseMetaGame(profile);
    Tarvik::New<Game::PlayerProfile>();
}

void UseLevelProgress()
{
    auto* store = Tarvik::New<Game::LevelProgressStore>(Tarvik::New<Game::PlayerProfile>());
    Guarded([&] { store->UnlockFirstLevel(); });
    Guarded([&] { store->SaveResult(1, 3, 120); });
    Guarded([&] { store->SaveResult(2002, 1, 5); });
    Guarded([&] { store->GetTotalStars(); });
    Guarded([&] { store->SetShownLevel(store->get_MaxUnlockedLevel() - 1); });
    Tarvik::New<Game::LevelProgressStore>(Tarvik::New<Game::PlayerProfile>())->GetTotalStars();
}
// A new run of the game on the files of the folder: the client state starts, reports, and goes away.
void UseClientState(bool level)
{
    Game::ClientState::ResetForTests();
    Game::BackendClient::ResetForTests();
    auto* profile = Tarvik::New<Game::PlayerProfile>();
    Game::ClientState* state = nullptr;
    Guarded([&] { state = Game::ClientState::get_Instance(); });
    if (state == nullptr)
        return;
    Guarded([&] { state->Initialize(profile, true); });
    Guarded([&] { state->OnFocusChanged(true); });
    Guarded([&] { state->ReportSoundToggled(true); });
    if (level)
    {
        Guarded([&] { state->OnLevelStarted(1002, nullptr); });
        Guarded([&] { state->get_Counters()->Increment(3); });
        Guarded([&] { state->ReportLevelLost(); });
    }
    if (auto* client = static_cast<Game::BackendClient*>(state->get_Backend()))
        for (Game::BackendEvent* event : *client->CopyQueue())
            Guarded([&] { Game::BackendClient::RequestBody(event); });
    Guarded([&] { state->OnFocusChanged(false); });
    // The offline batches end before the next input clears the folder.
    if (!Game::BackendClient::WaitUntilIdle(10000))
        __builtin_trap();
}

// A reminder of the kind, a day after the clock's time (days after, for later kinds).
Game::NotificationData Reminder(int32_t kind)
{
    Game::NotificationData request{};
    request.Kind = kind;
    request.Title = Tarvik::String::New("Zorva");
    request.Text = Tarvik::String::New("Come back");
    request.FireTime = s_Clock.LocalNow().AddTicks(Tarvik::DateTime::kTicksPerDay * (kind > 2 ? kind : 1));
    request.Priority = 1;
    return request;
}

void UseReminders(const std::string& text)
{
    ZorvaEngine::PlayerPrefs::SetString(Tarvik::String::New(Game::NotificationPlatform::kRecordsKey),
                                        Tarvik::String::New(text));
    Game::LocalNotificationScheduler* scheduler = nullptr;
    Guarded([&] { scheduler = Tarvik::New<Game::LocalNotificationScheduler>(); });
    if (scheduler == nullptr)
        return;
    const Game::NotificationData request = Reminder(2);
    Guarded([&] { scheduler->Schedule(request); });
    Guarded([&] { scheduler->CancelKind(2); });
    Guarded([&] { scheduler->CancelKind(5); });
    Guarded([&] { scheduler->platform->RefreshAll(); });
    Guarded([&] { scheduler->platform->CheckLastScheduled(); });
}

void EmptyFolder()
{
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(s_Folder, ignored))
        std::filesystem::remove_all(entry.path(), ignored);
}

std::string Written(Tarvik::String* path)
{
    return fuzzcorpus::ReadFile(path->ToUtf8());
}

// The files and answers as they come to a player, each behind the byte that picks its reader: the profile, the
// level results, the backend's event queue, the client state and the reminder records as this run's own code
// writes them from an empty folder; the old progress file as the same records under sequential level numbers;
// the content's chapter flags; an NTP server's answer datagram and the time endpoint's body at the fixed clock's
// time.
void WriteSeeds(const std::string& corpus)
{
    const auto seed = [&](const char* name, char pick, const std::string& bytes)
    { fuzzcorpus::WriteSeed(corpus, name, pick + bytes); };
    EmptyFolder();
    Guarded(&UseProfile);
    seed("profile", 0, Written(Game::GameFiles::ProfilePath()));
    EmptyFolder();
    Guarded(&UseLevelProgress);
    seed("level-progress", 5, Written(Game::GameFiles::LevelProgressPath()));
    auto* legacy = Tarvik::New<Tarvik::List<Game::LevelProgressRecord*>>();
    for (int32_t number = 1; number <= 14; ++number)
        legacy->Add(Tarvik::New<Game::LevelProgressRecord>(number, 1 + number % 3, 150 * number));
    const std::string old =
        Zorva::Kits::JsonConvert::SerializeObject(legacy, Game::GameFiles::CreateJsonSettings())->ToUtf8();
    seed("old-progress-groups", 1, old);
    seed("old-progress", 6, old);
    seed("chapter-flags", 2, fuzzcorpus::SourceFile("content/game/app-package/chapterflags.json"));
    // Leap indicator 0, version 4, mode 4 (server), stratum 2; every timestamp at the clock's time.
    std::string ntp(Game::ServerTime::kNtpPacketSize, '\0');
    ntp[0] = 0x24;
    ntp[1] = 2;
    ntp[2] = 6;
    ntp[3] = char(0xEC);
    const uint32_t seconds = 4113270489u; // 2030-05-06 07:08:09 UTC since 1900
    for (size_t at : {16, 24, 32, 40})
    {
        for (int i = 0; i < 4; ++i)
            ntp[at + i] = char(seconds >> (24 - 8 * i));
        ntp[at + 4] = 0x40; // a quarter second
    }
    seed("ntp-answer", 3, ntp);
    auto* answer = Tarvik::New<Game::ServerTimeAnswer>();
    answer->dateTime = s_Clock.UtcNow();
    seed("time-answer", 4, Zorva::Kits::JsonConvert::SerializeObject(answer)->ToUtf8());
    EmptyFolder();
    UseClientState(true);
    seed("backend-queue", 7, Written(Game::GameFiles::BackendStorePath()));
    seed("client-state", 8, Written(Game::GameFiles::ClientStatePath()));
    ZorvaEngine::PlayerPrefs::DeleteAll();
    Guarded(
        []
        {
            auto* scheduler = Tarvik::New<Game::LocalNotificationScheduler>();
            scheduler->Schedule(Reminder(2));
            scheduler->Schedule(Reminder(5));
        });
    seed("reminders", 9,
         ZorvaEngine::PlayerPrefs::GetString(Tarvik::String::New(Game::NotificationPlatform::kRecordsKey))->ToUtf8());
    ZorvaEngine::PlayerPrefs::DeleteAll();
    EmptyFolder();
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    BringUpScriptFields("Player Files Fuzz Domain", Game::kGameImage);
    RegisterAllInternalCalls();
    SetConsoleLogCallback(&Quiet);
    s_Folder = std::filesystem::temp_directory_path().string() + "/zorva-fuzz-player-files-" + std::to_string(getpid());
    std::filesystem::create_directories(s_Folder);
    // The engine's folder queries go through the file system layer; without it the data path is empty.
    CreateVirtualFileSystem();
    HostFolders folders;
    folders.documents = s_Folder.c_str();
    SetHostFolders(folders);
    Game::TimeSource::Set(&s_Clock);
    // No endpoint: a profile without an offer window starts a synchronisation that fails at once, offline.
    Game::ServerTime::set_Settings(ZorvaEngine::ScriptableObject::CreateInstance<Game::ServerTimeSettings>());
    // Offline: the backend's batches send nothing.
    ios::NetworkReachability::SetAnswer(true, 0);
    if (Game::GameFiles::ProfilePath()->ToUtf8() != s_Folder + "/profile.json")
        __builtin_trap();
    fuzzcorpus::SeedIfEmpty(*argc, *argv, &WriteSeeds);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    EmptyFolder();
    std::error_code ignored;
    switch (data[0] % 10)
    {
    case 0:
        WriteData("profile.json", bytes);
        Guarded(&UseProfile);
        break;
    case 1:
        WriteData("progress.json", bytes);
        Guarded(
            []
            {
                auto* claimed = Tarvik::New<Tarvik::List<int32_t>>();
                claimed->Add(1);
                Game::LevelIds::MigrateLegacyGroups(claimed);
            });
        break;
    case 2:
        WriteData("chapterflags.json", bytes);
        Guarded(
            []
            {
                Game::FeatureFlags::ResetForTests();
                Game::FeatureFlags::FirstFeatureEnabled();
                Game::ChapterFlagList* flags = Game::ContentCache::GetChapterFlags();
                for (int32_t chapter : {-1, 0, 2, 1000})
                    flags->IsSet(chapter);
            });
        break;
    case 3:
        Guarded([&] { Game::ServerTime::FromNtpAnswer(data + 1, size - 1); });
        break;
    case 4:
        Guarded([&] { Game::ServerTime::ReadAnswer(Tarvik::String::New(bytes)); });
        break;
    case 5:
        WriteData("progressData.json", bytes);
        Guarded(&UseLevelProgress);
        break;
    case 6:
        WriteData("progress.json", bytes);
        Guarded(&UseLevelProgress);
        break;
    case 7:
        std::filesystem::create_directories(s_Folder + "/state", ignored);
        WriteData("state/backend.json", bytes);
        UseClientState(false);
        break;
    case 8:
        std::filesystem::create_directories(s_Folder + "/state", ignored);
        WriteData("state/client.json", bytes);
        UseClientState(true);
        break;
    default:
        UseReminders(bytes);
        break;
    }
    TriggerEndOfFrameCallbacks();
    return 0;
}
