// Level documents read into LevelData: the defaults a missing key leaves, the family converters choosing
// classes by number and refusing unknown ones, the map's shape, integer vectors and the turn limit's offers.

#include "game/Tests/GameTestFixture.h"

#include "game/board/config/BattleRecords.h"
#include "game/board/model/Barricade.h"
#include "game/board/model/EditorAttributes.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/LevelRecords.h"
#include "game/board/model/UnitElement.h"
#include "game/boot/profile/LevelConverters.h"
#include "game/util/DataFileLoader.h"

#include "Platform/Kits/Json/JsonSerializer.h"

#include "ScriptAPI/Core/Vector2Int.h"

#include "Tarvik/File.h"
#include "Tarvik/FileStream.h"
#include "Tarvik/Registration.h"
#include "Tarvik/TypeOf.h"

#include <string>

namespace leveltest
{
// A member that holds either a plain integer or an object.
class Holder final : public Tarvik::Object
{
    TARVIK_CLASS(Holder, Tarvik::Object)

public:
    // Declared as the root object type so that one member can hold a boxed integer, a string or
    // another Holder; the tests tell these apart by the class of the object found here.
    Tarvik::Object* Value = nullptr;
};
} // namespace leveltest

// The last two arguments are the namespace and name that the nested document's $type text
// "GameTests.Holder, KitsTests" spells out, so renaming either means changing that text too.
TARVIK_REGISTER(leveltest::Holder, kitstest::kTestImage, "GameTests", "Holder")
{
    // The field name given here doubles as the JSON key, which is why the documents below write
    // "Value" with a capital.
    r.Field("Value", &leveltest::Holder::Value);
}

namespace
{
using namespace Game;
using ZorvaEngine::Vector2Int;
using ZorvaEngine::Vector3Int;

// Tests build a document as text, usually with WithCell, and pass it to Read, which deserializes
// it with the converters LevelData supplies. A refused document comes out of Read as a raised
// exception, so tests that expect one, or want to rule one out, call Read inside RaisedBy and
// compare the text it returns, which is empty when nothing was raised.
class LevelDocumentTest : public gametest::GameTest
{
protected:
    static Zorva::Kits::JsonSerializerSettings* LevelSettings()
    {
        auto* settings = Tarvik::New<Zorva::Kits::JsonSerializerSettings>();
        // The list comes from LevelData itself, so a converter added there takes part in these
        // tests without a change here.
        Tarvik::Array<Zorva::Kits::JsonConverter*>* converters = LevelData::CreateConverters();
        for (int32_t i = 0; i < converters->Length(); ++i)
            settings->get_Converters()->Add((*converters)[i]);
        return settings;
    }
    static LevelData* Read(const std::string& text)
    {
        return Zorva::Kits::JsonConvert::DeserializeObject<LevelData>(Tarvik::String::New(text), LevelSettings());
    }
    // A one-row map around the cell's JSON, with the rest of the document.
    static std::string WithCell(const std::string& cell, const std::string& rest = "")
    {
        // WithCell of {"type": 1} alone gives {"map": [[{"type": 1}]]}. The comma is added only
        // when there is a rest, because a trailing one would not be valid JSON; callers therefore
        // pass the rest without a leading comma.
        return R"({"map": [[)" + cell + "]]" + (rest.empty() ? "" : ", " + rest) + "}";
    }
};

// Reads two documents: one with nothing but a map, to see what the constructors leave, and one
// naming most keys, to see which values are replaced. Several of its nested objects are partial on
// purpose, so a kept default and a value just read are checked side by side.
TEST_F(LevelDocumentTest, MissingKeysKeepTheConstructorValuesAndPresentOnesFillInPlace)
{
    LevelData* bare = Read(WithCell(R"({"type": 1})"));
    EXPECT_FLOAT_EQ(-1.0f, bare->PredictValue);
    EXPECT_EQ(-1, bare->Fireworks->get_Data()->Total);
    EXPECT_EQ(0, bare->ScoutData->Total);
    EXPECT_EQ(0, bare->ScoutData->MaxOnBoard);
    // Music is the one text without a default: a missing key leaves null, while the fuller
    // document's "" must arrive as an empty string. Code that reads it has to tell the two apart.
    EXPECT_EQ(nullptr, bare->Music);
    EXPECT_EQ("1", bare->Version->ToUtf8());
    EXPECT_EQ(0, bare->Barricades->Count());
    EXPECT_EQ(0, bare->Stages->Count());
    EXPECT_EQ(0, bare->Turns->Turns);
    EXPECT_FALSE(bare->Turns->Flag);
    const RamSettings* ram = bare->RamData;
    // Seven integers are compared as one vector, so a failure prints them all. The expected
    // numbers follow the order of the members in the second list and have to be moved together
    // with them.
    EXPECT_EQ((std::vector<int32_t>{1, 0, 1, 1, 2, 0, 0}),
              (std::vector<int32_t>{ram->MaxOnBoard, ram->Total, ram->Tier, ram->SpawnedTier, ram->SpawnedUnit,
                                    ram->Limit, ram->Spawned}));
    ASSERT_NE(nullptr, bare->get_Runtime());

    // Declared outside the lambda so that the level is still at hand after RaisedBy returns. The
    // assertion on the empty text stops the test before a level that was never assigned is
    // dereferenced.
    LevelData* full = nullptr;
    const std::string doc = WithCell(R"({"type": 1})", R"(
        "predict_value": 2.5, "music": "", "v": "7",
        "fireworks": {"data": {"maxOnBoard": 2}, "chances": [{"id": 3, "chance": 0.5, "locked": true, "type": 4}]},
        "scout_data": {"maxOnBoard": 1, "total": 9},
        "ram_data": {"maxOnBoard": 4, "SpawnedUnit": 6, "Limit": 99},
        "chances": [{"unit_id": 1, "color_id": 3, "chance": 0.25, "locked": true}],
        "stars": {"One": 10, "Two": 20, "Three": 30},
        "turns": {"Turns": 25, "Flag": true, "OfferValues": [3, 5], "OffersTaken": 7},
        "barricades": [{"barricade_kind": 0, "color_id": 2, "pid": "BarricadeHor"}, {"barricade_kind": 1}],
        "stages": [{"from": {"x": 0, "y": 0}, "to": {"x": 1, "y": 1}}])");
    ASSERT_EQ("", RaisedBy([&] { full = Read(doc); }));
    EXPECT_FLOAT_EQ(2.5f, full->PredictValue);
    ASSERT_NE(nullptr, full->Music);
    EXPECT_EQ("", full->Music->ToUtf8());
    EXPECT_EQ("7", full->Version->ToUtf8());
    // The document gives fireworks.data only maxOnBoard, so Total must still be -1 while
    // MaxOnBoard becomes 2: a nested object that appears in the document does not lose the values
    // of the keys it leaves out.
    EXPECT_EQ(-1, full->Fireworks->get_Data()->Total);
    EXPECT_EQ(2, full->Fireworks->get_Data()->MaxOnBoard);
    ASSERT_EQ(1, full->Fireworks->get_Chances()->Count());
    const SpawnChance* spawn = (*full->Fireworks->get_Chances())[0];
    EXPECT_EQ(3, spawn->Id);
    EXPECT_FLOAT_EQ(0.5f, spawn->Chance);
    EXPECT_TRUE(spawn->Locked);
    // The key for this member is "type", not its own name, so a search of level documents for
    // "kind" will not find it.
    EXPECT_EQ(4, spawn->Kind);
    EXPECT_EQ(9, full->ScoutData->Total);
    EXPECT_EQ(4, full->RamData->MaxOnBoard);
    EXPECT_EQ(6, full->RamData->SpawnedUnit);
    // ram_data is present but has no tier, so the 1 seen in the bare level has to survive here as
    // well.
    EXPECT_EQ(1, full->RamData->Tier);
    // The document says 99 for this one. A key with no member behind it is passed over without an
    // error, as the empty text from RaisedBy above shows.
    EXPECT_EQ(0, full->RamData->Limit) << "the run-time integers carry no key";
    ASSERT_EQ(1, full->Chances->Count());
    EXPECT_EQ(3, (*full->Chances)[0]->ColorId);
    EXPECT_TRUE((*full->Chances)[0]->Locked);
    EXPECT_EQ(30, full->Stars->Three);
    EXPECT_EQ(25, full->Turns->Turns);
    EXPECT_TRUE(full->Turns->Flag);
    EXPECT_EQ(0, full->Turns->OffersTaken) << "the grant count is run time only";
    ASSERT_EQ(2, full->Barricades->Count());
    // barricade_kind 0 must build a BreakableBarricade, and As gives null when the object is of
    // another class. The second entry has kind 1 and is expected to fail the same cast.
    auto* breakable = Tarvik::As<BreakableBarricade>((*full->Barricades)[0]);
    ASSERT_NE(nullptr, breakable);
    EXPECT_EQ(2, breakable->ColorId);
    EXPECT_EQ(nullptr, Tarvik::As<BreakableBarricade>((*full->Barricades)[1]));
    ASSERT_EQ(1, full->Stages->Count());
    EXPECT_EQ(Vector2Int(1, 1), (*full->Stages)[0]->To);
}

TEST_F(LevelDocumentTest, FamilyNumbersChooseTheClassAndTheSameObjectFillsIt)
{
    // The outer array lists rows and the inner ones cells, so this is a map of two rows and two
    // columns. Cell type 1 is the plain cell, 2 a WallCell and 3 a GapCell.
    LevelData* level = Read(R"({"map": [
        [{"type": 2, "pid": "Rock", "gravity": {"x": 1, "y": 0}},
         {"type": 1, "gravity": null, "item": {"element_type": 2, "pid": "Other", "unit_id": 5, "color_id": 4}}],
        [{"type": 3}, {"type": 1, "effects": [{"type": 5, "number": 3}],
          "item": {"element_type": 1, "color_id": 2, "overlays": [{"type": 1, "tier": 2}]}}]]})");
    ASSERT_EQ(2, level->get_RowCount());
    ASSERT_EQ(2, level->get_ColumnCount());
    BoardCell* wall = level->GetCellAt(0, 0);
    ASSERT_NE(nullptr, Tarvik::As<WallCell>(wall));
    // A cell takes its prefab id from the document, unlike the element further down, whose "pid"
    // is ignored.
    EXPECT_EQ("Rock", wall->PrefabId->ToUtf8());
    EXPECT_EQ(Vector2Int(1, 0), wall->Gravity);
    BoardCell* plain = level->GetCellAt(0, 1);
    EXPECT_EQ(Vector2Int(0, 0), plain->Gravity) << "JSON null reads as the zero vector";
    // GetCellAt takes row then column, while Position holds x then y. The second cell of the first
    // row is therefore GetCellAt(0, 1) with Position (1, 0); swapping the two orders would go
    // unnoticed on cells such as (1, 1).
    EXPECT_EQ(Vector2Int(1, 0), plain->Position);
    // element_type 2 picks the class, and the class then fixes its own unit id and prefab id: the
    // document's unit_id 5 and pid "Other" leave no trace, while color_id 4 is read into the
    // object as usual.
    auto* unit = Tarvik::As<ElementKind2>(plain->Element);
    ASSERT_NE(nullptr, unit) << "unit_id must not choose the class";
    EXPECT_EQ(2, unit->get_UnitId());
    EXPECT_NE("Other", unit->get_Pid()->ToUtf8());
    EXPECT_EQ(4, unit->ColorId);
    EXPECT_NE(nullptr, Tarvik::As<GapCell>(level->GetCellAt(1, 0)));
    BoardCell* last = level->GetCellAt(1, 1);
    EXPECT_EQ(Vector2Int(1, 1), last->Position);
    EXPECT_EQ(1, last->get_Effects()->Count());
    ASSERT_NE(nullptr, last->Element);
    EXPECT_EQ(1, last->Element->get_UnitId());
    // Overlays are read inside an element that is itself read inside a cell, so this also shows
    // that the family converters work when nested in each other.
    EXPECT_EQ(1, last->Element->Overlays->Count());
}

// Each document has one fault, and the raised text must contain the words that point to it, so
// that whoever edits a level can find the place.
TEST_F(LevelDocumentTest, UnknownNumbersAndBadMapsFailNamingWhatIsWrong)
{
    struct Case
    {
        const char* what;
        std::string document;
        const char* named;
    };
    // A missing element_type counts as 0, which no class answers to. The first row sets the map's
    // width, so a second row with one cell is refused as row 1, counting from zero; the null cell
    // is named column first, as (1, 0). 4294967297 is 2^32 + 1 and would wrap to the valid number
    // 1 if it were cut to 32 bits, and 3000000000 lies above the largest signed value, 2147483647,
    // so both must be refused rather than converted.
    const Case cases[] = {
        {"element without its number", WithCell(R"({"type": 1, "item": {"color_id": 1}})"), "element number 0"},
        {"element 15", WithCell(R"({"type": 1, "item": {"element_type": 15}})"), "element number 15"},
        {"element 109", WithCell(R"({"type": 1, "item": {"element_type": 109}})"), "element number 109"},
        {"cell kind 4", WithCell(R"({"type": 4})"), "cell number 4"},
        {"cell effect 4", WithCell(R"({"type": 1, "effects": [{"type": 4}]})"), "cell effect number 4"},
        {"overlay 5", WithCell(R"({"type": 1, "item": {"element_type": 1, "overlays": [{"type": 5}]}})"),
         "overlay number 5"},
        {"barricade 2", WithCell(R"({"type": 1})", R"("barricades": [{"barricade_kind": 2}])"), "barricade number 2"},
        {"ragged map", R"({"map": [[{"type": 1}, {"type": 1}], [{"type": 1}]]})", "Map row 1 has 1 cells"},
        {"null cell", R"({"map": [[{"type": 1}, null]]})", "Map cell (1, 0) is null"},
        {"vector without y", WithCell(R"({"type": 1, "gravity": {"x": 1}})"), "no \"y\" member"},
        {"vector as a number", WithCell(R"({"type": 1, "gravity": 5})"), "no \"x\" member"},
        {"vector with a fraction", WithCell(R"({"type": 1, "gravity": {"x": 0.5, "y": 1}})"),
         "The JSON float is not a 32-bit integer."},
        {"element number as a text", WithCell(R"({"type": 1, "item": {"element_type": "1"}})"),
         "The JSON text is not a 32-bit integer."},
        {"element number past 32 bits", WithCell(R"({"type": 1, "item": {"element_type": 4294967297}})"),
         "The JSON integer is not a 32-bit integer."},
        {"colour past 32 bits", WithCell(R"({"type": 1, "item": {"element_type": 1, "color_id": 3000000000}})"),
         "The JSON integer is not a 32-bit integer."},
        {"colour as a text", WithCell(R"({"type": 1, "item": {"element_type": 1, "color_id": "2"}})"),
         "Unexpected JSON text"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LevelData* level = nullptr;
        const std::string raised = RaisedBy([&] { level = Read(c.document); });
        // If nothing was raised the text is empty and the search finds nothing, so a document that
        // is wrongly accepted fails here too.
        EXPECT_NE(std::string::npos, raised.find(c.named)) << raised;
        // The exception leaves Read before the assignment, so the caller's pointer keeps its null
        // and no half-read level gets out.
        EXPECT_EQ(nullptr, level);
    }
}

// The check a level passes before it is played: each refusal names the document's key; what real levels hold
// (the shipped level, chance tables of two colours or none, unused zero-chance entries) passes.
TEST_F(LevelDocumentTest, TheLevelCheckRefusesWhatCannotBePlayedNamingTheKey)
{
    const std::string row = R"([{"type": 1}, {"type": 1}, {"type": 1}])";
    // Two rows of three plain cells, which is where the "3 columns and 2 rows" in the expected
    // refusal comes from.
    const std::string map = R"("map": [)" + row + "," + row + "]";
    const auto level = [&](const std::string& rest) { return "{" + map + (rest.empty() ? "" : ", " + rest) + "}"; };
    // A stage's "to" corner is exclusive: (0, 0) to (3, 2) covers the whole map of three columns
    // and two rows. For the same reason a stage from x 1 to x 1 is empty and is refused below.
    const std::string stage = R"("stages": [{"from": {"x": 0, "y": 0}, "to": {"x": 3, "y": 2}}])";
    // Added to cases that test another key, so that a table with too few colours cannot be the
    // cause of the refusal.
    const std::string twoColours =
        R"("chances": [{"unit_id": 1, "color_id": 1, "chance": 0.5}, {"unit_id": 1, "color_id": 2, "chance": 0.5}])";
    struct Case
    {
        const char* what;
        std::string document;
        const char* refusal; // empty: the level can be played
    };
    // The colour rule counts only unit 1 entries with a chance above zero. In the "never drawn"
    // case colour 4 has chance 1, colour 5 has chance 0 and colour 6 belongs to unit 2, so one
    // colour is left and the level is refused. A table that is missing altogether passes. A kind-6
    // piece needs a unit with the same big_id on the map: beside an element 16 with big_id 3 it
    // passes, alone it is refused.
    const Case cases[] = {
        {"two colours", level(stage + ", " + twoColours), ""},
        {"no chance table", level(stage), ""},
        {"zero turns", level(stage + R"(, "turns": {"Turns": 0})"), ""},
        {"no map", "{" + stage + "}", "\"map\" is missing"},
        {"no stage", level(twoColours), "\"stages\" lists no stage"},
        {"stage below the map", level(R"("stages": [{"from": {"x": 0, "y": 1}, "to": {"x": 3, "y": 3}}])"),
         "\"stages\": stage 0 from (0, 1) to (3, 3) is no rectangle inside the map of 3 columns and 2 rows"},
        {"second stage left of it",
         level(R"("stages": [{"from": {"x": 0, "y": 0}, "to": {"x": 3, "y": 2}},)"
               R"( {"from": {"x": -1, "y": 0}, "to": {"x": 2, "y": 2}}])"),
         "\"stages\": stage 1 from (-1, 0)"},
        {"empty stage", level(R"("stages": [{"from": {"x": 1, "y": 0}, "to": {"x": 1, "y": 2}}])"),
         "\"stages\": stage 0 from (1, 0) to (1, 2)"},
        {"one colour", level(stage + R"(, "chances": [{"unit_id": 1, "color_id": 4, "chance": 1}])"),
         "\"chances\": the standard pieces come in one colour (4)"},
        {"a second colour never drawn",
         level(stage + R"(, "chances": [{"unit_id": 1, "color_id": 4, "chance": 1}, )"
                       R"({"unit_id": 1, "color_id": 5, "chance": 0}, {"unit_id": 2, "color_id": 6, "chance": 1}])"),
         "\"chances\": the standard pieces come in one colour (4)"},
        {"negative turns", level(stage + ", " + twoColours + R"(, "turns": {"Turns": -1})"), "\"turns\": -1 turns"},
        {"kind 6 beside its unit",
         R"({"map": [[{"type": 1, "item": {"element_type": 16, "big_id": 3}}, )"
         R"({"type": 1, "item": {"element_type": 6, "big_id": 3}}]], )"
         R"("stages": [{"from": {"x": 0, "y": 0}, "to": {"x": 2, "y": 1}}]})",
         ""},
        {"kind 6 without its unit",
         R"({"map": [[{"type": 1, "item": {"element_type": 6, "big_id": 3}}, {"type": 1}]], )"
         R"("stages": [{"from": {"x": 0, "y": 0}, "to": {"x": 2, "y": 1}}]})",
         "\"big_id\": the kind-6 piece at (0, 0) names unit 3, which the map does not hold"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        LevelData* read = nullptr;
        // All these documents must read without an exception. What is wrong with them shows up
        // only in the text FindUnplayable returns, so reading a level and checking it are separate
        // steps for the caller.
        ASSERT_EQ("", RaisedBy([&] { read = Read(c.document); }));
        ASSERT_NE(nullptr, read);
        const std::string refusal = read->FindUnplayable();
        // The empty case needs its own branch, because a search for an empty text succeeds at
        // position 0 in any string and would let every refusal through. In the other branch
        // position 0 means the message has to begin with the offending key.
        if (*c.refusal == '\0')
            EXPECT_EQ("", refusal);
        else
            EXPECT_EQ(0u, refusal.find(c.refusal)) << refusal;
    }
}

TEST_F(LevelDocumentTest, IntegerVectorsRoundTripThroughTheirConverter)
{
    auto* settings = Tarvik::New<Zorva::Kits::JsonSerializerSettings>();
    settings->get_Converters()->Add(Tarvik::New<IntVectorConverter>());
    // The serializer takes an object, so the vector is boxed first. The expected text is exact:
    // keys in the order x, y, z and no spaces.
    Tarvik::String* text = Zorva::Kits::JsonConvert::SerializeObject(Tarvik::Box(Vector3Int(1, 2, 3)), settings);
    EXPECT_EQ(R"({"x":1,"y":2,"z":3})", text->ToUtf8());
    // The target type is passed at run time here, so the result comes back as a boxed value and is
    // unboxed before the comparison.
    Tarvik::Object* back =
        Zorva::Kits::JsonConvert::DeserializeObject(text, Tarvik::ClassOf<Vector3Int>()->GetSystemType(), settings);
    ASSERT_NE(nullptr, back);
    EXPECT_TRUE((Vector3Int(1, 2, 3)).Equals(*static_cast<Vector3Int*>(Tarvik::Unbox(back))));
}

TEST_F(LevelDocumentTest, TurnLimitOffersTheLastValueForEveryGrantPastTheArray)
{
    auto* turns = Tarvik::New<TurnLimit>();
    turns->OfferValues = Tarvik::Array<int32_t>::New(2);
    (*turns->OfferValues)[0] = 3;
    (*turns->OfferValues)[1] = 5;
    // Indexed by the number of grants already taken. With offers 3 and 5, none taken gives 3 and
    // one taken gives 5; two and three taken lie past the end of the array and stay at the last
    // value, 5.
    const int32_t expected[] = {3, 5, 5, 5};
    for (int32_t taken = 0; taken < 4; ++taken)
    {
        turns->OffersTaken = taken;
        EXPECT_EQ(expected[taken], turns->CurrentOfferValue()) << "after " << taken << " grants";
    }

    // Clears the log so that the count of one below covers only what the empty array causes.
    ClearLog();
    turns->OfferValues = Tarvik::Array<int32_t>::New(0);
    EXPECT_EQ(0, turns->CurrentOfferValue());
    ASSERT_EQ(1u, Logged().size());
    EXPECT_NE(std::string::npos, Logged()[0].find("no offer values"));

    // A null array is not treated like an empty one: empty gives 0 and one log line, null raises.
    // The comparison takes the first 22 characters, the length of the exception's name, and
    // ignores the message after it.
    turns->OfferValues = nullptr;
    EXPECT_EQ("NullReferenceException", RaisedBy([&] { turns->CurrentOfferValue(); }).substr(0, 22));
}

TEST_F(LevelDocumentTest, PlainIntegersComeBackAsIntegersAndObjectsReadTheOrdinaryWay)
{
    auto* settings = Tarvik::New<Zorva::Kits::JsonSerializerSettings>();
    // Value is declared as a plain object, so the $type in the nested document is the only thing
    // that tells the reader which class to build, and this setting lets it be used.
    settings->set_TypeNameHandling(Zorva::Kits::TypeNameHandling::Auto);
    settings->get_KnownTypes()->Add(Tarvik::TypeOf<leveltest::Holder>());
    settings->get_Converters()->Add(Tarvik::New<IntOrObjectConverter>());
    const auto read = [settings](const std::string& text)
    { return Zorva::Kits::JsonConvert::DeserializeObject<leveltest::Holder>(Tarvik::String::New(text), settings); };

    leveltest::Holder* plain = read(R"({"Value": 5})");
    ASSERT_NE(nullptr, plain->Value);
    EXPECT_EQ(Tarvik::ClassOf<int32_t>(), plain->Value->GetClass()) << "an Int32, not the reader's Int64";
    // The static_cast does not check anything, so the class comparison before it is what makes
    // reading the box as an int32_t meaningful.
    EXPECT_EQ(5, *static_cast<int32_t*>(Tarvik::Unbox(plain->Value)));

    // A value that is neither an integer nor an object must come through unchanged.
    EXPECT_EQ("text", Tarvik::Cast<Tarvik::String>(read(R"({"Value": "text"})")->Value)->ToUtf8());
    leveltest::Holder* nested = nullptr;
    ASSERT_EQ("",
              RaisedBy([&] { nested = read(R"({"Value": {"$type": "GameTests.Holder, KitsTests", "Value": 7}})"); }));
    auto* inner = Tarvik::Cast<leveltest::Holder>(nested->Value);
    EXPECT_EQ(Tarvik::ClassOf<int32_t>(), inner->Value->GetClass()) << "the converter still reads nested members";

    // 4294967296 is 2^32 and would become 0 if it were cut to 32 bits, so the converter has to
    // raise instead of storing it.
    EXPECT_NE(std::string::npos,
              RaisedBy([&] { read(R"({"Value": 4294967296})"); }).find("JsonSerializationException"));
    // The converter only reads. With CanWrite false a serializer falls back to its ordinary
    // writing, and a direct call to WriteJson raises before the null arguments matter.
    auto* converter = Tarvik::New<IntOrObjectConverter>();
    EXPECT_FALSE(converter->get_CanWrite());
    EXPECT_EQ("NotSupportedException", RaisedBy([&] { converter->WriteJson(nullptr, plain, nullptr); }).substr(0, 21));
}

TEST_F(LevelDocumentTest, BoardClassesCarryTheirEditorPalette)
{
    // The constructor is called without a value for Listed, so this pins its default of true.
    EXPECT_TRUE(Tarvik::New<EditorPaletteAttribute>(2, Tarvik::String::New("2. Enemies"), true)->get_Listed());
    EXPECT_EQ(nullptr, Tarvik::New<EditorChoiceAttribute>()->get_Name());

    struct Case
    {
        Tarvik::Class* klass;
        int32_t layer;
        const char* category;
        bool primary;
        bool listed;
    };
    // Primary and Listed are independent: ElementKind12 is primary but not listed, ElementKind9
    // the reverse. Both flags are false for the wall and the barricade, which also share the
    // category "All".
    const Case cases[] = {
        {Tarvik::ClassOf<ElementKind10>(), 2, "5. Other", true, true},
        {Tarvik::ClassOf<ElementKind12>(), 2, "5. Other", true, false},
        {Tarvik::ClassOf<ElementKind9>(), 2, "5. Other", false, true},
        {Tarvik::ClassOf<ElementKind13>(), 2, "2. Enemies", true, true},
        {Tarvik::ClassOf<WallCell>(), 0, "All", false, false},
        {Tarvik::ClassOf<BreakableBarricade>(), 4, "All", false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.klass->Name());
        EditorPaletteAttribute* palette = PaletteOf(c.klass);
        ASSERT_NE(nullptr, palette);
        EXPECT_EQ(c.layer, palette->get_Layer());
        EXPECT_EQ(c.category, palette->get_Category()->ToUtf8());
        EXPECT_EQ(c.primary, palette->get_Primary());
        EXPECT_EQ(c.listed, palette->get_Listed());
    }
    EXPECT_EQ(nullptr, PaletteOf(Tarvik::ClassOf<ElementKind15>())) << "kind 15 is no palette entry";

    Tarvik::Array<Tarvik::Object*>* attributes = Tarvik::ClassOf<ElementKind10>()->Attributes()->Construct();
    // The options are joined into one text so that a single comparison covers the members, their
    // values and the order of both.
    std::string options;
    for (int32_t i = 0; i < attributes->Length(); ++i)
        if (auto* o = Tarvik::As<EditorOptionsAttribute>((*attributes)[i]))
        {
            options += o->get_Member()->ToUtf8() + ":";
            for (int32_t j = 0; j < o->get_Values()->Length(); ++j)
            {
                // An option is either a string or a boxed 32-bit integer. As gives null for the
                // integer, which is then unboxed and printed as a number, so a third kind of value
                // would need its own branch here.
                Tarvik::Object* value = (*o->get_Values())[j];
                auto* text = Tarvik::As<Tarvik::String>(value);
                options += " " + (text != nullptr ? text->ToUtf8()
                                                  : std::to_string(*static_cast<int32_t*>(Tarvik::Unbox(value))));
            }
            options += ";";
        }
    EXPECT_EQ("ReleaseType: 0 1;EditorCustomTextures: ReleaseType0 ReleaseType1;", options);
    const Tarvik::Field* releaseType = Tarvik::ClassOf<ElementKind10>()->FindField("ReleaseType");
    ASSERT_NE(nullptr, releaseType);
    // Attributes on a field are kept apart from those on its class, so they are fetched through
    // the field and not from the array built above.
    const Tarvik::CustomAttributes* fieldAttributes = releaseType->Attributes();
    ASSERT_NE(nullptr, fieldAttributes);
    auto* editable = static_cast<EditorFieldAttribute*>(fieldAttributes->Get(EditorFieldAttribute::StaticClass()));
    ASSERT_NE(nullptr, editable) << "the document's members are editable";
    EXPECT_EQ(nullptr, editable->get_Name());
}

TEST_F(LevelDocumentTest, StreamSinksLeaveTheStreamOpenAndStreamSourcesDropTheByteOrderMark)
{
    Tarvik::String* path = Tarvik::String::New(testing::TempDir() + "level-text-streams.json");
    auto* out = Tarvik::New<Tarvik::FileStream>(path, Tarvik::FileMode::Create, Tarvik::FileAccess::Write);
    // The text itself starts with the byte order mark EF BB BF, so the file has one for the source
    // to drop later on, and a second one added by the sink would show in the byte comparison.
    Tarvik::New<StreamTextSink>(out)->Write(Tarvik::String::New("\xEF\xBB\xBF{\"music\": \"caf\xC3\xA9\"}"));
    Tarvik::New<StreamTextSink>(out)->Write(Tarvik::String::New(" "));
    // The sinks do not close the stream, so the test has to, before the file is opened again for
    // reading.
    out->Dispose();
    EXPECT_EQ("\xEF\xBB\xBF{\"music\": \"caf\xC3\xA9\"} ", Tarvik::File::ReadAllBytesUtf8(path->ToUtf8()))
        << "no mark of the sink's own, and the stream stayed open for the second write";

    auto* in = Tarvik::New<Tarvik::FileStream>(path, Tarvik::FileMode::Open, Tarvik::FileAccess::Read);
    Tarvik::String* text = Tarvik::New<StreamTextSource>(in)->GetText();
    // Only the mark is removed; the trailing space from the second write stays.
    EXPECT_EQ("{\"music\": \"caf\xC3\xA9\"} ", text->ToUtf8());
    EXPECT_EQ("ObjectDisposedException", RaisedBy([&] { in->get_Length(); }).substr(0, 23)) << "the source closes it";

    Tarvik::New<FileTextSink>(path)->Write(Tarvik::String::New(R"({"music": ""})"));
    // An empty converter list is enough, because this document has no map, barricades or vectors
    // that would need one.
    auto* converters = Tarvik::New<Tarvik::List<Zorva::Kits::JsonConverter*>>();
    auto* level = Tarvik::Cast<LevelData>(DataFileLoader::Read(Tarvik::New<FileTextSource>(path), converters,
                                                               Tarvik::ClassOf<LevelData>()->GetSystemType()));
    ASSERT_NE(nullptr, level->Music);
    EXPECT_EQ("", level->Music->ToUtf8()) << "an empty track name reads as empty, not missing";
}
} // namespace
