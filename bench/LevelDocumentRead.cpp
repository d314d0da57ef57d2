// Reading a 60-row level document into LevelData with the level's converter list (cells, elements, overlays,
// cell effects, missions, barricades, integer vectors), against RapidJSON's own parse of the same text into a
// document (iterative, as the serializer parses it) in the same run.
// Level files as the game reads them (the loader over a file source, a new converter list each time): the
// sample level and the 60-row document, each against the text round trip of a file source's string (the file
// read as a string, the string turned back into UTF-8 for the reader) and against reading the file's bytes
// alone.
//
// Every read counts the cells of the map it read (the bytes-alone read the bytes): the converter list against
// RapidJSON's document, and the loader against the round trip, read as many.

#define RAPIDJSON_HAS_STDSTRING 0
#include <rapidjson/document.h>

#include "bench/BenchmarkMain.h"

#include "game/board/model/LevelData.h"
#include "game/util/DataFileLoader.h"

#include "Platform/Kits/Json/JsonSerializer.h"

#include "Tarvik/File.h"
#include "Tarvik/GC.h"
#include "Tarvik/TypeOf.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace
{
constexpr int kRows = 60;
constexpr int kColumns = 7;

// Standard pieces of six colours, an enemy in every fifth row, a wall at the end of every fourth row, an
// overlay on every eleventh piece and a cell effect on every thirteenth cell; stages of nine rows; missions,
// chances, barricades and the small records.
std::string LevelText()
{
    std::string text = R"({"v":"1","music":"battle1","predict_value":2.5,"map":[)";
    for (int y = 0; y < kRows; ++y)
    {
        text += y ? ",[" : "[";
        for (int x = 0; x < kColumns; ++x)
        {
            const int n = y * kColumns + x;
            text += x ? "," : "";
            if (y % 4 == 0 && x == kColumns - 1)
            {
                text += R"({"type":2,"pid":"Wall"})";
                continue;
            }
            text += R"({"type":1,"gravity":{"x":0,"y":1},)";
            if (n % 13 == 0)
                text += R"("effects":[{"type":5,"number":2}],)";
            if (y % 5 == 0 && x == 3)
                text += R"("item":{"element_type":2,"tier":2}})";
            else
                text += R"("item":{"element_type":1,"color_id":)" + std::to_string((x + 2 * y) % 6 + 1) +
                        (n % 11 == 0 ? R"(,"overlays":[{"type":1,"count":2}]})" : "}") + "}";
        }
        text += "]";
    }
    text += R"(],"stages":[)";
    for (int s = 0; s * 9 < kRows; ++s)
        text += std::string(s ? "," : "") + R"({"from":{"x":0,"y":)" + std::to_string(s * 9) + R"(},"to":{"x":7,"y":)" +
                std::to_string(std::min(kRows, s * 9 + 9)) + R"(},"missions":[{"type":5,"count":2}]})";
    text += R"(],"chances":[)";
    for (int c = 1; c <= 6; ++c)
        text += std::string(c > 1 ? "," : "") + R"({"unit_id":1,"color_id":)" + std::to_string(c) +
                R"(,"chance":0.1667,"locked":false})";
    text += R"(],"missions":[{"type":1,"target_id":2,"count":0,"global":true},{"type":10,"target_id":5}],)"
            R"("barricades":[{"barricade_kind":1,"from":{"x":0,"y":0},"to":{"x":1,"y":0}}],)"
            R"("scout_data":{"maxOnBoard":1,"total":3},"ram_data":{"total":2},)"
            R"("fireworks":{"data":{"maxOnBoard":2},"chances":[{"id":1,"chance":0.5,"locked":false,"type":1}]},)"
            R"("stars":{"One":100,"Two":200,"Three":300},"turns":{"Turns":30,"Flag":false,"OfferValues":[5]}})";
    return text;
}

struct World
{
    World()
    {
        Tarvik::InitializeRuntime();
        settings = Tarvik::New<Zorva::Kits::JsonSerializerSettings>();
        Tarvik::Array<Zorva::Kits::JsonConverter*>* converters = Game::LevelData::CreateConverters();
        for (int32_t i = 0; i < converters->Length(); ++i)
            settings->get_Converters()->Add((*converters)[i]);
        text = LevelText();
        // A document the reader refuses would measure its error path: fail loudly instead.
        auto* level = Tarvik::Cast<Game::LevelData>(
            Zorva::Kits::JsonConvert::DeserializeUtf8(text, Game::LevelData::StaticClass(), settings));
        if (level == nullptr || level->get_RowCount() != kRows)
            std::abort();
        samplePath = std::string(ZORVA_SOURCE_DIR) + "/content/game/chapters/0/levels/level000001_1.json";
        longPath = (std::filesystem::temp_directory_path() / ("zorva-level-read-" + std::to_string(getpid()) + ".json"))
                       .string();
        std::ofstream(longPath, std::ios::binary) << text;
        paths[0] = Tarvik::String::New(samplePath);
        paths[1] = Tarvik::String::New(longPath);
    }
    ~World() { std::remove(longPath.c_str()); }
    Zorva::Kits::JsonSerializerSettings* settings = nullptr; // static data: seen by the collector
    std::string text;
    std::string samplePath;
    std::string longPath;
    Tarvik::String* paths[2] = {}; // static data: seen by the collector
};

World& Shared()
{
    static World world;
    return world;
}

void CountCells(benchmark::State& state, Tarvik::Object* read, int64_t& cells);

void ReadLevelDocumentWithTheConverterList(benchmark::State& state)
{
    World& world = Shared();
    int64_t cells = 0;
    for (auto _ : state)
        CountCells(
            state,
            Zorva::Kits::JsonConvert::DeserializeUtf8(world.text, Game::LevelData::StaticClass(), world.settings),
            cells);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(world.text.size()));
    state.counters["cells"] = static_cast<double>(cells);
}

void RapidJsonParseOfTheSameLevelText(benchmark::State& state)
{
    World& world = Shared();
    int64_t cells = 0;
    for (auto _ : state)
    {
        rapidjson::Document document;
        document.Parse<rapidjson::kParseIterativeFlag>(world.text.data(), world.text.size());
        Keep(document["map"].Size());
        for (const rapidjson::Value& row : document["map"].GetArray())
            cells += row.IsArray() ? row.Size() : 0;
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(world.text.size()));
    state.counters["cells"] = static_cast<double>(cells);
}
Tarvik::List<Zorva::Kits::JsonConverter*>* LevelConverterList()
{
    auto* converters = Tarvik::New<Tarvik::List<Zorva::Kits::JsonConverter*>>();
    for (Zorva::Kits::JsonConverter* converter : *Game::LevelData::CreateConverters())
        converters->Add(converter);
    return converters;
}

// The file of the case's level: 0 the sample level, 1 the 60-row document.
Tarvik::String* PathOf(benchmark::State& state)
{
    return Shared().paths[state.range(0)];
}

// A level that does not read would measure the error path: fail loudly instead.
void CountCells(benchmark::State& state, Tarvik::Object* read, int64_t& cells)
{
    auto* level = Tarvik::As<Game::LevelData>(read);
    if (level == nullptr || level->get_Map() == nullptr)
        std::abort();
    cells += int64_t{level->get_RowCount()} * level->get_ColumnCount();
    state.counters["cells per read"] = static_cast<double>(level->get_RowCount() * level->get_ColumnCount());
}

void ReadLevelFileThroughTheLoader(benchmark::State& state)
{
    Tarvik::String* path = PathOf(state);
    int64_t cells = 0;
    for (auto _ : state)
        CountCells(state,
                   Game::DataFileLoader::Read(Tarvik::New<Game::FileTextSource>(path), LevelConverterList(),
                                              Tarvik::TypeOf<Game::LevelData>()),
                   cells);
    state.counters["reads"] = static_cast<double>(state.iterations());
    state.counters["cells"] = static_cast<double>(cells);
}

// The text a file source gives, turned back into UTF-8 for the reader, with the same settings the loader makes.
void ReadLevelFileAsTextRoundTrip(benchmark::State& state)
{
    Tarvik::String* path = PathOf(state);
    int64_t cells = 0;
    for (auto _ : state)
    {
        auto* settings = Tarvik::New<Zorva::Kits::JsonSerializerSettings>();
        Tarvik::List<Zorva::Kits::JsonConverter*>* converters = LevelConverterList();
        for (int32_t i = 0; i < converters->Count(); ++i)
            settings->get_Converters()->Add((*converters)[i]);
        Tarvik::String* text = Tarvik::New<Game::FileTextSource>(path)->GetText();
        CountCells(state,
                   Zorva::Kits::JsonConvert::DeserializeObject(text, Tarvik::TypeOf<Game::LevelData>(), settings),
                   cells);
    }
    state.counters["reads"] = static_cast<double>(state.iterations());
    state.counters["cells"] = static_cast<double>(cells);
}

void ReadLevelFileBytesAlone(benchmark::State& state)
{
    const std::string path = PathOf(state)->ToUtf8();
    int64_t bytes = 0;
    for (auto _ : state)
    {
        std::string read = Tarvik::File::ReadAllBytesUtf8(path);
        bytes += static_cast<int64_t>(read.size());
        Keep(read.data());
    }
    state.counters["reads"] = static_cast<double>(state.iterations());
    state.counters["bytes"] = static_cast<double>(bytes);
    state.SetBytesProcessed(bytes);
}
} // namespace

// The collector marks on threads of its own: the process's CPU time counts them.
BENCHMARK(ReadLevelDocumentWithTheConverterList)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(RapidJsonParseOfTheSameLevelText)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(ReadLevelFileThroughTheLoader)
    ->ArgName("rows60")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime();
BENCHMARK(ReadLevelFileAsTextRoundTrip)
    ->ArgName("rows60")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime();
BENCHMARK(ReadLevelFileBytesAlone)
    ->ArgName("rows60")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond)
    ->MeasureProcessCPUTime();

ZORVA_BENCHMARK_MAIN(.pairs = {{"RapidJsonParseOfTheSameLevelText",
                                "ReadLevelDocumentWithTheConverterList",
                                {"cells/iteration"}},
                               {"ReadLevelFileAsTextRoundTrip", "ReadLevelFileThroughTheLoader", {"cells/iteration"}}},
                     .work = {"bytes", "cells", "reads"})
