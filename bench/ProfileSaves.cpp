// The save a level's end makes: the player profile's level rewards (its tallies and coins) added and the whole
// profile written as its compact JSON text into a store kept in memory, save after save, as a run of games
// makes it. Against it, in the same run, RapidJSON's own writer writing the same text from a parsed document
// (the least a writer of that text must do). Each reports the saves (or documents) and the bytes of one. The
// profile's writes run hot here, back to back: in a game the writer's tables are cold by the level's end.

#include "bench/BenchmarkMain.h"

#include "game/boot/profile/PlayerProfile.h"
#include "game/boot/profile/ProfileStore.h"
#include "game/util/GameImage.h"

#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tools/DataWriters/ScriptFieldsBringUp.h"

#include "Tarvik/Dictionary.h"
#include "Tarvik/GC.h"
#include "Tarvik/List.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdint>
#include <string>

namespace
{
bool Quiet(LogType, const char*, va_list)
{
    return false;
}

struct World
{
    World()
    {
        SetConsoleLogCallback(&Quiet);
        BringUpScriptFields("Profile Saves Bench Domain", Game::kGameImage);
        RegisterAllInternalCalls();
        store = Tarvik::New<Game::MemoryProfileStore>();
        profile = Tarvik::New<Game::PlayerProfile>(store);
        // A profile some levels in: tallies of six colours and a few coins.
        tallies = Tarvik::New<Tarvik::Dictionary<int32_t, int32_t>>();
        for (int32_t colour = 1; colour <= 6; ++colour)
            tallies->Set(colour, 10 + colour);
        profile->AddLevelRewards(tallies, 45);
        keep = Tarvik::New<Tarvik::List<Tarvik::Object*>>();
        keep->Add(store);
        keep->Add(profile);
        keep->Add(tallies);
    }
    std::string Text() const
    {
        return Tarvik::Ref<Tarvik::String>(store->Read(Game::SavedDocument::Profile))->ToUtf8();
    }

    // Static data: seen by the collector.
    Game::MemoryProfileStore* store = nullptr;
    Game::PlayerProfile* profile = nullptr;
    Tarvik::Dictionary<int32_t, int32_t>* tallies = nullptr;
    Tarvik::List<Tarvik::Object*>* keep = nullptr;
};

World& Shared()
{
    static World world;
    return world;
}

void LevelRewardsSave(benchmark::State& state)
{
    World& world = Shared();
    const int32_t before = world.store->Writes;
    for (auto _ : state)
        world.profile->AddLevelRewards(world.tallies, 1);
    const int32_t saves = world.store->Writes - before;
    state.SetItemsProcessed(saves);
    state.counters["saves"] = static_cast<double>(saves);
    state.counters["bytes"] = static_cast<double>(world.Text().size());
}

void RapidJsonWriteOfTheProfileText(benchmark::State& state)
{
    World& world = Shared();
    const std::string text = world.Text();
    rapidjson::Document document;
    document.Parse(text.data(), text.size());
    rapidjson::StringBuffer buffer;
    std::string copy;
    int64_t documents = 0;
    for (auto _ : state)
    {
        buffer.Clear();
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        document.Accept(writer);
        // As the save hands its text on.
        copy.assign(buffer.GetString(), buffer.GetSize());
        Keep(copy.size());
        ++documents;
    }
    state.SetItemsProcessed(documents);
    state.counters["documents"] = static_cast<double>(documents);
    state.counters["bytes"] = static_cast<double>(copy.size());
    state.counters["same text"] = copy == text ? 1.0 : 0.0;
}
} // namespace

BENCHMARK(LevelRewardsSave)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(RapidJsonWriteOfTheProfileText)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

ZORVA_BENCHMARK_MAIN(.pairs = {{"RapidJsonWriteOfTheProfileText", "LevelRewardsSave"}}, .same = {"bytes", "items"},
                     .work = {"saves", "documents", "same text"})
