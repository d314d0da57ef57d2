/*
 * Gives the test classes their script-side shape: the registrations set field names, flags and
 * attributes, and their order is the order the tests expect in written text.
 * CellConverter::ReadJson loads an object into a node, picks the class from its number, then has
 * the serializer fill the new cell from that same node. The two counters let tests prove that a
 * refused read constructed nothing.
 */
#include "Platform/Kits/Json/Tests/JsonFixtures.h"

#include "Tarvik/Exception.h"

namespace jsontest
{
using namespace Zorva::Kits;

// Grows for a WallCell too, since its construction runs the Cell constructor first.
int32_t Cell::s_Created = 0;
int32_t Stranger::s_Created = 0;

Board::Board()
    : items(Tarvik::New<Tarvik::List<int32_t>>()), data(Tarvik::New<Limits>()), pid(Tarvik::String::New("keep"))
{
    // One known element tells appending from replacing: reading [8,9] must end as 7, 8, 9.
    items->Add(7);
}

bool CellConverter::CanConvert(Tarvik::SystemType* objectType)
{
    // Must hold for Cell itself as well as WallCell, because Level declares its list elements as
    // Cell.
    return Tarvik::ClassFromSystemType(objectType)->DerivesFrom(Cell::StaticClass());
}

Tarvik::Object* CellConverter::ReadJson(JsonReader* reader, Tarvik::SystemType*, Tarvik::Object*,
                                        JsonSerializer* serializer)
{
    if (reader->get_TokenType() == JsonToken::Null)
        return nullptr;
    // Loading the whole object first lets "kind" stand after other members, as in
    // {"pid":"c","kind":1}.
    JsonNode* node = JsonNode::Load(reader);
    JsonNode* number = node->Get("kind");
    // A missing number becomes 0, which matches no class and ends in "unknown cell 0".
    int32_t kind = number != nullptr ? number->ToInt32() : 0;
    Cell* cell = nullptr;
    if (kind == 1)
        cell = Tarvik::New<Cell>();
    else if (kind == 2)
        cell = Tarvik::New<WallCell>();
    else
        Tarvik::Throw<JsonSerializationException>(Tarvik::String::New("unknown cell " + std::to_string(kind)));
    // A second reader over the node starts again at its beginning, so "kind" is filled along with
    // the rest.
    serializer->Populate(node->CreateReader(), cell);
    return cell;
}

void CellConverter::WriteJson(JsonWriter*, Tarvik::Object*, JsonSerializer*)
{
    Tarvik::Throw<Tarvik::NotSupportedException>("cells are only read");
}
} // namespace jsontest

using namespace jsontest;
using Zorva::Kits::JsonKey;
using Zorva::Kits::JsonObjectAttribute;
using Zorva::Kits::JsonPropertyAttribute;

TARVIK_REGISTER(jsontest::Limits, kImage, "JsonTests", "Limits")
{
    r.Field("maxOnBoard", &Limits::maxOnBoard);
    r.Field("total", &Limits::total);
}

TARVIK_REGISTER(jsontest::Board, kImage, "JsonTests", "Board")
{
    // The C++ fields are plain pointers; this flag alone makes them read-only to the serializer.
    constexpr uint32_t kReadOnly = Tarvik::FieldAttributes::Public | Tarvik::FieldAttributes::InitOnly;
    r.Attribute<JsonObjectAttribute>(&JsonObjectAttribute::OptIn);
    r.Field("items", &Board::items).Flags(kReadOnly).Attribute<JsonPropertyAttribute>();
    r.Field("data", &Board::data).Flags(kReadOnly).Attribute<JsonPropertyAttribute>();
    r.Field("pid", &Board::pid).Flags(kReadOnly).Attribute<JsonPropertyAttribute>();
    r.Field("Tier", &Board::tier).Attribute<JsonPropertyAttribute>(&JsonKey<"tier">);
    // Without a property attribute the opt-in mode leaves this field out both ways.
    r.Field("unkeyed", &Board::unkeyed);
    r.Field("big", &Board::big).Attribute<JsonPropertyAttribute>();
    r.Field("chance", &Board::chance).Attribute<JsonPropertyAttribute>();
    r.Field("locked", &Board::locked).Attribute<JsonPropertyAttribute>();
    r.Field("names", &Board::names).Attribute<JsonPropertyAttribute>();
    r.Field("when", &Board::when).Attribute<JsonPropertyAttribute>();
    r.Field("span", &Board::span).Attribute<JsonPropertyAttribute>();
    r.Field("m_map", &Board::map).Attribute<JsonPropertyAttribute>(&JsonKey<"map">);
}

TARVIK_REGISTER(jsontest::Cell, kImage, "JsonTests", "Cell")
{
    r.Field("kind", &Cell::kind);
    r.Field("pid", &Cell::pid);
}

TARVIK_REGISTER(jsontest::WallCell, kImage, "JsonTests", "WallCell")
{
    r.Field("strength", &WallCell::strength);
}

TARVIK_REGISTER(jsontest::Stranger, kImage, "JsonTests", "Stranger")
{
    r.Field("value", &Stranger::value);
}

TARVIK_REGISTER(jsontest::Level, kImage, "JsonTests", "Level")
{
    r.Field("cells", &Level::cells);
    r.Field("properties", &Level::properties);
    r.Field("anything", &Level::anything);
}

TARVIK_REGISTER(jsontest::CellConverter, kImage, "JsonTests", "CellConverter") {}

TARVIK_REGISTER(jsontest::Profile, kImage, "JsonTests", "Profile")
{
    r.Field("LastLevelUnlocked", &Profile::LastLevelUnlocked);
    r.Field("name", &Profile::name);
    // Public in C++, so this flag is what hides it from the default mode.
    r.Field("secret", &Profile::secret).Flags(Tarvik::FieldAttributes::Private);
    // Ignored so that the value travels just once, as the property "Stars".
    r.Field("stars", &Profile::stars).Attribute<Zorva::Kits::JsonIgnoreAttribute>();
    r.Method("get_Stars", &Profile::get_Stars);
    r.Method("set_Stars", &Profile::set_Stars);
    // A getter without a setter: written, but a value in the text is dropped.
    r.Method("get_Doubled", &Profile::get_Doubled);
}

TARVIK_REGISTER(jsontest::Keys, kImage, "JsonTests", "Keys")
{
    using jsontest::Keys;
    // Registered before "tier", so "TIER" resolves here.
    r.Field("Tier", &Keys::Tier);
    r.Field("tier", &Keys::tier);
    r.Field("axbd", &Keys::axbd);
    r.Field("aybd", &Keys::aybd);
    r.Field("AzBd", &Keys::AzBd);
    r.Field("a", &Keys::a);
    r.Field("b", &Keys::b);
    r.Field("c", &Keys::c);
    r.Field("d", &Keys::d);
    r.Field("e", &Keys::e);
    r.Field("f", &Keys::f);
    r.Field("g", &Keys::g);
}
