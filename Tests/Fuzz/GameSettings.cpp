// Fuzzes the game's settings sources the way the data builder takes them: JSON text read with the engine's
// JSON reader into a settings asset of the game (the first byte picks the global, chapter or quest economy
// or the customizables), fields under former names included, then the lookups the game makes on it: energy
// capacity per chapter, upgrade requirements, unit health and damage by tier, level, building and stage
// lookups, a bundle's rewards and the weighted rolls over the quest templates.

#include <cstddef>
#include <cstdint>
#include <string>

#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Modules/JSONSerialize/Public/JSONUtility.h"
#include "Runtime/Misc/EndOfFrameCallbacks.h"
#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Fuzz/FuzzCorpus.h"
#include "Tools/DataWriters/ScriptFieldsBringUp.h"
#include "game/board/config/Economy.h"
#include "game/board/model/UnitStatsTable.h"
#include "game/boot/profile/PlayerProfile.h"
#include "game/boot/profile/ProfileStore.h"
#include "game/boot/profile/RewardRolls.h"
#include "game/boot/profile/SharedConstants.h"
#include "game/meta/LevelEndStep.h"
#include "game/ui/LevelProgressRecord.h"
#include "game/ui/map/LevelProgressStore.h"
#include "game/ui/map/MapChestTracker.h"
#include "game/util/GameImage.h"

#include "Tarvik/Exception.h"

namespace
{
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
        // Argument and range errors are the lookups' answers to data they cannot serve.
    }
}

void UseGlobal(Game::GlobalEconomy* global)
{
    for (int32_t chapter : {-1, 0, 3, 1000})
        Guarded([&] { global->EnergyCapacityFor(chapter); });
    if (global->UnitUpgrades != nullptr)
        for (int32_t level : {0, 1, 2, 50})
            Guarded([&] { global->UnitUpgrades->GetRequirement(3, level); });
    if (Game::UnitStatsTable* stats = global->FightingData)
        for (int32_t tier : {-1, 0, 1, 3, 1000})
        {
            Guarded([&] { stats->GetHealth(2, tier, false); });
            Guarded([&] { stats->GetHealth(100, tier, true); });
            Guarded([&] { stats->GetFriendlyDamage(1, tier); });
        }
    // The level end's bonus rows.
    Game::LevelEndStep::RowsOf(global->Chances);
}

Game::ChapterEconomy* g_Chapter = nullptr;
Game::ChapterEconomy* FuzzedChapter(int32_t)
{
    return g_Chapter;
}

void UseChapter(Game::ChapterEconomy* chapter)
{
    chapter->FindLevel(1);
    chapter->FindBuilding(1);
    if (Game::StageReward* stage = chapter->FindStageReward(1))
        if (stage->Reward != nullptr)
            stage->Reward->All();
    // The map's chests as the tracker makes them from the chapter's entries, against a player at level 3.
    g_Chapter = chapter;
    auto* store = Tarvik::New<Game::LevelProgressStore>();
    store->profile = Tarvik::New<Game::PlayerProfile>(Tarvik::New<Game::MemoryProfileStore>());
    store->results = Tarvik::New<Tarvik::List<Game::LevelProgressRecord*>>();
    store->unlockedCache = 3;
    auto* tracker = Tarvik::New<Game::MapChestTracker>();
    tracker->loadEconomy = &FuzzedChapter;
    tracker->Construct(store, nullptr, nullptr, store->profile, nullptr);
    for (int32_t i = 0; chapter->Chests != nullptr && i < chapter->Chests->Count() && i < 8; ++i)
        Guarded(
            [&]
            {
                Game::ChestEconomy* entry = (*chapter->Chests)[i];
                if (entry == nullptr)
                    return;
                Game::MapChest* chest = tracker->CreateChest(entry->Id);
                chest->StarMode = tracker->CountCompleted(chest) >= chest->LevelCount;
                tracker->UpdateStage(chest);
                tracker->UpdatePosition(chest);
                chest->SetProgress(tracker->CountStars(chest));
                tracker->FindChest(chest->get_FirstLevel());
            });
    g_Chapter = nullptr;
}

void UseQuests(Game::QuestEconomy* quests)
{
    Game::RewardRolls::set_Economy(quests);
    for (int32_t level : {1, 1004, 4001})
        Guarded(
            [&]
            {
                if (Game::TimedQuestTemplate* quest = Game::RewardRolls::RollTemplate(nullptr, level, level == 1004))
                    Game::RewardRolls::RollChanceRewards(quest->RewardOptions);
            });
    Game::RewardRolls::set_Economy(nullptr);
}

// The game's own settings files, each behind the byte that picks its class.
void WriteSeeds(const std::string& folder)
{
    const struct
    {
        char pick;
        const char* file;
    } seeds[] = {{0, "GlobalEconomy.json"},
                 {1, "ChapterEconomy0.json"},
                 {1, "ChapterEconomy1.json"},
                 {2, "QuestEconomy.json"},
                 {3, "UserCustomizables.json"}};
    for (const auto& seed : seeds)
        fuzzcorpus::WriteSeed(folder, seed.file,
                              seed.pick + fuzzcorpus::SourceFile(std::string("content/game/settings/") + seed.file));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzcorpus::SeedIfEmpty(*argc, *argv, &WriteSeeds);
    BringUpScriptFields("Game Settings Fuzz Domain", Game::kGameImage);
    // The rolls draw the engine's random numbers and log through the script log.
    RegisterAllInternalCalls();
    SetConsoleLogCallback(&Quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    ScriptingClassPtr classes[] = {reinterpret_cast<ScriptingClassPtr>(Game::GlobalEconomy::StaticClass()),
                                   reinterpret_cast<ScriptingClassPtr>(Game::ChapterEconomy::StaticClass()),
                                   reinterpret_cast<ScriptingClassPtr>(Game::QuestEconomy::StaticClass()),
                                   reinterpret_cast<ScriptingClassPtr>(Game::UserCustomizables::StaticClass())};
    const uint8_t pick = data[0] % 4;
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    core::string error;
    if (JSONRead* reader = JSONUtility::CreateReader(&text[0], error, kNoTransferInstructionFlags))
    {
        // Made without its constructor, as the engine makes an asset it then reads: absent lists stay null.
        ScriptingObjectPtr object = ScriptingObjectNew(classes[pick]);
        reader->TransferManagedObject(object, classes[pick]);
        JSONUtility::DestroyReader(reader);
        auto* asset = reinterpret_cast<Tarvik::Object*>(object);
        Guarded(
            [&]
            {
                if (pick == 0)
                    UseGlobal(static_cast<Game::GlobalEconomy*>(asset));
                else if (pick == 1)
                    UseChapter(static_cast<Game::ChapterEconomy*>(asset));
                else if (pick == 2)
                    UseQuests(static_cast<Game::QuestEconomy*>(asset));
            });
    }
    TriggerEndOfFrameCallbacks();
    return 0;
}
