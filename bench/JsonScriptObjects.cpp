// Reading a level-like document of about 60 KB into script objects with the script-object JSON serializer:
// a grid of rows of cells chosen by a family converter, each with an element and its overlays, plus lists of
// records. The baseline is RapidJSON's own parse of the same text into a document (iterative, as the
// serializer parses; the serializer converts numbers from their text itself).
// Writing: the same level's objects, and a save-like record (counters by level, pending events with their
// parameter dictionaries of boxed values, texts, identifiers and times), indented with type names as the
// game's saves write. The baseline is RapidJSON's own indented writer writing the same text from a parsed
// document: the output work without walking objects.
//
// The reads count the cells of the map they read; the writes the bytes and structures of the text they wrote.

#define RAPIDJSON_HAS_STDSTRING 0
// Has to come before the RapidJSON includes, which fall back to their own default when the macro
// is not yet set. With this flag a writer puts out NaN and the infinities as text, where it would
// otherwise stop with a failure.
#define RAPIDJSON_WRITE_DEFAULT_FLAGS kWriteNanAndInfFlag
#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>

#include "bench/BenchmarkMain.h"

#include "Platform/Kits/Json/JsonSerializer.h"

#include "Tarvik/CommonClasses.h"
#include "Tarvik/Dictionary.h"
#include "Tarvik/GC.h"
#include "Tarvik/Guid.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/List.h"
#include "Tarvik/Registration.h"

#include <string>

namespace JsonLevelBench
{
using namespace Zorva::Kits;
constexpr const char* kBenchImage = "BenchJsonLevel.dll";

// Held by value in Cell::gravity, so it has no null case. Its registration carries no JSON
// attributes, and its members go by the names given there.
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
    // LevelText writes only a number for an overlay, so an overlay read from it is left with this
    // initial value.
    int32_t health = 1;
};

class Element final : public Tarvik::Object
{
    TARVIK_CLASS(Element, Tarvik::Object)

public:
    // The list has to exist before the members are read: the field is registered InitOnly, so a
    // read adds to the list made here and does not assign another.
    Element() : overlays(Tarvik::New<Tarvik::List<Overlay*>>()) {}
    int32_t unitId = 0;
    int32_t colorId = 0;
    int32_t tier = 1;
    Tarvik::List<Overlay*>* overlays; // read-only: appended to
};

// The declared type of the map's elements. The object behind an element may be a WallCell, which
// CellConverter decides from kind.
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
    // Runs after Cell's initialiser has set 1. The value is the one CellConverter::ReadJson tests
    // for, so a wall's written kind leads back to a WallCell when it is read again; change both
    // together.
    WallCell() { kind = 2; }
};

// The level text also gives each of these records a color_id, for which there is no field here, so
// a read meets members it has to pass over.
class Chance final : public Tarvik::Object
{
    TARVIK_CLASS(Chance, Tarvik::Object)

public:
    int32_t unitId = 0;
    float chance = 0;
    bool locked = false;
};

// The root of the level text. The map is an array of row arrays, so each row has its own length
// and may itself be null; the counting loop in the read benchmark checks for that.
class LevelDoc final : public Tarvik::Object
{
    TARVIK_CLASS(LevelDoc, Tarvik::Object)

public:
    Tarvik::Array<Tarvik::Array<Cell*>*>* map = nullptr;
    Tarvik::List<Chance*>* chances = nullptr;
    float predictValue = -1;
    Tarvik::String* music = nullptr;
};

// Chooses the class of a cell from its data, for reading only. World adds it to the read settings
// and not to the save settings, so the writing benchmarks run without it.
class CellConverter final : public JsonConverter
{
    TARVIK_CLASS(CellConverter, JsonConverter)

public:
    bool CanConvert(Tarvik::SystemType* type) override
    {
        // The map declares its elements as Cell, so the test has to hold for Cell itself as well
        // as for the classes below it.
        return Tarvik::ClassFromSystemType(type)->DerivesFrom(Cell::StaticClass());
    }
    Tarvik::Object* ReadJson(JsonReader* reader, Tarvik::SystemType*, Tarvik::Object*,
                             JsonSerializer* serializer) override
    {
        // Answered before anything is loaded, so that a null in a row stays a null element and no
        // empty Cell is made for it.
        if (reader->get_TokenType() == JsonToken::Null)
            return nullptr;
        // The class must be known before the object can be made, but kind may stand anywhere among
        // the members and the reader only moves forward. So the whole cell is taken into a tree
        // first, and its members are then read a second time from that tree.
        JsonNode* node = JsonNode::Load(reader);
        JsonNode* number = node->Get("kind");
        // A kind of 2 gives a WallCell; 1, or an object with no kind at all, gives a plain Cell.
        Cell* cell = number != nullptr && number->ToInt32() == 2 ? Tarvik::New<WallCell>() : Tarvik::New<Cell>();
        // Fills the object just made, kind included. Deserializing the node as a Cell instead
        // would look for a converter again and come back into this method without end.
        serializer->Populate(node->CreateReader(), cell);
        return cell;
    }
    void WriteJson(JsonWriter*, Tarvik::Object*, JsonSerializer*) override {}
    // With false here the serializer writes cells member by member in its usual way, which is why
    // WriteJson can stay empty.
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
    // OptIn limits the JSON to the fields that carry a JsonPropertyAttribute. A field added below
    // without one would be neither read nor written.
    r.Attribute<JsonObjectAttribute>(&JsonObjectAttribute::OptIn);
    r.Field("number", &Overlay::number).Attribute<JsonPropertyAttribute>();
    r.Field("health", &Overlay::health).Attribute<JsonPropertyAttribute>();
}
TARVIK_REGISTER(JsonLevelBench::Element, kBenchImage, "Bench", "Element")
{
    r.Attribute<JsonObjectAttribute>(&JsonObjectAttribute::OptIn);
    // The key in the text differs from the field's name. It must match what LevelText writes, or
    // the value is passed over and the field keeps its initial 0.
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
// Adds no fields of its own; the ones it has are registered with Cell.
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

namespace JsonLevelBench
{
// The parameters are declared as plain objects, so the serializer has to find the type of each
// value as it writes it.
class PendingEvent final : public Tarvik::Object
{
    TARVIK_CLASS(PendingEvent, Tarvik::Object)

public:
    Tarvik::String* name = nullptr;
    Tarvik::String* createdAt = nullptr;
    Tarvik::String* id = nullptr;
    Tarvik::Dictionary<Tarvik::String*, Tarvik::Object*>* parameters = nullptr;
};

class SaveRecord final : public Tarvik::Object
{
    TARVIK_CLASS(SaveRecord, Tarvik::Object)

public:
    PendingEvent* pendingLevelEvent = nullptr;
    PendingEvent* pendingSessionEnd = nullptr;
    int32_t sessionCount = 0;
    bool levelIdsMigrated = true;
    int32_t launchCount = 0;
    Tarvik::Dictionary<int32_t, int32_t>* attemptsByLevel = nullptr;
    Tarvik::List<int32_t>* seen = nullptr;
    Tarvik::DateTime regenStart{};
    double ratio = 0;
    Tarvik::Object* last = nullptr; // a cell: written with its type name
};
} // namespace JsonLevelBench

// No OptIn here or on SaveRecord, in contrast to the level's classes: the fields take part without
// a property attribute and under their registered names.
TARVIK_REGISTER(JsonLevelBench::PendingEvent, kBenchImage, "Bench", "PendingEvent")
{
    r.Field("name", &PendingEvent::name);
    r.Field("createdAt", &PendingEvent::createdAt);
    r.Field("id", &PendingEvent::id);
    r.Field("parameters", &PendingEvent::parameters);
}
TARVIK_REGISTER(JsonLevelBench::SaveRecord, kBenchImage, "Bench", "SaveRecord")
{
    r.Field("pendingLevelEvent", &SaveRecord::pendingLevelEvent);
    r.Field("pendingSessionEnd", &SaveRecord::pendingSessionEnd);
    r.Field("sessionCount", &SaveRecord::sessionCount);
    r.Field("levelIdsMigrated", &SaveRecord::levelIdsMigrated);
    r.Field("launchCount", &SaveRecord::launchCount);
    r.Field("attemptsByLevel", &SaveRecord::attemptsByLevel);
    r.Field("seen", &SaveRecord::seen);
    r.Field("regenStart", &SaveRecord::regenStart);
    r.Field("ratio", &SaveRecord::ratio);
    r.Field("last", &SaveRecord::last);
}

namespace
{
constexpr rapidjson::ParseFlag kFlags = rapidjson::kParseIterativeFlag;

// Rows of cells: every seventh a wall, every cell with an element, every third element with an overlay.
std::string LevelText()
{
    std::string text = R"({"v":"2","music":"battle_2","predict_value":2.5,"chances":[)";
    // The remainder keeps the chance to one digit from 1 to 9, so it runs from 0.1 to 0.9. For i =
    // 13 the record has unit_id 14 and chance 0.5.
    for (int i = 0; i < 40; ++i)
        text += std::string(i ? "," : "") + R"({"unit_id":)" + std::to_string(i % 14 + 1) + R"(,"chance":0.)" +
                std::to_string(i % 9 + 1) + R"(,"locked":false,"color_id":3})";
    text += R"(],"map":[)";
    // 24 rows of 24 make 576 cells, which is the cells/iteration both reading sides should arrive
    // at.
    for (int y = 0; y < 24; ++y)
    {
        text += y ? ",[" : "[";
        for (int x = 0; x < 24; ++x)
        {
            // A running cell number from which all the varying values are derived, so the text is
            // the same on every run. For y = 1, x = 18 it is 42: kind 2, pid cell_2, unit_id 1,
            // color_id 0, tier 1 and one overlay with number 3. For 43 the kind is 1, the tier 2
            // and the overlay list empty.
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

PendingEvent* EventOf(const char* name, int32_t n)
{
    auto* event = Tarvik::New<PendingEvent>();
    event->name = Tarvik::String::New(name);
    event->createdAt = Tarvik::String::New("2031-02-03 04:05:06");
    // Differs from one process to the next. The two sides of the pair still agree, since both
    // write the one record kept in World.
    event->id = Tarvik::Guid::NewGuid().ToString();
    event->parameters = Tarvik::New<Tarvik::Dictionary<Tarvik::String*, Tarvik::Object*>>();
    const char* keys[] = {"platform", "app_version", "os",     "device_model", "device_name", "device_id",
                          "ad_id",    "session",     "launch", "request",      "level",       "attempt",
                          "score",    "turns",       "coins",  "chapter",      "units"};
    // The bound is the number of keys above and must change with them. Every third value is a text
    // and the others are boxed 64-bit integers: with n = 2, entry 3 is "value 5" and entry 4 is
    // 2004.
    for (int i = 0; i < 17; ++i)
        event->parameters->Set(Tarvik::String::New(keys[i]),
                               i % 3 == 0
                                   ? static_cast<Tarvik::Object*>(Tarvik::String::New("value " + std::to_string(n + i)))
                                   : Tarvik::Box(int64_t{n * 1000 + i}));
    return event;
}

SaveRecord* SaveRecordOf()
{
    auto* record = Tarvik::New<SaveRecord>();
    record->pendingLevelEvent = EventOf("level_abandoned", 1);
    record->pendingSessionEnd = EventOf("session_end", 2);
    record->sessionCount = 12;
    record->launchCount = 30;
    record->attemptsByLevel = Tarvik::New<Tarvik::Dictionary<int32_t, int32_t>>();
    // Forty entries with keys 1000001 to 1000040. JSON member names are strings, so each integer
    // key has to be turned into text when written.
    for (int i = 0; i < 40; ++i)
        record->attemptsByLevel->Set(1000001 + i, i % 5 + 1);
    record->seen = Tarvik::New<Tarvik::List<int32_t>>();
    for (int i = 0; i < 10; ++i)
        record->seen->Add(i * 7);
    // The added ticks move the time off a whole second, so its fraction has to be written as well.
    record->regenStart = Tarvik::DateTime::FromParts(2031, 2, 3, 4, 5, 6, Tarvik::DateTime::kUtc).AddTicks(1234567);
    // In doubles this sum is 0.30000000000000004, not 0.3, so it takes 17 significant digits to
    // write it exactly enough to read back.
    record->ratio = 0.1 + 0.2;
    record->last = Tarvik::New<WallCell>();
    return record;
}

// Objects and arrays in a JSON text, for the counters.
int64_t Structures(const std::string& text)
{
    // A text that does not parse leaves the document null, and the count is then 0.
    rapidjson::Document document;
    document.Parse<kFlags>(text.data(), text.size());
    int64_t count = 0;
    // The lambda receives itself as an argument because it has no name to call itself by. Scalars
    // add nothing: {"a":[1,{}]} counts 3, for the outer object, the array and the inner object.
    auto walk = [&count](auto& self, const rapidjson::Value& v) -> void
    {
        if (v.IsObject())
        {
            ++count;
            for (auto& m : v.GetObject())
                self(self, m.value);
        }
        else if (v.IsArray())
        {
            ++count;
            for (auto& e : v.GetArray())
                self(self, e);
        }
    };
    walk(walk, document);
    return count;
}

struct World
{
    World()
    {
        // Must come first, as everything after it makes runtime objects.
        Tarvik::InitializeRuntime();
        settings = Tarvik::New<JsonSerializerSettings>();
        // Added before the level is read below; without it the walls in the map would come back as
        // plain cells.
        settings->get_Converters()->Add(Tarvik::New<CellConverter>());
        text = LevelText();
        // The objects the level writer walks come from the same text and settings as the read
        // benchmark uses.
        level = Tarvik::Cast<LevelDoc>(JsonConvert::DeserializeUtf8(text, LevelDoc::StaticClass(), settings));
        saveSettings = Tarvik::New<JsonSerializerSettings>();
        // Auto adds a type name only where the object's class differs from the declared one. In
        // the level that is the walls among elements declared as Cell; in the save record it is
        // the last cell.
        saveSettings->set_TypeNameHandling(TypeNameHandling::Auto);
        saveSettings->set_Formatting(Formatting::Indented);
        save = SaveRecordOf();
    }
    // Static data: seen by the collector.
    JsonSerializerSettings* settings = nullptr;
    JsonSerializerSettings* saveSettings = nullptr;
    LevelDoc* level = nullptr;
    SaveRecord* save = nullptr;
    std::string text;
};

// Built on the first call. The benchmarks call it ahead of their timed loops, so the set-up stays
// out of the times. It has to remain static, because its pointers are what keeps the objects
// reachable for the collector.
World& Shared()
{
    static World world;
    return world;
}

// The cells are a total over the whole run; the pair at the end of the file compares them per
// iteration, as the two sides may run different numbers of iterations.
void ReportRead(benchmark::State& state, int64_t cells)
{
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Shared().text.size()));
    state.counters["cells"] = static_cast<double>(cells);
}

void ReadLevelIntoScriptObjects(benchmark::State& state)
{
    World& world = Shared();
    int64_t cells = 0;
    for (auto _ : state)
    {
        const LevelDoc* level =
            Tarvik::Cast<LevelDoc>(JsonConvert::DeserializeUtf8(world.text, LevelDoc::StaticClass(), world.settings));
        Keep(level);
        // A read that gives no level or no map, or a null row, adds no cells, so it shows up as a
        // lower count than the baseline's.
        if (level != nullptr && level->map != nullptr)
            for (const Tarvik::Array<Cell*>* row : *level->map)
                cells += row != nullptr ? row->Length() : 0;
    }
    ReportRead(state, cells);
}

void RapidJsonParseOfTheSameText(benchmark::State& state)
{
    World& world = Shared();
    int64_t cells = 0;
    for (auto _ : state)
    {
        // Made inside the loop, so allocating and freeing the tree belong to the measured time.
        rapidjson::Document document;
        document.Parse<kFlags>(world.text.data(), world.text.size());
        Keep(document["map"].Size());
        for (const rapidjson::Value& row : document["map"].GetArray())
            cells += row.IsArray() ? row.Size() : 0;
    }
    ReportRead(state, cells);
}
// The bytes written, and the structures (objects and arrays) of the last text.
void ReportWritten(benchmark::State& state, int64_t bytes, const std::string& last)
{
    state.SetBytesProcessed(bytes);
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["structures"] = static_cast<double>(Structures(last));
}

// Times the serializer on either object. Only the last text is kept, and its structures are
// counted after the loop, outside the measured time.
void WriteObjects(benchmark::State& state, Tarvik::Object* value)
{
    World& world = Shared();
    std::string last;
    int64_t bytes = 0;
    for (auto _ : state)
    {
        last = JsonConvert::SerializeUtf8(value, nullptr, world.saveSettings);
        bytes += int64_t(last.size());
    }
    ReportWritten(state, bytes, last);
}

void WriteLevelObjectsIndentedWithTypeNames(benchmark::State& state)
{
    WriteObjects(state, Shared().level);
}

void WriteSaveRecordIndentedWithTypeNames(benchmark::State& state)
{
    WriteObjects(state, Shared().save);
}

// The same texts from parsed documents through RapidJSON's indented writer.
void RapidJsonWriteOfTheSameText(benchmark::State& state, Tarvik::Object* value)
{
    World& world = Shared();
    // Serialized once before the timing starts. The loop then writes only from the parsed
    // document, and its text should have the same length as the serializer's.
    const std::string once = JsonConvert::SerializeUtf8(value, nullptr, world.saveSettings);
    rapidjson::Document document;
    document.Parse<kFlags>(once.data(), once.size());
    rapidjson::StringBuffer buffer;
    std::string last;
    int64_t bytes = 0;
    for (auto _ : state)
    {
        // Clear drops the text but keeps the memory, so later iterations need not grow the buffer
        // again.
        buffer.Clear();
        // A writer is finished once it has written one root value, so each iteration makes its
        // own.
        rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
        // PrettyWriter indents by four spaces unless told otherwise. The byte counts of the pair
        // are compared, so the indent has to match that of the serializer's text.
        writer.SetIndent(' ', 2);
        document.Accept(writer);
        // The copy gives this side a string of its own per iteration, as the serializer's side
        // has, and it is part of the measured time.
        last.assign(buffer.GetString(), buffer.GetSize());
        bytes += int64_t(last.size());
    }
    ReportWritten(state, bytes, last);
}

void RapidJsonWriteOfTheLevelText(benchmark::State& state)
{
    RapidJsonWriteOfTheSameText(state, Shared().level);
}

void RapidJsonWriteOfTheSaveText(benchmark::State& state)
{
    RapidJsonWriteOfTheSameText(state, Shared().save);
}
} // namespace

// The collector marks on threads of its own: the process's CPU time counts them.
BENCHMARK(ReadLevelIntoScriptObjects)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(RapidJsonParseOfTheSameText)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(WriteLevelObjectsIndentedWithTypeNames)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(RapidJsonWriteOfTheLevelText)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(WriteSaveRecordIndentedWithTypeNames)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(RapidJsonWriteOfTheSaveText)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// Each pair names the baseline first, then the serializer's side, then the counters to compare;
// the names must be those of the functions registered above. Cells and bytes add up over a run and
// so are compared per iteration, while structures describes just the last text and is compared as
// it stands.
ZORVA_BENCHMARK_MAIN(.pairs = {{"RapidJsonParseOfTheSameText", "ReadLevelIntoScriptObjects", {"cells/iteration"}},
                               {"RapidJsonWriteOfTheLevelText",
                                "WriteLevelObjectsIndentedWithTypeNames",
                                {"bytes/iteration", "structures"}},
                               {"RapidJsonWriteOfTheSaveText",
                                "WriteSaveRecordIndentedWithTypeNames",
                                {"bytes/iteration", "structures"}}})
