// Fuzzes level documents the way the game takes one: the input is the level file, read whole through the
// game's file text source with the level's converter list into LevelData; then what the level's set-up and
// turns do with it: the grid walk (every cell and its element, every stage made current and its centre
// cell, the turn limit's offer), the missions built and started, every board object handed to HandleEvent,
// the count signals fired, every stage's missions started and asked, the camera path, and at the end every
// handler disposed as the board does when it shuts down; then the level's set-up from a fixed seed and the
// resolution of the board it leaves, after the tutorial's turn over its markers: match shapes, special requests
// and the specials put on their cells, the statuses and emitters that end the resolution; then one unit phase,
// every unit and board feature of the level acting once (the views let walkers at exits out). Reading may fail
// only with the serializer's own errors; a level the game's check refuses goes no further, as in the game.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tools/DataWriters/ScriptFieldsBringUp.h"
#include "game/board/config/GameSignals.h"
#include "game/board/model/BoardModelSignals.h"
#include "game/board/model/CellEffects.h"
#include "game/board/model/ElementBase.h"
#include "game/board/model/LevelBuilder.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/LevelRecords.h"
#include "game/board/model/LevelSeed.h"
#include "game/board/model/UnitStatsTable.h"
#include "game/board/steps/BoardResolver.h"
#include "game/board/steps/BoardStateTable.h"
#include "game/board/steps/BoardStepSequence.h"
#include "game/board/steps/SpecialSpawnStep.h"
#include "game/board/ui/BoardSignals.h"
#include "game/meta/MissionHandlers.h"
#include "game/util/DataFileLoader.h"
#include "game/util/GameImage.h"
#include "game/views/BoardElementBase.h"
#include "game/views/BoardViewRecords.h"
#include "game/views/steps/MatchShapeStep.h"

#include "Platform/Kits/Injection/ProjectContext.h"
#include "Platform/Kits/Signals/SignalBus.h"
#include "game/board/config/BattleRecords.h"

#include "Platform/Kits/Json/JsonSerializer.h"
#include "ScriptAPI/Core/ZorvaSynchronizationContext.h"

#include "Tarvik/Exception.h"
#include "Tarvik/GC.h"
#include "Tarvik/List.h"
#include "Tarvik/String.h"
#include "Tarvik/Task.h"

namespace
{
std::string g_Path;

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
        // Range and null errors are the board's answers to a level it cannot serve.
    }
}

void Walk(Game::LevelData* level)
{
    if (Game::BoardMap* map = level->get_Map())
        for (int32_t row = 0; row < map->GetLength(0); ++row)
            for (int32_t column = 0; column < map->GetLength(1); ++column)
                if (Game::BoardCell* cell = map->Get(row, column))
                {
                    Guarded([&] { cell->get_IsBlocked(); });
                    if (Game::ElementBase* element = cell->Element)
                        Guarded([&] { element->get_Pid(); });
                }
    for (int32_t stage = 0; stage < level->Stages->Count(); ++stage)
    {
        level->CurrentStage = stage;
        Guarded([&] { level->GetStageCenterCell(); });
        Guarded([&] { level->get_StageCameraPosition(); });
    }
    level->ResetStage();
    Guarded([&] { level->Turns->CurrentOfferValue(); });
}

// Every board object of the map as the turn logic hands it to the level: elements, their overlays, the
// cells' effects, and units.
void Notify(Game::LevelData* level)
{
    Game::BoardMap* map = level->get_Map();
    if (map == nullptr)
        return;
    for (int32_t row = 0; row < map->GetLength(0); ++row)
        for (int32_t column = 0; column < map->GetLength(1); ++column)
        {
            Game::BoardCell* cell = map->Get(row, column);
            const auto notify = [&](Tarvik::Object* target, int32_t code)
            { Guarded([&] { level->HandleEvent(Tarvik::New<Game::ElementNotice>(target, cell, code)); }); };
            for (Game::CellEffectBase* effect : *cell->get_Effects())
                notify(effect, Game::ElementNotice::kCellItem);
            if (Game::ElementBase* element = cell->Element)
            {
                notify(element, Game::ElementNotice::kElement);
                notify(element, Game::ElementNotice::kUnit);
                for (Game::BoardElementBase* overlay : *element->Overlays)
                    notify(overlay, Game::ElementNotice::kSubItem);
            }
        }
}

void RunMissions(Game::LevelData* level)
{
    Guarded([&] { level->BuildMissions(); });
    Guarded([&] { level->AreLevelMissionsComplete(); });
    Notify(level);
    Zorva::Kits::SignalBus* bus =
        Zorva::Kits::ProjectContext::Get()->get_Container()->Resolve<Zorva::Kits::SignalBus>();
    for (int32_t kind : {0, 1, 2, 3, 10})
    {
        Guarded([&] { bus->Fire(Tarvik::New<Game::FlagSetSignal>(kind, false, 1)); });
        Guarded([&] { bus->Fire(Tarvik::New<Game::ElementStruckSignal>(kind)); });
        Guarded([&] { bus->Fire(Tarvik::New<Game::EffectDestroyedSignal>(kind)); });
        Guarded([&] { bus->Fire(Tarvik::New<Game::OverlayBrokenSignal>(kind)); });
    }
    Guarded([&] { bus->Fire<Game::ExitStartedSignal>(); });
    for (int32_t stage = 0; stage < level->Stages->Count(); ++stage)
    {
        level->CurrentStage = stage;
        Guarded([&] { level->StartStageMissions(); });
        Guarded([&] { level->AreStageMissionsComplete(); });
    }
    level->ResetStage();
    Guarded([&] { level->AreLevelMissionsComplete(); });
    Guarded([&] { level->BuildCameraPath(); });

    // The board's shut-down: every handler lets go of the bus again.
    const auto dispose = [](Tarvik::List<Game::TypedHandler*>* handlers)
    {
        if (handlers != nullptr)
            for (Game::TypedHandler* handler : *handlers)
                Guarded([&] { handler->Dispose(); });
    };
    dispose(level->get_ActiveMissions());
    if (auto* stages = level->get_StageMissions())
        for (auto& entry : *stages)
            dispose(entry.value);
}
// Serves the task until it ends, the virtual clock a millisecond at a time; a bound keeps a stuck board from
// holding the fuzzer.
void Serve(Tarvik::VirtualTaskClock& clock, Tarvik::Task* task)
{
    for (int32_t ms = 0; ms < 60000 && task != nullptr && !task->get_IsCompleted(); ++ms)
    {
        clock.Advance(1);
        ZorvaEngine::ZorvaSynchronizationContext::ExecuteTasks();
    }
}

// One visit of the state's whole sequence, as the board's state loop makes it; the steps let go of the bus
// afterwards.
void VisitState(Tarvik::VirtualTaskClock& clock, int32_t id, Game::LevelData* level)
{
    Game::BoardStepSequence* state = nullptr;
    Guarded([&] { state = Game::BoardStateTable::BuildState(id, level); });
    if (state == nullptr)
        return;
    for (Game::BoardStep* step : *state->get_Steps())
        step->Enable();
    Guarded([&] { Serve(clock, state->EnterAsync()); });
    Guarded([&] { Serve(clock, state->ExecuteAsync()); });
    Guarded([&] { Serve(clock, state->ExitAsync()); });
    state->Clear();
}

// The tutorial's turn over the markers the level read: its step shown, the screens' turn phases 0 and 3
// answered, and the step withdrawn.
void Tutorial(Tarvik::VirtualTaskClock& clock, Game::LevelData* level)
{
    Game::BoardStep* step = nullptr;
    Guarded([&] { step = Game::BoardStateTable::StepAt(5, 1)(level); });
    if (step == nullptr)
        return;
    step->Enable();
    Zorva::Kits::SignalBus* bus =
        Zorva::Kits::ProjectContext::Get()->get_Container()->Resolve<Zorva::Kits::SignalBus>();
    Guarded([&] { Serve(clock, step->Enter()); });
    Guarded([&] { bus->Fire(Tarvik::New<Game::GuideSignal>(false, 0)); });
    Guarded([&] { Serve(clock, step->Exit()); });
    Guarded([&] { bus->Fire(Tarvik::New<Game::GuideSignal>(false, 3)); });
    step->CleanUp();
}

// The board's first settle and turn opening as the level's start runs them: falls, refills and their views,
// then the tutorial, the dead-board check and the hint, on a virtual clock so that no wait is real.
void Settle(Game::LevelData* level)
{
    Tarvik::VirtualTaskClock clock;
    Tarvik::SetTaskClock(&clock);
    VisitState(clock, 1, level);
    Tutorial(clock, level);
    for (int32_t slot : {2, 4})
    {
        Game::BoardStep* step = nullptr;
        Guarded([&] { step = Game::BoardStateTable::StepAt(5, slot)(level); });
        if (step == nullptr)
            continue;
        Guarded([&] { Serve(clock, step->Execute()); });
        Guarded([&] { Serve(clock, step->Exit()); });
        step->CleanUp();
    }
    Tarvik::SetTaskClock(nullptr);
}

// The steps that end state 2 after the strikes: the statuses the hits gave, and the emitters.
void EndResolution(Game::LevelData* level)
{
    Tarvik::VirtualTaskClock clock;
    Tarvik::SetTaskClock(&clock);
    for (int32_t slot : {17, 19})
    {
        Game::BoardStep* step = nullptr;
        Guarded([&] { step = Game::BoardStateTable::StepAt(2, slot)(level); });
        if (step == nullptr)
            continue;
        step->Enable();
        Guarded([&] { Serve(clock, step->Execute()); });
        step->CleanUp();
    }
    Tarvik::SetTaskClock(nullptr);
}

// What state 2 does with the board before any strike: the groups, the special requests and the specials.
void Resolve(Game::LevelData* level)
{
    Guarded([&] { Tarvik::New<Game::MatchShapeStep>(level)->FindGroups(); });
    Guarded([&] { Tarvik::New<Game::BoardResolver>(level)->Execute(); });
    auto* spawner = Tarvik::New<Game::SpecialSpawnStep>(level);
    for (Game::SpecialSpawn* spawn : *level->get_Runtime()->SpecialSpawns)
        if (Game::BoardCell* cell = level->GetCellChecked(spawn->Position))
            Guarded([&] { spawner->CreateSpecial(cell, spawn); });
}

// The unit phase after the move: every unit kind of the level acts once, with its waits on a virtual clock.
void UnitPhase(Game::LevelData* level)
{
    Tarvik::VirtualTaskClock clock;
    Tarvik::SetTaskClock(&clock);
    VisitState(clock, 4, level);
    Tarvik::SetTaskClock(nullptr);
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    BringUpScriptFields("Level Document Fuzz Domain", Game::kGameImage);
    RegisterAllInternalCalls();
    SetConsoleLogCallback(&Quiet);
    Zorva::Kits::ProjectContext::Get();
    ZorvaEngine::ZorvaSynchronizationContext::InitializeSynchronizationContext();
    // The level's start gives its units their health from the stats table; no game data is installed here.
    auto* stats = Tarvik::New<Game::UnitStatsTable>();
    for (int32_t health : {10, 20, 40})
        stats->DefaultHealth->Add(health);
    for (int32_t health : {100, 200})
        stats->DefaultBossHealth->Add(health);
    for (int32_t weight : {40, 30, 20, 10})
        stats->SpreadActionWeights->Add(weight);
    Game::UnitStatsTable::SetInstance(stats);
    // The views let every walker that stands on an exit out.
    Zorva::Kits::SignalBus* bus =
        Zorva::Kits::ProjectContext::Get()->get_Container()->Resolve<Zorva::Kits::SignalBus>();
    bus->Subscribe<Game::WalkerSignal>(Tarvik::Action<Game::WalkerSignal*>::FromLambda(
        [bus](Game::WalkerSignal*) { bus->Fire(Tarvik::New<Game::ViewReplySignal>(true, true)); }));
    char name[] = "/tmp/zorva-level-fuzz-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0)
        std::abort();
    close(fd);
    g_Path = name;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(g_Path.c_str(), "wb");
    if (file == nullptr)
        std::abort();
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    auto* converters = Tarvik::New<Tarvik::List<Zorva::Kits::JsonConverter*>>();
    Tarvik::Array<Zorva::Kits::JsonConverter*>* list = Game::LevelData::CreateConverters();
    for (int32_t i = 0; i < list->Length(); ++i)
        converters->Add((*list)[i]);
    Game::LevelData* level = nullptr;
    try
    {
        level = Tarvik::Cast<Game::LevelData>(
            Game::DataFileLoader::Read(Tarvik::New<Game::FileTextSource>(Tarvik::String::New(g_Path)), converters,
                                       Tarvik::ClassOf<Game::LevelData>()->GetSystemType()));
    }
    catch (const Tarvik::ThrownException& e)
    {
        if (e.As<Zorva::Kits::JsonException>() == nullptr)
            throw;
        return 0;
    }
    // The game refuses a level that cannot be played before anything of it runs.
    if (level != nullptr && level->FindUnplayable().empty())
    {
        Walk(level);
        RunMissions(level);
        // The level's set-up: seeded fill, assist, reshuffle and views.
        Game::LevelSeed::Set(1);
        bool built = false;
        Guarded([&] { built = Tarvik::New<Game::LevelBuilder>()->Build(level, 1) != nullptr; });
        if (built)
        {
            Settle(level);
            Resolve(level);
            EndResolution(level);
            UnitPhase(level);
        }
    }
    return 0;
}
