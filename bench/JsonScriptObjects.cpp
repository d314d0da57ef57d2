// Reading a level-like document of about 60 KB into script objects with the script-object JSON serializer:
// a grid of rows of cells chosen by a family converter, each with an element and its overlays, plus lists of
// records. The baseline is RapidJSON's own parse of the same text into a document (iterative, as the
// serializer parses; the serializer converts numbers from their text itself).

#define RAPIDJSON_HAS_STDSTRING 0
#define RAPIDJSON_WRITE_DEFAULT_FLAGS kWriteNanAndInfFlag
#include <rapidjson/document.h>

#include "bench/BenchmarkMain.h"

#include "Platform/Kits/Json/JsonSerializer.h"

#include "Tarvik/GC.h"
#include "Tarvik/List.h"
#include "Tarvik/Registration.h"

#include <string>

namespace JsonLevelBench
{
using namespace Zorva::Kits;
constexpr const char* kBenchImage = "BenchJsonLevel.dll";

struct Vec
{
    TARVIK_STRUCT(Vec)
    int32_t x;
    int32_t y;
};

class Overlay final : public Tarvik::Object
{
    TARVIK_CLASS(Overlay, Tarvik::Object)

public:
    int32_t number = 0;
    int32_t health = 1;
};

class Element final : public Tarvik::Object
{
    TARVIK_CLASS(Element, Tarvik::Object)

public:
    Element() : overlays(Tarvik::New<Tarvik::List<Overlay*>>()) {}
    int32_t unitId = 0;
    int32_t colorId = 0;
    int32_t tier = 1;
    Tarvik::List<Overlay*>* overlays; // read-only: appended to
};

class Cell : public Tarvik::Object
{
    TARVIK_CLASS(Cell, Tarvik::Object)

public:
    int32_t kind = 1;
    Tarvik::String* pid = nullptr;
    Vec gravity{0, 1};
    Element* item = nullptr;
};

class WallCell final : public Cell
{
    TARVIK_CLASS(WallCell, Cell)

public:
    WallCell() { kind = 2; }
};

class Chance final : public Tarvik::Object
{
    TARVIK_CLASS(Chance, Tarvik::Object)

public:
    int32_t unitId = 0;
    float chance = 0;
    bool locked = false;
};

class LevelDoc final : public Tarvik::Object
{
    TARVIK_CLASS(LevelDoc, Tarvik::Object)

public:
    Tarvik::Array<Tarvik::Array<Cell*>*>* map = nullptr;
    Tarvik::List<Chance*>* chances = nullptr;
    float predictValue = -1;
    Tarvik::String* music = nullptr;
};

class CellConverter final : public JsonConverter
{
    TARVIK_CLASS(CellConverter, JsonConverter)

public:
    bool CanConvert(Tarvik::SystemType* type) override
    {
        return Tarvik::ClassFromSystemType(type)->DerivesFrom(Cell::StaticClass());
    }
    Tarvik::Object* ReadJson(JsonReader* reader, Tarvik::SystemType*, Tarvik::Object*,
                             JsonSerializer* serializer) override
    {
        if (reader->get_TokenType() == JsonToken::Null)
            return nullptr;
        JsonNode* node = JsonNode::Load(reader);
        JsonNode* number = node->Get("kind");
        Cell* cell = number != nullptr && number->ToInt32() == 2 ? Tarvik::New<WallCell>() : Tarvik::New<Cell>();
        serializer->Populate(node->CreateReader(), cell);
        return cell;
    }
    void WriteJson(JsonWriter*, Tarvik::Object*, JsonSerializer*) override {}
    bool get_CanWrite() override { return false; }
};
} // namespace JsonLevelBench

using namespace JsonLevelBench;
using Zorva::Kits::JsonKey;
using Zorva::Kits::JsonObjectAttribute;
using Zorva::Kits::JsonPropertyAttribute;

TARVIK_REGISTER(JsonLevelBench::Vec, kBenchImage, "Bench", "Vec")
{
    r.Field("x", &Vec::x);
    r.Field("y", &Vec::y);
}
TARVIK_REGISTER(JsonLevelBench::Overlay, kBenchImage, "Bench", "Overlay")
{
    r.Attribute<JsonObjectAttribute>(&JsonObjectAttribute::OptIn);
    r.Field("number", &Overlay::number).Attribute<JsonPropertyAttribute>();
    r.Field("health", &Overlay::health).Attribute<JsonPropertyAttribute>();
}
TARVIK_REGISTER(JsonLevelBench::Element, kBenchImage, "Bench", "Element")
{
    r.Attribute<JsonObjectAttribute>(&JsonObjectAttribute::OptIn);
    r.Field("unitId", &Element::unitId).Attribute<JsonPropertyAttribute>(&JsonKey<"unit_id">);
    r.Field("colorId", &Element::colorId).Attribute<JsonPropertyAttribute>(&JsonKey<"color_id">);
    r.Field("tier", &Element::tier).Attribute<JsonPropertyAttribute>();
    r.Field("overlays", &Element::overlays)
        .Flags(Tarvik::FieldAttributes::Public | Tarvik::FieldAttributes::InitOnly)
        .Attribute<JsonPropertyAttribute>();
}
TARVIK_REGISTER(JsonLevelBench::Cell, kBenchImage, "Bench", "Cell")
{
    r.Attribute<JsonObjectAttribute>(&JsonObjectAttribute::OptIn);
    r.Field("kind", &Cell::kind).Attribute<JsonPropertyAttribute>();
    r.Field("pid", &Cell::pid).Attribute<JsonPropertyAttribute>();
    r.Field("gravity", &Cell::gravity).Attribute<JsonPropertyAttribute>();
    r.Field("item", &Cell::item).Attribute<JsonPropertyAttribute>();
}
TARVIK_REGISTER(JsonLevelBench::WallCell, kBenchImage, "Bench", "WallCell") {}
TARVIK_REGISTER(JsonLevelBench::Chance, kBenchImage, "Bench", "Chance")
{
    r.Attribute<JsonObjectAttribute>(&JsonObjectAttribute::OptIn);
    r.Field("unitId", &Chance::unitId).Attribute<JsonPropertyAttribute>(&JsonKey<"unit_id">);
    r.Field("chance", &Chance::chance).Attribute<JsonPropertyAttribute>();
    r.Field("locked", &Chance::locked).Attribute<JsonPropertyAttribute>();
}
TARVIK_REGISTER(JsonLevelBench::LevelDoc, kBenchImage, "Bench", "LevelDoc")
{
    r.Attribute<JsonObjectAttribute>(&JsonObjectAttribute::OptIn);
    r.Field("map", &LevelDoc::map).Attribute<JsonPropertyAttribute>();
    r.Field("chances", &LevelDoc::chances).Attribute<JsonPropertyAttribute>();
    r.Field("predictValue", &LevelDoc::predictValue).Attribute<JsonPropertyAttribute>(&JsonKey<"predict_value">);
    r.Field("music", &LevelDoc::music).Attribute<JsonPropertyAttribute>();
}
TARVIK_REGISTER(JsonLevelBench::CellConverter, kBenchImage, "Bench", "CellConverter") {}

namespace
{
constexpr rapidjson::ParseFlag kFlags = rapidjson::kParseIterativeFlag;

// Rows of cells: every seventh a wall, every cell with an element, every third element with an overlay.
std::string LevelText()
{
    std::string text = R"({"v":"2","music":"battle_2","predict_value":2.5,"chances":[)";
    for (int i = 0; i < 40; ++i)
        text += std::string(i ? "," : "") + R"({"unit_id":)" + std::to_string(i % 14 + 1) + R"(,"chance":0.)" +
                std::to_string(i % 9 + 1) + R"(,"locked":false,"color_id":3})";
    text += R"(],"map":[)";
    for (int y = 0; y < 24; ++y)
    {
        text += y ? ",[" : "[";
        for (int x = 0; x < 24; ++x)
        {
            int n = y * 24 + x;
            text += x ? "," : "";
            text += R"({"kind":)" + std::to_string(n % 7 == 0 ? 2 : 1) + R"(,"pid":"cell_)" + std::to_string(n % 5) +
                    R"(","gravity":{"x":0,"y":1},"item":{"unit_id":)" + std::to_string(n % 14 + 1) + R"(,"color_id":)" +
                    std::to_string(n % 6) + R"(,"tier":)" + std::to_string(n % 3 + 1) + R"(,"overlays":[)" +
                    (n % 3 == 0 ? R"({"number":)" + std::to_string(n % 4 + 1) + "}" : "") + "]}}";
        }
        text += "]";
    }
    text += "]}";
    return text;
}

struct World
{
    World()
    {
        Tarvik::InitializeRuntime();
        settings = Tarvik::New<JsonSerializerSettings>();
        settings->get_Converters()->Add(Tarvik::New<CellConverter>());
        text = LevelText();
    }
    JsonSerializerSettings* settings = nullptr; // static data: seen by the collector
    std::string text;
};

World& Shared()
{
    static World world;
    return world;
}

void ReadLevelIntoScriptObjects(benchmark::State& state)
{
    World& world = Shared();
    for (auto _ : state)
        Keep(JsonConvert::DeserializeUtf8(world.text, LevelDoc::StaticClass(), world.settings));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(world.text.size()));
    state.counters["bytes"] = static_cast<double>(world.text.size());
}

void RapidJsonParseOfTheSameText(benchmark::State& state)
{
    World& world = Shared();
    for (auto _ : state)
    {
        rapidjson::Document document;
        document.Parse<kFlags>(world.text.data(), world.text.size());
        Keep(document["map"].Size());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(world.text.size()));
}
} // namespace

// The collector marks on threads of its own: the process's CPU time counts them.
BENCHMARK(ReadLevelIntoScriptObjects)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(RapidJsonParseOfTheSameText)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

ZORVA_BENCHMARK_MAIN()
