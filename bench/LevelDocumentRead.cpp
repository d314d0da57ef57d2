// Reading a 60-row level document into LevelData with the level's converter list (cells, elements, overlays,
// cell effects, missions, barricades, integer vectors), against RapidJSON's own parse of the same text into a
// document (iterative, as the serializer parses it) in the same run.

#define RAPIDJSON_HAS_STDSTRING 0
#include <rapidjson/document.h>

#include "bench/BenchmarkMain.h"

#include "game/board/model/LevelData.h"

#include "Platform/Kits/Json/JsonSerializer.h"

#include "Tarvik/GC.h"

#include <string>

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
    }
    Zorva::Kits::JsonSerializerSettings* settings = nullptr; // static data: seen by the collector
    std::string text;
};

World& Shared()
{
    static World world;
    return world;
}

void ReadLevelDocumentWithTheConverterList(benchmark::State& state)
{
    World& world = Shared();
    for (auto _ : state)
        Keep(Zorva::Kits::JsonConvert::DeserializeUtf8(world.text, Game::LevelData::StaticClass(), world.settings));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(world.text.size()));
    state.counters["bytes"] = static_cast<double>(world.text.size());
}

void RapidJsonParseOfTheSameLevelText(benchmark::State& state)
{
    World& world = Shared();
    for (auto _ : state)
    {
        rapidjson::Document document;
        document.Parse<rapidjson::kParseIterativeFlag>(world.text.data(), world.text.size());
        Keep(document["map"].Size());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(world.text.size()));
}
} // namespace

// The collector marks on threads of its own: the process's CPU time counts them.
BENCHMARK(ReadLevelDocumentWithTheConverterList)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(RapidJsonParseOfTheSameLevelText)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

ZORVA_BENCHMARK_MAIN()
