// Fuzzes the JSON serializer for script objects the way the game takes a level document or a saved state
// file: the input is the file, read whole as UTF-8 text by the class library's file access, and read into a level-like
// record (opt-in keys, a grid of cells from a family converter, lists, dictionaries, date-times, type names where the
// settings allow them). What reads is written back, read again and written again: the two texts must be
// the same, and no exception but the serializer's own may come out.

#include "Platform/Kits/Json/JsonSerializer.h"
#include "Tests/Fuzz/FuzzCorpus.h"

#include "Tarvik/CommonClasses.h"
#include "Tarvik/Dictionary.h"
#include "Tarvik/Exception.h"
#include "Tarvik/File.h"
#include "Tarvik/GC.h"
#include "Tarvik/Guid.h"
#include "Tarvik/List.h"
#include "Tarvik/Registration.h"
#include "Tarvik/String.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <unistd.h>

namespace JsonFuzz
{
using namespace Zorva::Kits;
// Turns each input into a Level and back to text twice under each of two settings objects, and
// traps when the two texts differ or a foreign exception escapes. The cell converter chooses the
// class of every cell while reading, and the registrations decide which fields take part and under
// which keys. Start-up fixes the time zone, starts the runtime and fills the two settings and the
// file path, which all later runs share. A serializer exception ends the work for one settings
// object only.
constexpr const char* kFuzzImage = "JsonFuzz.dll";

// The values leave a gap between 0 and 3, so a number in the text such as 1 matches no named
// member.
enum class Mood : int16_t
{
    Calm = 0,
    Angry = 3,
};

struct Spot
{
    TARVIK_STRUCT(Spot)
    int32_t x;
    int32_t y;
};

// Carries no opt-in attribute, unlike Cell and Level, so its registered fields take part without a
// property attribute of their own.
class Limits final : public Tarvik::Object
{
    TARVIK_CLASS(Limits, Tarvik::Object)

public:
    int32_t maxOnBoard = 1;
    int32_t total = -1;
};

// The effects list holds further cells, so cells nest as deep as the text does, and each level
// passes through the converter again.
class Cell : public Tarvik::Object
{
    TARVIK_CLASS(Cell, Tarvik::Object)

public:
    int32_t kind = 1;
    Tarvik::String* pid = nullptr;
    Spot gravity{0, 1};
    Tarvik::List<Cell*>* effects = nullptr;
};

class WallCell final : public Cell
{
    TARVIK_CLASS(WallCell, Cell)

public:
    // Overrides the base default of 1, so the object agrees with the number by which the converter
    // selects this class. A wall cell written with kind 1 would be read back as a plain Cell.
    WallCell() { kind = 2; }
    uint16_t strength = 3;
    Mood mood = Mood::Angry;
};

class Level final : public Tarvik::Object
{
    TARVIK_CLASS(Level, Tarvik::Object)

public:
    // Both members are registered as read-only, so the objects have to exist before reading
    // starts; a null here would leave nothing to fill or append to.
    Level() : limits(Tarvik::New<Limits>()), barricades(Tarvik::New<Tarvik::List<Cell*>>()) {}
    Tarvik::Array<Tarvik::Array<Cell*>*>* map = nullptr;
    Tarvik::List<Cell*>* cells = nullptr;
    Limits* limits;                  // read-only: filled in place
    Tarvik::List<Cell*>* barricades; // read-only: appended to
    // JSON member names are strings, so the integer keys here and the byte keys of spots must be
    // converted in both directions.
    Tarvik::Dictionary<int32_t, Tarvik::String*>* names = nullptr;
    Tarvik::Dictionary<Tarvik::String*, Tarvik::Object*>* properties = nullptr;
    Tarvik::Dictionary<uint8_t, Spot>* spots = nullptr;
    // Declared as plain Object, so the field itself doesn't tell which class to build. This is
    // where type names and the known types of the second settings matter.
    Tarvik::Object* anything = nullptr;
    Tarvik::DateTime when{};
    Tarvik::TimeSpan span{};
    Tarvik::Guid id{};
    float chance = -1;
    double weight = 0;
    int64_t big = 0;
    int8_t small = 0;
    bool locked = false;
    char16_t letter = u'a';
    Tarvik::Array<uint64_t>* counts = nullptr;
    Tarvik::String* music = nullptr;
};

// Cells by their "kind" member: 1 and 2 are known, anything else ends the read.
class CellConverter final : public JsonConverter
{
    TARVIK_CLASS(CellConverter, JsonConverter)

public:
    // Accepts subclasses too, so a value declared as WallCell also comes to this converter.
    bool CanConvert(Tarvik::SystemType* type) override
    {
        return Tarvik::ClassFromSystemType(type)->DerivesFrom(Cell::StaticClass());
    }
    Tarvik::Object* ReadJson(JsonReader* reader, Tarvik::SystemType*, Tarvik::Object*,
                             JsonSerializer* serializer) override
    {
        // A null cell is legal, for example an empty place in the grid, and must be handled before
        // a tree is loaded and asked for its kind.
        if (reader->get_TokenType() == JsonToken::Null)
            return nullptr;
        // The whole value is loaded first because kind may stand after other members, and the
        // class must be known before any of them can be stored.
        JsonNode* node = JsonNode::Load(reader);
        JsonNode* number = node->Get("kind");
        // A missing kind counts as 0, which falls through to the throw. With {"strength": 5,
        // "kind": 2} the result is a WallCell whose strength becomes 5 and whose mood stays Angry.
        int32_t kind = number != nullptr ? number->ToInt32() : 0;
        Cell* cell = nullptr;
        if (kind == 1)
            cell = Tarvik::New<Cell>();
        else if (kind == 2)
            cell = Tarvik::New<WallCell>();
        else
            Tarvik::Throw<JsonSerializationException>(Tarvik::String::New("unknown cell kind"));
        // Replays the loaded tree into the cell just made. Asking the serializer to create a Cell
        // here instead would lead back to this converter for the same value.
        serializer->Populate(node->CreateReader(), cell);
        return cell;
    }
    void WriteJson(JsonWriter*, Tarvik::Object*, JsonSerializer*) override
    {
        Tarvik::Throw<Tarvik::NotSupportedException>("cells are only read");
    }
    // With false the serializer writes cells from their registered fields and leaves WriteJson
    // alone. Reaching WriteJson would raise an exception that isn't a JsonException and so trap
    // the run.
    bool get_CanWrite() override { return false; }
};
} // namespace JsonFuzz

TARVIK_DECLARE_ENUM(JsonFuzz::Mood)

using namespace JsonFuzz;
using Zorva::Kits::JsonKey;
using Zorva::Kits::JsonObjectAttribute;
using Zorva::Kits::JsonPropertyAttribute;

TARVIK_REGISTER_ENUM(JsonFuzz::Mood, kFuzzImage, "JsonFuzz", "Mood");
TARVIK_REGISTER(JsonFuzz::Spot, kFuzzImage, "JsonFuzz", "Spot")
{
    r.Field("x", &Spot::x);
    r.Field("y", &Spot::y);
}
TARVIK_REGISTER(JsonFuzz::Limits, kFuzzImage, "JsonFuzz", "Limits")
{
    r.Field("maxOnBoard", &Limits::maxOnBoard);
    r.Field("total", &Limits::total);
}
TARVIK_REGISTER(JsonFuzz::Cell, kFuzzImage, "JsonFuzz", "Cell")
{
    // Opt-in means that a field without JsonPropertyAttribute is left out, so a new field needs
    // the attribute to be read or written.
    r.Attribute<JsonObjectAttribute>(&JsonObjectAttribute::OptIn);
    r.Field("kind", &Cell::kind).Attribute<JsonPropertyAttribute>();
    r.Field("pid", &Cell::pid).Attribute<JsonPropertyAttribute>();
    r.Field("gravity", &Cell::gravity).Attribute<JsonPropertyAttribute>();
    r.Field("effects", &Cell::effects).Attribute<JsonPropertyAttribute>();
}
TARVIK_REGISTER(JsonFuzz::WallCell, kFuzzImage, "JsonFuzz", "WallCell")
{
    r.Field("strength", &WallCell::strength).Attribute<JsonPropertyAttribute>();
    r.Field("mood", &WallCell::mood).Attribute<JsonPropertyAttribute>();
}
TARVIK_REGISTER(JsonFuzz::Level, kFuzzImage, "JsonFuzz", "Level")
{
    // The C++ members are ordinary pointers; these flags are what marks them read-only to the
    // serializer.
    constexpr uint32_t kReadOnly = Tarvik::FieldAttributes::Public | Tarvik::FieldAttributes::InitOnly;
    r.Attribute<JsonObjectAttribute>(&JsonObjectAttribute::OptIn);
    // The field is called m_map while the text uses the key map, which tests a key that differs
    // from the field name. The chance field does the same with predict_value.
    r.Field("m_map", &Level::map).Attribute<JsonPropertyAttribute>(&JsonKey<"map">);
    r.Field("cells", &Level::cells).Attribute<JsonPropertyAttribute>();
    r.Field("limits", &Level::limits).Flags(kReadOnly).Attribute<JsonPropertyAttribute>();
    r.Field("barricades", &Level::barricades).Flags(kReadOnly).Attribute<JsonPropertyAttribute>();
    r.Field("names", &Level::names).Attribute<JsonPropertyAttribute>();
    r.Field("properties", &Level::properties).Attribute<JsonPropertyAttribute>();
    r.Field("spots", &Level::spots).Attribute<JsonPropertyAttribute>();
    r.Field("anything", &Level::anything).Attribute<JsonPropertyAttribute>();
    r.Field("when", &Level::when).Attribute<JsonPropertyAttribute>();
    r.Field("span", &Level::span).Attribute<JsonPropertyAttribute>();
    r.Field("id", &Level::id).Attribute<JsonPropertyAttribute>();
    r.Field("chance", &Level::chance).Attribute<JsonPropertyAttribute>(&JsonKey<"predict_value">);
    r.Field("weight", &Level::weight).Attribute<JsonPropertyAttribute>();
    r.Field("big", &Level::big).Attribute<JsonPropertyAttribute>();
    r.Field("small", &Level::small).Attribute<JsonPropertyAttribute>();
    r.Field("locked", &Level::locked).Attribute<JsonPropertyAttribute>();
    r.Field("letter", &Level::letter).Attribute<JsonPropertyAttribute>();
    r.Field("counts", &Level::counts).Attribute<JsonPropertyAttribute>();
    r.Field("music", &Level::music).Attribute<JsonPropertyAttribute>();
}
TARVIK_REGISTER(JsonFuzz::CellConverter, kFuzzImage, "JsonFuzz", "CellConverter") {}

namespace
{
JsonSerializerSettings* s_Settings[2];
Tarvik::String* s_Path = nullptr;

// Reads first and then writes, returning the text so that the caller can feed it back in.
std::string WriteRead(Tarvik::String* text, JsonSerializerSettings* settings)
{
    Tarvik::Object* level = JsonConvert::DeserializeObject(text, Level::StaticClass()->GetSystemType(), settings);
    // Null is allowed, as the text may be just null. Otherwise the class must be exactly Level,
    // even when a type name in the text asks for something else.
    if (level != nullptr && level->GetClass() != Level::StaticClass())
        __builtin_trap();
    return JsonConvert::SerializeUtf8(level, Level::StaticClass(), settings);
}

// The game's level documents and level-feature files.
void WriteSeeds(const std::string& folder)
{
    for (const std::string& file : fuzzcorpus::SourceFiles("content/game/chapters", ".json"))
        fuzzcorpus::WriteSeed(folder, fuzzcorpus::SeedName(file), fuzzcorpus::SourceFile(file));
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Can precede the runtime start because the seeds are plain file copies and touch no managed
    // objects.
    fuzzcorpus::SeedIfEmpty(*argc, *argv, &WriteSeeds);
    // Local date-times are written with the zone's offset: one zone keeps the round trip exact.
    setenv("TZ", "UTC", 1);
    // Makes the C library take up the zone just set, before any date-time is converted.
    tzset();
    Tarvik::InitializeRuntime();
    // The process id keeps parallel fuzzing processes from overwriting each other's file.
    s_Path = Tarvik::String::New("/tmp/zorva-fuzz-json-" + std::to_string(getpid()) + ".json");
    for (int i = 0; i < 2; ++i)
    {
        s_Settings[i] = Tarvik::New<JsonSerializerSettings>();
        s_Settings[i]->get_Converters()->Add(Tarvik::New<CellConverter>());
    }
    // The second reads type names, as the game's state files do, with one known class for System.Object.
    s_Settings[1]->set_TypeNameHandling(TypeNameHandling::Auto);
    s_Settings[1]->set_Formatting(Formatting::Indented);
    s_Settings[1]->get_KnownTypes()->Add(Spot::StaticClass()->GetSystemType());
    s_Settings[1]->get_KnownTypes()->Add(Limits::StaticClass()->GetSystemType());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    // The game reads its files whole as UTF-8 text into a script string, then hands that to the serializer.
    Tarvik::File::WriteUtf8(s_Path->ToUtf8(), std::string_view(reinterpret_cast<const char*>(data), size), false);
    // Going through the file brings the class library's decoding of arbitrary bytes into the test,
    // not just the parser.
    Tarvik::String* text = Tarvik::File::ReadAllText(s_Path);
    for (JsonSerializerSettings* settings : s_Settings)
    {
        // The try sits inside the loop, so text refused under the first settings is still tried
        // under the second.
        try
        {
            // The input itself is not compared: its spacing, member order or unknown keys may
            // differ from what the writer produces. Only this first written text is in the
            // writer's own form and can serve as the reference.
            std::string first = WriteRead(text, settings);
            std::string second = WriteRead(Tarvik::String::New(first), settings);
            // Compares every byte, so a value that shifts on the second pass, such as a rounded
            // number or a moved date, counts as a fault.
            if (first != second)
            {
                std::fprintf(stderr, "round trip differs:\n%s\n---\n%s\n", first.c_str(), second.c_str());
                __builtin_trap();
            }
        }
        catch (const Tarvik::ThrownException& e)
        {
            if (e.As<JsonException>() == nullptr)
            {
                std::fprintf(stderr, "%s\n", e.Get()->ToString()->ToUtf8().c_str());
                __builtin_trap();
            }
        }
    }
    return 0;
}
