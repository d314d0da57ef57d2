/*
 * Checks the JSON serializer from outside by turning fixture objects into text and back, and by
 * comparing exact text, values, object identity and exception messages. Tables of cases drive the
 * broader tests, and SCOPED_TRACE names the failing row. RaisedMessage wraps calls that must fail
 * and hands the message back for further checks. Two converters defined here cover what the
 * fixture converter does not: asking about a token's kind, and starting a second write inside a
 * running one. The later tests repeat a known small write after nested, failed and very large
 * ones, to show that no state carries over.
 */
#include "Platform/Kits/Json/Tests/JsonFixtures.h"

#include "Platform/Kits/Json/JsonInternal.h"

#include "Tarvik/Exception.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace
{
using namespace jsontest;
using namespace Zorva::Kits;
using Tarvik::Class;
using Tarvik::Object;
using Tarvik::String;

std::string Text(String* s)
{
    // The marker keeps a null from being dereferenced and makes it readable in a failed
    // comparison.
    return s == nullptr ? std::string("<null>") : s->ToUtf8();
}

// Runs `body`, which must raise a script exception of class E; answers its message.
template <class E> std::string RaisedMessage(const std::function<void()>& body)
{
    // Catches script exceptions alone; a C++ exception of another type passes through and fails
    // the test in the framework.
    try
    {
        body();
    }
    catch (const Tarvik::ThrownException& e)
    {
        // A wrong class is recorded without stopping, and the message is still returned, so the
        // caller's own check on the message runs too.
        EXPECT_NE(e.As<E>(), nullptr) << e.Get()->ToString()->ToUtf8();
        return e.Get()->GetMessage()->ToUtf8();
    }
    // Reached when the body returned normally. The empty result then also fails a caller that
    // searches for a non-empty part of the message.
    ADD_FAILURE() << "no exception";
    return {};
}

JsonSerializerSettings* AutoTypes()
{
    // Made anew on each call, so a test that adds known types to its settings does not change what
    // another test sees.
    auto* settings = Tarvik::New<JsonSerializerSettings>();
    settings->set_TypeNameHandling(TypeNameHandling::Auto);
    return settings;
}

// Each check gets the board plus the record and list it held before the read, so it can tell
// filling in place from replacing by comparing pointers.
TEST(JsonOptInRead, ReadsIntoAnExistingBoardAsTheDocumentSays)
{
    struct Case
    {
        const char* name;
        const char* json;
        std::function<void(Board*, Limits*, Tarvik::List<int32_t>*)> check;
    };
    const Case cases[] = {
        {"missing keys keep the constructor's values", "{}",
         [](Board* b, Limits*, Tarvik::List<int32_t>*)
         {
             EXPECT_EQ(b->tier, 1);
             EXPECT_FLOAT_EQ(b->chance, 0.5f);
             EXPECT_EQ(b->data->total, -1);
             EXPECT_EQ(b->items->Count(), 1);
             EXPECT_EQ(b->map, nullptr);
         }},
        {"unknown keys and unkeyed members are ignored", R"({"nope":{"deep":[1,{"x":2}]},"unkeyed":9,"tier":4})",
         [](Board* b, Limits*, Tarvik::List<int32_t>*)
         {
             EXPECT_EQ(b->tier, 4);
             EXPECT_EQ(b->unkeyed, 5);
         }},
        {"a read-only list is appended to", R"({"items":[8,9]})",
         [](Board* b, Limits*, Tarvik::List<int32_t>* before)
         {
             // Identity is asserted before content: a new list holding 7, 8, 9 would otherwise
             // pass.
             ASSERT_EQ(b->items, before);
             ASSERT_EQ(b->items->Count(), 3);
             EXPECT_EQ((*b->items)[0], 7);
             EXPECT_EQ((*b->items)[2], 9);
         }},
        {"a read-only record is filled in place", R"({"data":{"maxOnBoard":2}})",
         [](Board* b, Limits* before, Tarvik::List<int32_t>*)
         {
             ASSERT_EQ(b->data, before);
             EXPECT_EQ(b->data->maxOnBoard, 2);
             // "total" is not in the text, so filling the record must leave its initial -1 alone.
             EXPECT_EQ(b->data->total, -1);
         }},
        {"a read-only member is not read", R"({"pid":"other","data":null})",
         [](Board* b, Limits* before, Tarvik::List<int32_t>*)
         {
             // A string cannot be filled in place, and null for "data" could take effect only by
             // assigning the field; with both read-only, the old values stay.
             EXPECT_EQ(Text(b->pid), "keep");
             EXPECT_EQ(b->data, before);
         }},
        {"integer keys are decimal member names", R"({"names":{"3":"c","-12":"m"}})",
         [](Board* b, Limits*, Tarvik::List<int32_t>*)
         {
             ASSERT_NE(b->names, nullptr);
             EXPECT_EQ(b->names->Count(), 2);
             EXPECT_EQ(Text((*b->names)[3]), "c");
             EXPECT_EQ(Text((*b->names)[-12]), "m");
         }},
        {"a UTC date-time", R"({"when":"2024-03-05T07:08:09.1234567Z"})",
         [](Board* b, Limits*, Tarvik::List<int32_t>*)
         {
             Tarvik::DateTime expected = Tarvik::DateTime::FromParts(2024, 3, 5, 7, 8, 9, Tarvik::DateTime::kUtc);
             // The fraction has seven digits, one per 100-nanosecond tick, so .1234567 adds
             // exactly 1234567 ticks to the whole second.
             EXPECT_EQ(b->when.Ticks(), expected.Ticks() + 1234567);
             EXPECT_EQ(b->when.GetKind(), Tarvik::DateTime::kUtc);
         }},
        {"a time span with days and a fraction", R"({"span":"-1.02:03:04.5"})",
         [](Board* b, Limits*, Tarvik::List<int32_t>*)
         { EXPECT_EQ(b->span._ticks, -((((24 + 2) * 60 + 3) * 60 + 4) * 10000000ll + 5000000)); }},
        {"a two-dimensional array of rows", R"({"map":[[1,2,3],[4,5,6]]})",
         [](Board* b, Limits*, Tarvik::List<int32_t>*)
         {
             ASSERT_NE(b->map, nullptr);
             ASSERT_EQ(b->map->Length(), 2);
             EXPECT_EQ((*(*b->map)[0])[2], 3);
             EXPECT_EQ((*(*b->map)[1])[0], 4);
         }},
        {"64-bit integers, floats and booleans", R"({"big":9007199254740993,"chance":2.5,"locked":true,"tier":-7})",
         [](Board* b, Limits*, Tarvik::List<int32_t>*)
         {
             // This is 2^53 + 1, which a double cannot hold; a reader that went through double
             // would give 9007199254740992.
             EXPECT_EQ(b->big, 9007199254740993ll);
             EXPECT_FLOAT_EQ(b->chance, 2.5f);
             EXPECT_TRUE(b->locked);
             EXPECT_EQ(b->tier, -7);
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new board per case, since populating changes it and the list cases count on a single
        // starting element.
        Board* board = Tarvik::New<Board>();
        // Taken before the read; afterwards the board could no longer show whether its pointers
        // had changed.
        Limits* data = board->data;
        Tarvik::List<int32_t>* items = board->items;
        JsonConvert::PopulateUtf8(c.json, board, nullptr);
        c.check(board, data, items);
    }
}

TEST(JsonOptInRead, WritesOnlyKeyedMembersAndReadsThemBack)
{
    Board* board = Tarvik::New<Board>();
    board->tier = 3;
    // Expected back as the text 0.1, the shortest that reads to the same float. Widened to double
    // first, it would print as 0.10000000149011612.
    board->chance = 0.1f;
    board->names = Tarvik::New<Tarvik::Dictionary<int32_t, String*>>();
    board->names->Add(10, String::New("ten"));
    // One row of two numbers with just the second set, so the expected text is [[0,5]].
    board->map = Tarvik::Array<Tarvik::Array<int32_t>*>::New(1);
    (*board->map)[0] = Tarvik::Array<int32_t>::New(2);
    (*(*board->map)[0])[1] = 5;
    std::string text = JsonConvert::SerializeUtf8(board, nullptr, nullptr);
    // Members appear in registration order under their keys: "tier" and "map" rather than the
    // registered names "Tier" and "m_map". The field "unkeyed" is absent.
    EXPECT_EQ(text, R"({"items":[7],"data":{"maxOnBoard":0,"total":-1},"pid":"keep","tier":3,"big":0,"chance":0.1,)"
                    R"("locked":false,"names":{"10":"ten"},"when":"0001-01-01T00:00:00","span":"00:00:00",)"
                    R"("map":[[0,5]]})");
    auto* back = Tarvik::Cast<Board>(JsonConvert::DeserializeUtf8(text, Board::StaticClass(), nullptr));
    EXPECT_EQ(back->chance, 0.1f);
    EXPECT_EQ(back->items->Count(), 2); // the read-only list keeps the constructor's element and gains the file's
    EXPECT_EQ(Text((*back->names)[10]), "ten");
}

TEST(JsonValues, DateTimesAndTimeSpansRoundTrip)
{
    // The rows cover a single tick, a shortened fraction (.5 for 5000000 ticks), both ends of the
    // calendar, a leap day and the three kinds: UTC ends in Z, unspecified has no suffix, local
    // has an offset.
    struct DateCase
    {
        Tarvik::DateTime date;
        const char* text; // the local one: its offset is the machine's
    } const dates[] = {
        {Tarvik::DateTime::FromTicks(
             Tarvik::DateTime::FromParts(2023, 12, 31, 23, 59, 58, Tarvik::DateTime::kUtc).Ticks() + 1,
             Tarvik::DateTime::kUtc),
         "2023-12-31T23:59:58.0000001Z"},
        {Tarvik::DateTime::FromTicks(Tarvik::DateTime::FromParts(2024, 3, 5, 7, 8, 9, Tarvik::DateTime::kUtc).Ticks() +
                                         5000000,
                                     Tarvik::DateTime::kUtc),
         "2024-03-05T07:08:09.5Z"},
        {Tarvik::DateTime::FromParts(1, 1, 1, 0, 0, 0, Tarvik::DateTime::kUnspecified), "0001-01-01T00:00:00"},
        {Tarvik::DateTime::FromTicks(3155378975999999999, Tarvik::DateTime::kUnspecified),
         "9999-12-31T23:59:59.9999999"},
        {Tarvik::DateTime::FromParts(2000, 2, 29, 12, 0, 0, Tarvik::DateTime::kLocal), "2000-02-29T12:00:00"},
    };
    for (const DateCase& c : dates)
    {
        const Tarvik::DateTime& d = c.date;
        Board* board = Tarvik::New<Board>();
        board->when = d;
        const std::string written = JsonConvert::SerializeUtf8(board, nullptr, nullptr);
        const std::string key = R"("when":")";
        // Skips the key and the value's opening quote, so the cut runs up to the closing quote. A
        // date holds no quote or escape, which makes the next quote the right end.
        const std::size_t at = written.find(key) + key.size();
        const std::string text = written.substr(at, written.find('"', at) - at);
        if (d.GetKind() == Tarvik::DateTime::kLocal)
        {
            // The first 19 characters are date and time to the second, the part that does not
            // depend on the machine's time zone.
            EXPECT_EQ(c.text, text.substr(0, 19));
            // 19 characters plus six for an offset such as +01:00, which puts the sign at index 19
            // and the colon at index 22.
            ASSERT_EQ(25u, text.size()) << text;
            EXPECT_TRUE((text[19] == '+' || text[19] == '-') && text[22] == ':') << text;
        }
        else
            EXPECT_EQ(c.text, text);
        auto* back = Tarvik::Cast<Board>(JsonConvert::DeserializeUtf8(written, Board::StaticClass(), nullptr));
        // Compares the stored data rather than Ticks(), so a difference beyond the tick count
        // would show as well.
        EXPECT_EQ(back->when.m_dateData, d.m_dateData) << c.text;
    }
    // Zero, one tick either side of it, one second, three days and 7 ticks, and both ends of the
    // range. INT64_MIN has no positive counterpart, so code that negates before formatting would
    // overflow on it.
    const int64_t spans[] = {0, 1, -1, 10000000, 864000000000ll * 3 + 7, INT64_MAX, INT64_MIN};
    for (int64_t ticks : spans)
    {
        Board* board = Tarvik::New<Board>();
        board->span = Tarvik::TimeSpan{ticks};
        auto* back = Tarvik::Cast<Board>(JsonConvert::DeserializeUtf8(
            JsonConvert::SerializeUtf8(board, nullptr, nullptr), Board::StaticClass(), nullptr));
        EXPECT_EQ(back->span._ticks, ticks);
    }
}

TEST(JsonValues, NumbersReadBackExactly)
{
    // Doubles whose shortest text needs every digit, the extremes, and integers past 2^53 stay what they were.
    const double doubles[] = {0.1 + 0.2, 5e-324, 1.7976931348623157e308, 2.2250738585072011e-308, 123456789.12345678};
    Level* level = Tarvik::New<Level>();
    level->properties = Tarvik::New<Tarvik::Dictionary<String*, Object*>>();
    // The key is the count before the add, so the five doubles get "0" to "4", the same numbers
    // the check below uses as array indexes.
    for (double d : doubles)
        level->properties->Add(String::New(std::to_string(level->properties->Count())), Tarvik::Box<double>(d));
    // Too large for a signed 64-bit integer, so it has to come back boxed as unsigned, while "min"
    // comes back signed. The dictionary's value type is Object, so the text alone must settle
    // which.
    level->properties->Add(String::New("max"), Tarvik::Box<uint64_t>(UINT64_MAX));
    level->properties->Add(String::New("min"), Tarvik::Box<int64_t>(INT64_MIN));
    auto* back = Tarvik::Cast<Level>(JsonConvert::DeserializeUtf8(JsonConvert::SerializeUtf8(level, nullptr, nullptr),
                                                                  Level::StaticClass(), nullptr));
    // The bound must equal the number of entries in `doubles`. The comparison is exact on purpose:
    // a near value would mean digits were lost.
    for (int32_t i = 0; i < 5; ++i)
        EXPECT_EQ(Tarvik::Unbox<double>((*back->properties)[String::New(std::to_string(i))]), doubles[i]) << i;
    EXPECT_EQ(Tarvik::Unbox<uint64_t>((*back->properties)[String::New("max")]), UINT64_MAX);
    EXPECT_EQ(Tarvik::Unbox<int64_t>((*back->properties)[String::New("min")]), INT64_MIN);
    // Past the range of a float: an infinity. Past the range of a double the text is refused.
    auto* board =
        Tarvik::Cast<Board>(JsonConvert::DeserializeUtf8(R"({"chance":1e300})", Board::StaticClass(), nullptr));
    // 1e300 fits a double but not the float field, so narrowing yields infinity and no exception.
    EXPECT_TRUE(std::isinf(board->chance));
}

TEST(JsonTypeNames, ASubclassInABaseListCarriesItsTypeNameAndReadsBack)
{
    Level* level = Tarvik::New<Level>();
    level->cells = Tarvik::New<Tarvik::List<Cell*>>();
    level->cells->Add(Tarvik::New<Cell>());
    WallCell* wall = Tarvik::New<WallCell>();
    wall->strength = 9;
    level->cells->Add(wall);

    // With default settings the WallCell is still written, but nothing in the text says which
    // class it was.
    std::string plain = JsonConvert::SerializeUtf8(level, nullptr, nullptr);
    EXPECT_EQ(plain.find("$type"), std::string::npos);

    std::string text = JsonConvert::SerializeUtf8(level, nullptr, AutoTypes());
    // An element whose class equals the declared one gets no type name.
    EXPECT_NE(text.find(R"({"kind":1,"pid":null})"), std::string::npos) << text;
    // The type name comes first, then the base class's fields, then the subclass's own.
    EXPECT_NE(text.find(R"({"$type":"JsonTests.WallCell, JsonTests","kind":2,"pid":null,"strength":9})"),
              std::string::npos)
        << text;
    // First and last occurrence at the same position means there is exactly one.
    EXPECT_EQ(text.find("$type"), text.rfind("$type")) << "only the element whose class differs";

    // The reader needs the Auto setting as well; the name in the text has no effect without it.
    auto* back = Tarvik::Cast<Level>(JsonConvert::DeserializeUtf8(text, Level::StaticClass(), AutoTypes()));
    ASSERT_EQ(back->cells->Count(), 2);
    EXPECT_EQ((*back->cells)[0]->GetClass(), Cell::StaticClass());
    auto* wallBack = Tarvik::As<WallCell>((*back->cells)[1]);
    ASSERT_NE(wallBack, nullptr);
    EXPECT_EQ(wallBack->strength, 9);

    // Without type-name handling the same text reads every element as the declared class.
    auto* untyped = Tarvik::Cast<Level>(JsonConvert::DeserializeUtf8(text, Level::StaticClass(), nullptr));
    // The second element becomes a plain Cell even though its text names WallCell, which shows
    // that the setting, not the text, decides.
    EXPECT_EQ((*untyped->cells)[1]->GetClass(), Cell::StaticClass());
}

TEST(JsonTypeNames, ANameOutsideTheDeclaredFamilyIsRefusedAndNothingIsMade)
{
    // The first five rows go through the typed list, where a name must resolve to a Cell class;
    // the last two go through a member of type Object, which gives no family to compare with.
    const char* refused[] = {
        R"({"cells":[{"$type":"JsonTests.Stranger, JsonTests","value":1}]})",  // registered, unrelated
        R"({"cells":[{"$type":"System.String, mscorlib"}]})",                  // core class
        R"({"cells":[{"$type":"JsonTests.Nowhere, JsonTests"}]})",             // unknown
        R"({"cells":[{"$type":"JsonTests.WallCell, OtherAssembly"}]})",        // wrong assembly
        R"({"cells":[{"$type":5}]})",                                          // not a text
        R"({"anything":{"$type":"JsonTests.Stranger, JsonTests","value":1}})", // System.Object: not a known type
        R"({"anything":{"value":1}})",                                         // System.Object without a name
    };
    for (const char* json : refused)
    {
        SCOPED_TRACE(json);
        // Counters are read per row because earlier tests and rows may have raised them. What
        // counts is that the refusal comes before construction; making an object and then
        // rejecting it would fail here.
        int32_t strangers = Stranger::s_Created;
        int32_t cells = Cell::s_Created;
        // The returned message is not used: the rows share an exception class, not a wording.
        RaisedMessage<JsonSerializationException>(
            [&] { JsonConvert::DeserializeUtf8(json, Level::StaticClass(), AutoTypes()); });
        EXPECT_EQ(Stranger::s_Created, strangers);
        EXPECT_EQ(Cell::s_Created, cells);
    }

    // A class listed as known may be named for a System.Object member.
    JsonSerializerSettings* settings = AutoTypes();
    // Listing the class lifts the refusal seen above for the very same type name, and for these
    // settings alone.
    settings->get_KnownTypes()->Add(Stranger::StaticClass()->GetSystemType());
    auto* level = Tarvik::Cast<Level>(JsonConvert::DeserializeUtf8(
        R"({"anything":{"$type":"JsonTests.Stranger, JsonTests","value":4}})", Level::StaticClass(), settings));
    ASSERT_NE(Tarvik::As<Stranger>(level->anything), nullptr);
    EXPECT_EQ(Tarvik::As<Stranger>(level->anything)->value, 4);
}

TEST(JsonConverters, AFamilyConverterBuildsTheNumberedClassAndFillsItFromTheSameObject)
{
    JsonSerializerSettings* settings = Tarvik::New<JsonSerializerSettings>();
    settings->get_Converters()->Add(Tarvik::New<CellConverter>());
    // The second element has "kind" after "pid", so the converter must find the number wherever it
    // stands; the null element takes its early return.
    auto* level = Tarvik::Cast<Level>(JsonConvert::DeserializeUtf8(
        R"({"cells":[{"kind":2,"strength":11,"pid":"w"},{"pid":"c","kind":1},null]})", Level::StaticClass(), settings));
    ASSERT_EQ(level->cells->Count(), 3);
    auto* wall = Tarvik::As<WallCell>((*level->cells)[0]);
    ASSERT_NE(wall, nullptr);
    EXPECT_EQ(wall->kind, 2);
    // 11 rather than the initial 3 shows that the subclass's own field was filled after the
    // converter chose the class.
    EXPECT_EQ(wall->strength, 11);
    EXPECT_EQ(Text(wall->pid), "w");
    EXPECT_EQ((*level->cells)[1]->GetClass(), Cell::StaticClass());
    EXPECT_EQ((*level->cells)[2], nullptr);

    // A missing class number is 0, which the family does not know: the converter's error ends the read.
    std::string message = RaisedMessage<JsonSerializationException>(
        [&] { JsonConvert::DeserializeUtf8(R"({"cells":[{"pid":"x"}]})", Level::StaticClass(), settings); });
    // "kind" defaults to 1 in Cell, yet no Cell exists when the number is looked up, so the
    // default plays no part. The text arrives unchanged by the serializer.
    EXPECT_EQ(message, "unknown cell 0");

    // A converter that cannot write is passed over when writing; asked directly, it refuses.
    std::string written = JsonConvert::SerializeUtf8(level, nullptr, settings);
    // The cell is written member by member as if no converter were set: registration order, and no
    // type name because these settings do not ask for one.
    EXPECT_NE(written.find(R"({"kind":2,"pid":"w","strength":11})"), std::string::npos) << written;
    // Null writer and serializer will do, since WriteJson throws before using its arguments.
    RaisedMessage<Tarvik::NotSupportedException>([&]
                                                 { Tarvik::New<CellConverter>()->WriteJson(nullptr, wall, nullptr); });
}

// Answers an integer token as a boxed 32-bit integer, anything else through the serializer.
class IntOrObjectConverter final : public JsonConverter
{
    TARVIK_CLASS(IntOrObjectConverter, JsonConverter)

public:
    bool CanConvert(Tarvik::SystemType* objectType) override
    {
        // Matches Object exactly, not its subclasses. The converter therefore serves members
        // declared as Object, and its own request for a Stranger below does not come back to it.
        return Tarvik::ClassFromSystemType(objectType) == Object::StaticClass();
    }
    Object* ReadJson(JsonReader* reader, Tarvik::SystemType*, Object*, JsonSerializer* serializer) override
    {
        // The question leaves the token in place; loading the node afterwards still gets the
        // number.
        if (reader->IsInteger())
            return Tarvik::Box<int32_t>(JsonNode::Load(reader)->ToInt32());
        // Naming the class here is what lets {"value":3} be read into an Object member without a
        // type name, which is refused when no converter steps in.
        return serializer->Deserialize(reader, Stranger::StaticClass()->GetSystemType());
    }
    // May stay empty because get_CanWrite answers false and the serializer passes over such a
    // converter.
    void WriteJson(JsonWriter*, Object*, JsonSerializer*) override {}
    bool get_CanWrite() override { return false; }
};

TEST(JsonConverters, AConverterAsksWhetherTheTokenIsAnInteger)
{
    JsonSerializerSettings* settings = Tarvik::New<JsonSerializerSettings>();
    settings->get_Converters()->Add(Tarvik::New<IntOrObjectConverter>());
    auto* number =
        Tarvik::Cast<Level>(JsonConvert::DeserializeUtf8(R"({"anything":12})", Level::StaticClass(), settings));
    // A plain read into Object gives a 64-bit box, as the dictionary test expects, so a 32-bit one
    // can only come from the converter.
    EXPECT_EQ(Tarvik::Unbox<int32_t>(number->anything), 12);
    auto* object = Tarvik::Cast<Level>(
        JsonConvert::DeserializeUtf8(R"({"anything":{"value":3}})", Level::StaticClass(), settings));
    ASSERT_NE(Tarvik::As<Stranger>(object->anything), nullptr);
    EXPECT_EQ(Tarvik::As<Stranger>(object->anything)->value, 3);
}

TEST(JsonDictionaries, AnObjectValuedDictionaryKeepsInsertionOrder)
{
    Level* level = Tarvik::New<Level>();
    level->properties = Tarvik::New<Tarvik::Dictionary<String*, Object*>>();
    // Insertion order differs from alphabetical order (alpha, beta, mid, zeta), so sorted output
    // would be noticed.
    level->properties->Add(String::New("zeta"), Tarvik::Box<int64_t>(5));
    level->properties->Add(String::New("alpha"), String::New("x"));
    level->properties->Add(String::New("mid"), Tarvik::Box<bool>(true));
    level->properties->Add(String::New("beta"), nullptr);
    std::string text = JsonConvert::SerializeUtf8(level, nullptr, nullptr);
    EXPECT_NE(text.find(R"("properties":{"zeta":5,"alpha":"x","mid":true,"beta":null})"), std::string::npos) << text;

    auto* back = Tarvik::Cast<Level>(JsonConvert::DeserializeUtf8(text, Level::StaticClass(), nullptr));
    std::vector<std::string> keys;
    for (auto& entry : *back->properties)
        keys.push_back(Text(entry.key));
    // Order is checked again after reading, since the text being in order does not prove that the
    // new dictionary is.
    EXPECT_EQ(keys, (std::vector<std::string>{"zeta", "alpha", "mid", "beta"}));
    // The number was boxed as 64-bit and returns as 64-bit, the type an untyped integer reads to.
    EXPECT_EQ(Tarvik::Unbox<int64_t>((*back->properties)[String::New("zeta")]), 5);
    EXPECT_EQ(Text(Tarvik::Cast<String>((*back->properties)[String::New("alpha")])), "x");
}

TEST(JsonDefaultMode, PublicFieldsAndPropertiesUnderTheirOwnNames)
{
    Profile* profile = Tarvik::New<Profile>();
    profile->set_Stars(2);
    // Setting stars to 2 shows up twice, as "Stars" and as "Doubled": 4. The private "secret" and
    // the ignored "stars" are missing, and properties follow the fields.
    EXPECT_EQ(JsonConvert::SerializeUtf8(profile, nullptr, nullptr),
              R"({"LastLevelUnlocked":1001,"name":null,"Stars":2,"Doubled":4})");

    JsonSerializerSettings* indented = Tarvik::New<JsonSerializerSettings>();
    indented->set_Formatting(Formatting::Indented);
    // Pins the layout fully: two spaces of indent, a line feed between members, one space after
    // the colon and no line feed at the end.
    EXPECT_EQ(JsonConvert::SerializeUtf8(profile, nullptr, indented),
              "{\n  \"LastLevelUnlocked\": 1001,\n  \"name\": null,\n  \"Stars\": 2,\n  \"Doubled\": 4\n}");

    auto* back = Tarvik::Cast<Profile>(JsonConvert::DeserializeUtf8(
        R"({"lastlevelunlocked":5,"Stars":3,"Doubled":100,"secret":1,"name":"Ann"})", Profile::StaticClass(), nullptr));
    EXPECT_EQ(back->LastLevelUnlocked, 5) << "names match ignoring case when nothing matches exactly";
    // "Doubled":100 has no setter to go to, so it is skipped without an error and does not disturb
    // this value.
    EXPECT_EQ(back->get_Stars(), 3);
    // The text offers 1 for the private field, which must keep its initial 7.
    EXPECT_EQ(back->secret, 7);
    EXPECT_EQ(Text(back->name), "Ann");
}

// A key takes the member of exactly its name; otherwise the first member, in member order, that matches it
// ignoring case; otherwise nothing. Keys whose length and first, middle and last letters agree share a probe run.
TEST(JsonDefaultMode, AKeyFindsItsOwnMemberBeforeOneOfAnotherCase)
{
    struct Case
    {
        const char* key;
        const char* member; // nullptr: no member takes it
    };
    // "TIER" and "tIeR" match two members ignoring case and must take Tier, the one registered
    // first. "awbd" agrees with axbd and aybd in length and in first, middle and last letters yet
    // names no member, so the search has to compare whole keys.
    const Case cases[] = {
        {"Tier", "Tier"},   {"tier", "tier"}, {"TIER", "Tier"}, {"tIeR", "Tier"}, {"axbd", "axbd"},
        {"aybd", "aybd"},   {"AYBD", "aybd"}, {"azbd", "AzBd"}, {"AzBd", "AzBd"}, {"awbd", nullptr},
        {"tiers", nullptr}, {"", nullptr},    {"G", "g"},       {"a", "a"},       {"h", nullptr},
    };
    // Asks the lookup directly, so a miss shows as null; through a read, an unmatched key would
    // simply be ignored.
    const json::Contract& contract = json::ContractOf(Keys::StaticClass());
    ASSERT_EQ(contract.members.size(), 12u);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.key);
        const json::Member* found = contract.Find(c.key);
        if (c.member == nullptr)
        {
            // The streamed key is evaluated only when the expectation fails, and then `found` is
            // not null.
            EXPECT_EQ(found, nullptr) << found->key;
            continue;
        }
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found->key, c.member);
    }
    // "TIER" and "tier" in one text must land in two fields. Were both to reach the same one, the
    // other would stay 0.
    auto* keys = Tarvik::Cast<Keys>(
        JsonConvert::DeserializeUtf8(R"({"TIER":1,"tier":2,"AYBD":3,"axbd":4,"h":5})", Keys::StaticClass(), nullptr));
    EXPECT_EQ(keys->Tier, 1);
    EXPECT_EQ(keys->tier, 2);
    EXPECT_EQ(keys->aybd, 3);
    EXPECT_EQ(keys->axbd, 4);
}

TEST(JsonErrors, BadDocumentsRaiseScriptExceptionsThatSayWhere)
{
    struct Case
    {
        const char* json;
        // True when the text itself is bad JSON, which raises JsonReaderException; false when it
        // parses but a value does not suit its member, which raises JsonSerializationException.
        bool malformed;
        const char* inMessage;
    };
    // Offsets count from 0: in {"tier":1,} the brace after the stray comma is character 10, and in
    // {"tier":1} x the x is character 11. 2147483648 is one more than a 32-bit integer holds, and
    // map[1][1] is the second entry of the second row.
    const Case cases[] = {
        {R"({"tier":1,})", true, "offset 10"},
        {R"({"tier":1} x)", true, "offset 11"},
        {"", true, "offset 0"},
        {R"({"tier":"a"})", false, "Path 'tier'"},
        {R"({"tier":2147483648})", false, "out of the range"},
        {R"({"tier":1.5})", false, "Unexpected JSON float"},
        {R"({"tier":null})", false, "Unexpected JSON null"},
        {R"({"map":[[1],[2,true]]})", false, "Path 'map[1][1]'"},
        {R"({"names":{"x":"y"}})", false, "not a key"},
        {R"({"when":"2024-02-30T00:00:00"})", false, "date-time"},
        {R"({"span":"25:00:00"})", false, "time span"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.json);
        std::string message;
        // The exception class is a template argument, fixed at compile time, so the choice needs
        // two separate calls.
        if (c.malformed)
            message = RaisedMessage<JsonReaderException>(
                [&] { JsonConvert::DeserializeUtf8(c.json, Board::StaticClass(), nullptr); });
        else
            message = RaisedMessage<JsonSerializationException>(
                [&] { JsonConvert::DeserializeUtf8(c.json, Board::StaticClass(), nullptr); });
        EXPECT_NE(message.find(c.inMessage), std::string::npos) << message;
    }

    // Deep nesting costs the parser no stack; the walk refuses objects nested deeper than the settings allow.
    std::string deep = R"({"anything":)" + std::string(100000, '[') + std::string(100000, ']') + "}";
    RaisedMessage<JsonSerializationException>([&]
                                              { JsonConvert::DeserializeUtf8(deep, Level::StaticClass(), nullptr); });
    JsonSerializerSettings* shallow = Tarvik::New<JsonSerializerSettings>();
    // {"map":[[1]]} nests three deep, the object and two arrays, which is one more than this
    // limit.
    shallow->set_MaxDepth(2);
    std::string depth = RaisedMessage<JsonReaderException>(
        [&] { JsonConvert::DeserializeUtf8(R"({"map":[[1]]})", Board::StaticClass(), shallow); });
    EXPECT_NE(depth.find("MaxDepth of 2"), std::string::npos) << depth;
    // A byte-order mark is skipped.
    auto* board =
        Tarvik::Cast<Board>(JsonConvert::DeserializeUtf8("\xEF\xBB\xBF{\"tier\":6}", Board::StaticClass(), nullptr));
    EXPECT_EQ(board->tier, 6);
}

// Writes a profile as a text holding the profile's own document, written while the outer document is.
class NestedProfileConverter final : public JsonConverter
{
    TARVIK_CLASS(NestedProfileConverter, JsonConverter)

public:
    bool CanConvert(Tarvik::SystemType* objectType) override
    {
        // Exact match on Profile; the member holding it is declared as Object, so it is the
        // value's own class that brings the converter in.
        return Tarvik::ClassFromSystemType(objectType) == Profile::StaticClass();
    }
    Object* ReadJson(JsonReader*, Tarvik::SystemType*, Object*, JsonSerializer*) override { return nullptr; }
    void WriteJson(JsonWriter* writer, Object* value, JsonSerializer*) override
    {
        // The inner write gets null settings, so this converter is not consulted again and does
        // not call itself without end. It also keeps the inner text plain when the outer one is
        // indented.
        writer->WriteValue(String::New(JsonConvert::SerializeUtf8(value, nullptr, nullptr)));
    }
    bool get_CanRead() override { return false; }
};

TEST(JsonWrites, EachDocumentStandsAloneWhetherWrittenInsideAnotherOrAfterOneThatFailed)
{
    Profile* profile = Tarvik::New<Profile>();
    profile->set_Stars(2);
    // The reference for the whole test: later writes of the unchanged profile must equal this text
    // to the character.
    const std::string alone = R"({"LastLevelUnlocked":1001,"name":null,"Stars":2,"Doubled":4})";
    ASSERT_EQ(JsonConvert::SerializeUtf8(profile, nullptr, nullptr), alone);

    // A converter's own document, written in the middle of the outer one, in either formatting.
    for (Formatting formatting : {Formatting::None, Formatting::Indented})
    {
        SCOPED_TRACE(formatting == Formatting::None ? "plain" : "indented");
        JsonSerializerSettings* settings = Tarvik::New<JsonSerializerSettings>();
        settings->set_Formatting(formatting);
        settings->get_Converters()->Add(Tarvik::New<NestedProfileConverter>());
        Level* level = Tarvik::New<Level>();
        level->anything = profile;
        const std::string outer = JsonConvert::SerializeUtf8(level, nullptr, settings);
        // Read without the converter, so the nested document arrives as an ordinary string and can
        // be compared with `alone`.
        auto* back = Tarvik::Cast<Level>(JsonConvert::DeserializeUtf8(outer, Level::StaticClass(), nullptr));
        ASSERT_NE(Tarvik::As<String>(back->anything), nullptr) << outer;
        EXPECT_EQ(Text(Tarvik::Cast<String>(back->anything)), alone);
        // The next plain write after the nested one: nothing of either is left in it.
        EXPECT_EQ(JsonConvert::SerializeUtf8(profile, nullptr, nullptr), alone);
    }

    // A write that fails part-way leaves nothing behind for the next.
    Level* loop = Tarvik::New<Level>();
    // "cells" and "properties" precede "anything" in member order, so the write is already under
    // way when it meets the object again.
    loop->anything = loop;
    RaisedMessage<JsonSerializationException>([&] { JsonConvert::SerializeUtf8(loop, nullptr, nullptr); });
    EXPECT_EQ(JsonConvert::SerializeUtf8(profile, nullptr, nullptr), alone);

    // A document larger than the room a thread keeps, then a small one.
    Level* large = Tarvik::New<Level>();
    large->anything = String::New(std::string(3 << 20, 'x'));
    // 46 is the length of {"cells":null,"properties":null,"anything":""}, the frame around the 3
    // << 20 letters, none of which needs escaping.
    EXPECT_EQ(JsonConvert::SerializeUtf8(large, nullptr, nullptr).size(), (3u << 20) + 46);
    EXPECT_EQ(JsonConvert::SerializeUtf8(profile, nullptr, nullptr), alone);
}

TEST(JsonWrites, AWriteIntoAKeptTextReplacesItWhollyAndAFailedOneLeavesItAsItWas)
{
    Profile* profile = Tarvik::New<Profile>();
    profile->set_Stars(2);
    const std::string alone = JsonConvert::SerializeUtf8(profile, nullptr, nullptr);
    Level* large = Tarvik::New<Level>();
    large->anything = String::New(std::string(5000, 'x'));
    const std::string longer = JsonConvert::SerializeUtf8(large, nullptr, nullptr);
    // Guards the sequence below, which relies on the second write being shorter than the first.
    ASSERT_GT(longer.size(), alone.size());

    // Starts with unrelated content, so a write that appended to the string would be seen at once.
    std::string kept = "left from before";
    // Longer than what the text held, then shorter than it, then the same again.
    for (const std::string* expected : {&longer, &alone, &alone})
    {
        // The cast gives the two branches a common pointer type, as Level and Profile are
        // unrelated beyond their base.
        JsonConvert::SerializeUtf8(expected == &longer ? static_cast<Tarvik::Object*>(large) : profile, nullptr,
                                   nullptr, kept);
        EXPECT_EQ(kept, *expected);
    }
    Level* loop = Tarvik::New<Level>();
    loop->anything = loop;
    RaisedMessage<JsonSerializationException>([&] { JsonConvert::SerializeUtf8(loop, nullptr, nullptr, kept); });
    // `kept` still holds the last successful write, so the failing call neither cleared it nor
    // left a partial document in it.
    EXPECT_EQ(kept, alone);
}

TEST(JsonErrors, ObjectsThatCannotBeWrittenRaise)
{
    Level* loop = Tarvik::New<Level>();
    // The shortest possible cycle: an object that holds itself.
    loop->anything = loop;
    std::string message =
        RaisedMessage<JsonSerializationException>([&] { JsonConvert::SerializeUtf8(loop, nullptr, nullptr); });
    EXPECT_NE(message.find("Self referencing loop"), std::string::npos) << message;

    // Readers handed to converters do not outlive the read that made them.
    JsonScope* scope = Tarvik::New<JsonScope>();
    JsonReader* stale = Tarvik::New<JsonReader>();
    stale->m_scope = scope;
    stale->m_value = &scope; // any address: the closed scope is checked first
    // Asking for the token type must raise before m_value is followed, because the address it
    // holds is not a JSON value.
    RaisedMessage<Tarvik::ObjectDisposedException>([&] { stale->get_TokenType(); });
}
} // namespace

// Stays in this source file because the two converters sit in an unnamed namespace and cannot be
// named from another one. The bodies are empty as neither has fields to register.
TARVIK_REGISTER(IntOrObjectConverter, jsontest::kImage, "JsonTests", "IntOrObjectConverter") {}
TARVIK_REGISTER(NestedProfileConverter, jsontest::kImage, "JsonTests", "NestedProfileConverter") {}
