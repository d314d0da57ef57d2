// Fuzzes level documents the way the game takes one: the input is the level file, read whole through the
// game's file text source with the level's converter list into LevelData; then the board's grid walk over
// what was read: every cell and its element, every stage made current and its centre cell, the turn
// limit's offer. Reading may fail only with the serializer's own errors.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "Runtime/ScriptingBackend/ScriptingApiInternalCalls.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Tests/Support/ScriptFieldsBringUp.h"
#include "game/board/model/ElementBase.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/LevelRecords.h"
#include "game/util/DataFileLoader.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Json/JsonSerializer.h"

#include "Tarvik/Exception.h"
#include "Tarvik/GC.h"
#include "Tarvik/List.h"
#include "Tarvik/String.h"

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
} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    BringUpScriptFields("Level Document Fuzz Domain", Game::kGameImage);
    RegisterAllInternalCalls();
    SetConsoleLogCallback(&Quiet);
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
    if (level != nullptr)
        Walk(level);
    return 0;
}
