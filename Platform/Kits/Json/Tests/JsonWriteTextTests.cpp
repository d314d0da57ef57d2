// The texts the writer makes, byte for byte, for a wide table of objects under every formatting, type-name
// and converter setting: every kind of value, odd numbers and texts, empty and null collections, dictionaries
// with text, integer and enum keys, type names, properties, converters writing through the writer object,
// and the errors. The expected texts (JsonWrites.txt beside this file) were written by the writer that wrote
// through RapidJSON's own writers; ZORVA_RECORD_JSON_WRITES=1 writes them again from the code as it stands.
// Texts that can be read are read back and written again, which must give the same text.

#include "Platform/Kits/Json/JsonSerializer.h"
#include "Tests/Support/TextDifference.h"

#include "Tarvik/CommonClasses.h"
#include "Tarvik/Dictionary.h"
#include "Tarvik/Exception.h"
#include "Tarvik/Guid.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/List.h"
#include "Tarvik/Registration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace jsonwrite
{
// One image name is passed to every registration below, so the types are all registered under the
// same image.
constexpr const char* kWriteImage = "JsonWriteTests.dll";

// Signed, with a value below zero and a gap before 7, so a written number must carry the sign and
// the declared value, not the position in the list: Bright is 7, not 2.
enum class Shade : int32_t
{
    Dark = -1,
    Plain = 0,
    Bright = 7,
};
// The top value fills the unsigned byte. Taken for a signed byte, 255 would come out as -1.
enum class Small : uint8_t
{
    None = 0,
    Top = 255,
};
} // namespace jsonwrite

TARVIK_DECLARE_ENUM(jsonwrite::Shade)
TARVIK_DECLARE_ENUM(jsonwrite::Small)

namespace jsonwrite
{
// The cases build it with positional braces such as Point{-7, 0.1, Shade::Dark}, so the order of
// the fields is part of how it is used. It is registered without a constructor and appears boxed,
// in arrays and as a plain member.
struct Point
{
    TARVIK_STRUCT(Point)
    int32_t x;
    double y;
    Shade shade;
};

// Every kind of value, public fields in the default member mode.
class Scalars final : public Tarvik::Object
{
    TARVIK_CLASS(Scalars, Tarvik::Object)

public:
    // The initial values from here down are what the case "scalars at their defaults" writes, so
    // changing one changes the expected text.
    bool flag = false;
    char16_t letter = u'a';
    int8_t i8 = 0;
    int16_t i16 = 0;
    int32_t i32 = 0;
    int64_t i64 = 0;
    uint8_t u8 = 0;
    uint16_t u16 = 0;
    uint32_t u32 = 0;
    uint64_t u64 = 0;
    float single = 0;
    double number = 0;
    Tarvik::String* text = nullptr;
    Shade shade = Shade::Plain;
    Small small = Small::None;
    Tarvik::DateTime when{};
    Tarvik::TimeSpan span{};
    Tarvik::Guid id{};
    Point point{};
};

// Not final, because Leaf derives from it. A Leaf can therefore sit behind next, which is declared
// as Node, and anything at all behind payload, which is declared as Object. Those are the places
// where the declared type and the real type differ.
class Node : public Tarvik::Object
{
    TARVIK_CLASS(Node, Tarvik::Object)

public:
    Tarvik::String* name = nullptr;
    Node* next = nullptr;
    Tarvik::Object* payload = nullptr;
};

class Leaf final : public Node
{
    TARVIK_CLASS(Leaf, Node)

public:
    int32_t weight = 3;
};

// Collections of every shape.
class Bag final : public Tarvik::Object
{
    TARVIK_CLASS(Bag, Tarvik::Object)

public:
    Tarvik::List<int32_t>* ints = nullptr;
    Tarvik::List<Tarvik::String*>* texts = nullptr;
    Tarvik::List<Node*>* nodes = nullptr;
    Tarvik::List<Tarvik::Object*>* anything = nullptr;
    Tarvik::Array<double>* doubles = nullptr;
    // An array of arrays, not a rectangle: each row has its own length and may be empty or null,
    // and FullBag makes one of each.
    Tarvik::Array<Tarvik::Array<int32_t>*>* rows = nullptr;
    Tarvik::Array<Point>* points = nullptr;
    Tarvik::Dictionary<Tarvik::String*, int32_t>* byName = nullptr;
    Tarvik::Dictionary<int32_t, Tarvik::String*>* byNumber = nullptr;
    Tarvik::Dictionary<int64_t, Node*>* byLong = nullptr;
    // Both the key and the value need care here: the key is an enum, and the value is a collection
    // that may be empty or null.
    Tarvik::Dictionary<Shade, Tarvik::List<int32_t>*>* byShade = nullptr;
    Tarvik::Dictionary<Tarvik::String*, Tarvik::Object*>* properties = nullptr;
};

// Values of one value type in each kind of collection: written alike, or each through a converter.
class Shades final : public Tarvik::Object
{
    TARVIK_CLASS(Shades, Tarvik::Object)

public:
    Tarvik::List<Shade>* list = nullptr;
    Tarvik::Array<Shade>* array = nullptr;
    Tarvik::Dictionary<int32_t, Shade>* byNumber = nullptr;
    Tarvik::Dictionary<Tarvik::String*, Shade>* byName = nullptr;
    // No converter below accepts int32_t, so this list stays beside the Shade collections as one
    // that the converters leave alone.
    Tarvik::List<int32_t>* numbers = nullptr;
};

// Opt-in members under keys of their own, and properties.
class Keyed final : public Tarvik::Object
{
    TARVIK_CLASS(Keyed, Tarvik::Object)

public:
    // Twice and Spot are computed from this: at 21, Twice gives 42 and Spot has x = 21.
    int32_t count = 2;
    // Registered without a property attribute in a class that is opt-in, so it has no place in the
    // text.
    int32_t hidden = 9;
    Tarvik::String* label = nullptr;
    int32_t get_Twice() const { return count * 2; }
    Point get_Spot() const { return Point{count, 0.5, Shade::Bright}; }
    Node* get_Head() const { return head; }
    // The field itself is not registered. It reaches the text through get_Head, under the key
    // "head".
    Node* head = nullptr;
};

// inner builds nesting of any depth. list, besides being a member to write, picks the branch that
// BadConverter takes: null leaves an object open, anything else writes a stray name.
class Deep final : public Tarvik::Object
{
    TARVIK_CLASS(Deep, Tarvik::Object)

public:
    Deep* inner = nullptr;
    Tarvik::List<Deep*>* list = nullptr;
};

// Shades as their names.
class ShadeNames final : public Zorva::Kits::JsonConverter
{
    TARVIK_CLASS(ShadeNames, Zorva::Kits::JsonConverter)

public:
    // An exact match on the enum's class, so Small and the plain integers keep their ordinary
    // form.
    bool CanConvert(Tarvik::SystemType* type) override
    {
        return Tarvik::ClassFromSystemType(type) == Tarvik::ClassOf<Shade>();
    }
    Tarvik::Object* ReadJson(Zorva::Kits::JsonReader*, Tarvik::SystemType*, Tarvik::Object*,
                             Zorva::Kits::JsonSerializer*) override
    {
        return nullptr;
    }
    // Anything other than Dark or Bright is written as "Plain", including a number that Shade does
    // not name.
    void WriteJson(Zorva::Kits::JsonWriter* writer, Tarvik::Object* value, Zorva::Kits::JsonSerializer*) override
    {
        const Shade shade = Tarvik::Unbox<Shade>(value);
        // The string_view is spelled out because a bare const char* converts to bool by a built-in
        // conversion, which overload resolution prefers to the one that makes a string_view.
        writer->WriteValue(std::string_view(shade == Shade::Dark     ? "Dark"
                                            : shade == Shade::Bright ? "Bright"
                                                                     : "Plain"));
    }
    bool get_CanRead() override { return false; }
};

// Leaves as an array of everything the writer object writes, with the node's own members serialized inside.
class LeafConverter final : public Zorva::Kits::JsonConverter
{
    TARVIK_CLASS(LeafConverter, Zorva::Kits::JsonConverter)

public:
    // Plain Node objects do not match, so they are still written member by member, even when a
    // Leaf hangs below them.
    bool CanConvert(Tarvik::SystemType* type) override
    {
        return Tarvik::ClassFromSystemType(type) == Leaf::StaticClass();
    }
    Tarvik::Object* ReadJson(Zorva::Kits::JsonReader*, Tarvik::SystemType*, Tarvik::Object*,
                             Zorva::Kits::JsonSerializer*) override
    {
        return nullptr;
    }
    // Goes through the value, null, array, object and name calls of the writer in one array, and
    // hands the node's own members back to the serializer. Every start has its matching end here,
    // so the caller finds the writer just after one complete value.
    void WriteJson(Zorva::Kits::JsonWriter* writer, Tarvik::Object* value,
                   Zorva::Kits::JsonSerializer* serializer) override
    {
        auto* leaf = Tarvik::Cast<Leaf>(value);
        writer->WriteStartArray();
        writer->WriteValue(leaf->weight);
        // The cast comes before the shift, since shifting a 32-bit value by 40 is undefined.
        // Weight 12 gives 13194139533312, which needs more than 32 bits.
        writer->WriteValue(static_cast<int64_t>(leaf->weight) << 40);
        // Dividing by 4.0 keeps the fraction: the default weight 3 gives 0.75, where integer
        // division would give 0.
        writer->WriteValue(leaf->weight / 4.0);
        // JSON has no number for this, so the text shows what the writer object makes of it when a
        // converter passes it in directly.
        writer->WriteValue(std::numeric_limits<double>::quiet_NaN());
        writer->WriteValue(true);
        writer->WriteNull();
        writer->WriteValue(leaf->name);
        // A null text, as opposed to the WriteNull above. The cast gives nullptr a type, so that
        // the String overload is chosen.
        writer->WriteValue(static_cast<Tarvik::String*>(nullptr));
        // An empty object and then an empty array, each closed at once. Under indented formatting
        // these are edge cases of their own, having no content to put on a line.
        writer->WriteStartObject();
        writer->WriteEndObject();
        writer->WriteStartArray();
        writer->WriteEndArray();
        writer->WriteStartObject();
        // The quotes inside the name must be escaped. This name goes in as a String, the one for
        // payload as a string_view, so both ways of writing a name are used.
        writer->WritePropertyName(Tarvik::String::New("next \"one\""));
        // The serializer continues on the same writer, right after the name, so whatever it writes
        // becomes that name's value. next may be null, as it is in a default Leaf, and a value is
        // still needed here.
        serializer->Serialize(writer, leaf->next);
        writer->WritePropertyName(std::string_view("payload"));
        serializer->Serialize(writer, leaf->payload);
        writer->WriteEndObject();
        writer->WriteEndArray();
    }
    bool get_CanRead() override { return false; }
};

// Writes a name where a value is due.
class BadConverter final : public Zorva::Kits::JsonConverter
{
    TARVIK_CLASS(BadConverter, Zorva::Kits::JsonConverter)

public:
    bool CanConvert(Tarvik::SystemType* type) override
    {
        return Tarvik::ClassFromSystemType(type) == Deep::StaticClass();
    }
    Tarvik::Object* ReadJson(Zorva::Kits::JsonReader*, Tarvik::SystemType*, Tarvik::Object*,
                             Zorva::Kits::JsonSerializer*) override
    {
        return nullptr;
    }
    // Breaks the writer's rules in one of two ways, chosen by the list of the object: a null list
    // starts an object that is not ended, any other list, even an empty one, writes a name. Both
    // are on purpose, to bring out the errors.
    void WriteJson(Zorva::Kits::JsonWriter* writer, Tarvik::Object* value, Zorva::Kits::JsonSerializer*) override
    {
        auto* deep = Tarvik::Cast<Deep>(value);
        if (deep->list == nullptr)
        {
            writer->WriteStartObject(); // left open
            return;
        }
        // This method has opened no object, and its caller expects a value at this point, so the
        // name is out of place.
        writer->WritePropertyName(std::string_view("x"));
    }
    bool get_CanRead() override { return false; }
};
} // namespace jsonwrite

using namespace jsonwrite;
using Zorva::Kits::JsonKey;
using Zorva::Kits::JsonObjectAttribute;
using Zorva::Kits::JsonPropertyAttribute;

TARVIK_REGISTER_ENUM(jsonwrite::Shade, kWriteImage, "JsonWriteTests", "Shade");
TARVIK_REGISTER_ENUM(jsonwrite::Small, kWriteImage, "JsonWriteTests", "Small");
// No constructor is registered: Point is a value type, made here by braces, boxing or array
// creation.
TARVIK_REGISTER(jsonwrite::Point, kWriteImage, "JsonWriteTests", "Point")
{
    r.Field("x", &Point::x);
    r.Field("y", &Point::y);
    r.Field("shade", &Point::shade);
}
TARVIK_REGISTER(jsonwrite::Scalars, kWriteImage, "JsonWriteTests", "Scalars")
{
    r.Constructor<>();
    r.Field("flag", &Scalars::flag);
    r.Field("letter", &Scalars::letter);
    r.Field("i8", &Scalars::i8);
    r.Field("i16", &Scalars::i16);
    r.Field("i32", &Scalars::i32);
    r.Field("i64", &Scalars::i64);
    r.Field("u8", &Scalars::u8);
    r.Field("u16", &Scalars::u16);
    r.Field("u32", &Scalars::u32);
    r.Field("u64", &Scalars::u64);
    r.Field("single", &Scalars::single);
    r.Field("number", &Scalars::number);
    r.Field("text", &Scalars::text);
    r.Field("shade", &Scalars::shade);
    r.Field("small", &Scalars::small);
    r.Field("when", &Scalars::when);
    r.Field("span", &Scalars::span);
    r.Field("id", &Scalars::id);
    r.Field("point", &Scalars::point);
}
TARVIK_REGISTER(jsonwrite::Node, kWriteImage, "JsonWriteTests", "Node")
{
    r.Constructor<>();
    r.Field("name", &Node::name);
    r.Field("next", &Node::next);
    r.Field("payload", &Node::payload);
}
// Adds just its own field. name, next and payload are registered with Node, the base given in
// TARVIK_CLASS.
TARVIK_REGISTER(jsonwrite::Leaf, kWriteImage, "JsonWriteTests", "Leaf")
{
    r.Constructor<>();
    r.Field("weight", &Leaf::weight);
}
TARVIK_REGISTER(jsonwrite::Bag, kWriteImage, "JsonWriteTests", "Bag")
{
    r.Constructor<>();
    r.Field("ints", &Bag::ints);
    r.Field("texts", &Bag::texts);
    r.Field("nodes", &Bag::nodes);
    r.Field("anything", &Bag::anything);
    r.Field("doubles", &Bag::doubles);
    r.Field("rows", &Bag::rows);
    r.Field("points", &Bag::points);
    r.Field("byName", &Bag::byName);
    r.Field("byNumber", &Bag::byNumber);
    r.Field("byLong", &Bag::byLong);
    r.Field("byShade", &Bag::byShade);
    r.Field("properties", &Bag::properties);
}
TARVIK_REGISTER(jsonwrite::Shades, kWriteImage, "JsonWriteTests", "Shades")
{
    r.Constructor<>();
    r.Field("list", &Shades::list);
    r.Field("array", &Shades::array);
    r.Field("byNumber", &Shades::byNumber);
    r.Field("byName", &Shades::byName);
    r.Field("numbers", &Shades::numbers);
}
TARVIK_REGISTER(jsonwrite::Keyed, kWriteImage, "JsonWriteTests", "Keyed")
{
    r.Constructor<>();
    // Opt-in turns the rule round: a member is written if it carries a property attribute, where
    // the other classes here write their public fields without one.
    r.Attribute<JsonObjectAttribute>(&JsonObjectAttribute::OptIn);
    // The key holds a backslash, two quotes and a tab, so a key given by an attribute has to be
    // escaped just like a dictionary key or a text.
    r.Field("count", &Keyed::count).Attribute<JsonPropertyAttribute>(&JsonKey<"n \\ \"count\"\t">);
    r.Field("hidden", &Keyed::hidden);
    // The first letter is outside ASCII, so this key takes more bytes in UTF-8 than it has
    // letters.
    r.Field("label", &Keyed::label).Attribute<JsonPropertyAttribute>(&JsonKey<"étiquette">);
    // The attribute opts the property in but gives no key, unlike its neighbours, so the key has
    // to come from the member itself.
    r.Method("get_Twice", &Keyed::get_Twice).Attribute<JsonPropertyAttribute>();
    r.Method("get_Spot", &Keyed::get_Spot).Attribute<JsonPropertyAttribute>(&JsonKey<"spot">);
    r.Method("get_Head", &Keyed::get_Head).Attribute<JsonPropertyAttribute>(&JsonKey<"head">);
}
TARVIK_REGISTER(jsonwrite::Deep, kWriteImage, "JsonWriteTests", "Deep")
{
    r.Constructor<>();
    r.Field("inner", &Deep::inner);
    r.Field("list", &Deep::list);
}
// The converters are registered without constructors or members. SettingsOf makes them directly
// with Tarvik::New.
TARVIK_REGISTER(jsonwrite::ShadeNames, kWriteImage, "JsonWriteTests", "ShadeNames") {}
TARVIK_REGISTER(jsonwrite::LeafConverter, kWriteImage, "JsonWriteTests", "LeafConverter") {}
TARVIK_REGISTER(jsonwrite::BadConverter, kWriteImage, "JsonWriteTests", "BadConverter") {}

namespace
{
using namespace Zorva::Kits;
using Tarvik::Object;
using Tarvik::String;

// The path lies in the source tree, so recording replaces the very file that later runs compare
// with. ZORVA_SOURCE_DIR has to come from the build.
const std::string kExpectedFile = std::string(ZORVA_SOURCE_DIR) + "/Platform/Kits/Json/Tests/JsonWrites.txt";

// Passes the length along with the pointer, so a text with U+0000 inside, such as ControlText,
// does not end there. The units are taken as they are, with no check here that surrogates come in
// pairs.
String* Utf16(std::u16string_view units)
{
    return String::NewUtf16(units.data(), static_cast<int32_t>(units.size()));
}

// Every control character, the characters JSON escapes, DEL, and the slash.
String* ControlText()
{
    std::u16string units;
    // Starts at zero on purpose: U+0000 is the first of the 32 units.
    for (char16_t c = 0; c < 0x20; ++c)
        units += c;
    // The space after \x7f ends the escape. Without it the e of "end" would be read as one more
    // hex digit.
    units += u"\"\\/\x7f end";
    return Utf16(units);
}

// Over the room a converted text keeps on the stack, with non-ASCII letters spread through it.
String* LongText()
{
    std::u16string units;
    // The test for 97 comes first, so index 0, which fits both, gives the two-byte letter. That
    // makes 16 letters of two bytes, 11 of three and 1473 of one, so 1500 units become 1538 bytes
    // of UTF-8.
    for (int i = 0; i < 1500; ++i)
        units += i % 97 == 0 ? u'\u00e9' : i % 131 == 0 ? u'\u4e2d' : static_cast<char16_t>(u'a' + i % 26);
    return Utf16(units);
}

// The parameters are the values that differ between cases. The rest is fixed, mostly at the ends
// of each type's range, so every case that calls this also writes the limits of the narrow
// integers.
Scalars* ScalarsOf(double number, float single, int64_t i64, uint64_t u64, String* text)
{
    auto* s = Tarvik::New<Scalars>();
    s->flag = true;
    s->letter = u'\u00fc';
    s->i8 = -128;
    s->i16 = -32768;
    s->i32 = std::numeric_limits<int32_t>::min();
    s->i64 = i64;
    s->u8 = 255;
    s->u16 = 65535;
    s->u32 = 4294967295u;
    s->u64 = u64;
    s->single = single;
    s->number = number;
    s->text = text;
    s->shade = Shade::Bright;
    s->small = Small::Top;
    // The large number is a whole count of seconds in ticks of 100 ns. The added 1234567 ticks are
    // 0.1234567 s, a fraction that uses all seven digits.
    s->when = Tarvik::DateTime::FromTicks(638400000000000000 + 1234567, Tarvik::DateTime::kUtc);
    // Three days, five hours and seven ticks, negated as a whole: -2772000000007 ticks. The seven
    // ticks need the last decimal place.
    s->span = Tarvik::TimeSpan{-(3 * 864000000000 + 5 * 36000000000 + 7)};
    // The first group starts with a zero digit that must not be dropped, and -1 has the 16-bit
    // pattern ffff, which must come out as four digits and without a sign.
    s->id = Tarvik::Guid{0x0a1b2c3d, 0x4e5f, -1, 0x01, 0x23, 0x45, 0x67, 0x89, 0xab, 0xcd, 0xef};
    s->point = Point{-7, 0.1, Shade::Dark};
    return s;
}

// Builds new objects on each call. Within one bag, though, plain and leaf are each used twice, in
// nodes and again in byLong. They lie side by side and not inside themselves, so they form no
// loop.
Bag* FullBag()
{
    auto* bag = Tarvik::New<Bag>();
    bag->ints = Tarvik::New<Tarvik::List<int32_t>>();
    for (int32_t v : {0, -1, 2147483647, 42})
        bag->ints->Add(v);
    bag->texts = Tarvik::New<Tarvik::List<String*>>();
    bag->texts->Add(String::New(""));
    bag->texts->Add(nullptr);
    // Mixes letters of two and three bytes in UTF-8, an emoji that takes a surrogate pair in
    // UTF-16, and quotes that need escaping.
    bag->texts->Add(Utf16(u"\u00e9\u4e2d\U0001F600 \"q\""));
    bag->nodes = Tarvik::New<Tarvik::List<Node*>>();
    auto* plain = Tarvik::New<Node>();
    plain->name = String::New("plain");
    auto* leaf = Tarvik::New<Leaf>();
    leaf->name = String::New("leaf");
    leaf->weight = 12;
    // payload is declared as Object, so the text alone does not tell that this 5 was a 64-bit
    // integer.
    leaf->payload = Tarvik::Box(int64_t{5});
    bag->nodes->Add(plain);
    bag->nodes->Add(leaf);
    bag->nodes->Add(nullptr);
    bag->anything = Tarvik::New<Tarvik::List<Object*>>();
    bag->anything->Add(Tarvik::Box(int32_t{3}));
    bag->anything->Add(Tarvik::Box(2.5));
    bag->anything->Add(Tarvik::Box(true));
    bag->anything->Add(String::New("t"));
    // The y of this point is negative zero, which compares equal to zero, so a lost sign shows in
    // the text and not in a comparison of values.
    bag->anything->Add(Tarvik::Box(Point{1, -0.0, Shade::Plain}));
    bag->anything->Add(Tarvik::Box(Shade::Dark));
    bag->anything->Add(Tarvik::New<Leaf>());
    bag->doubles = Tarvik::Array<double>::New(6);
    // A whole value, one large enough for an exponent, the smallest and the largest finite
    // positive double, a fraction that is exact in binary, and a small negative. The array above
    // is made for exactly these six.
    const double doubles[] = {1.0, 1e21, 5e-324, 1.7976931348623157e308, 123456789.125, -2.5e-7};
    for (int i = 0; i < 6; ++i)
        (*bag->doubles)[i] = doubles[i];
    // The three rows are one with entries, one that is empty and one that is null, which have to
    // stay distinct in the text.
    bag->rows = Tarvik::Array<Tarvik::Array<int32_t>*>::New(3);
    (*bag->rows)[0] = Tarvik::Array<int32_t>::New(2);
    (*(*bag->rows)[0])[1] = 9;
    (*bag->rows)[1] = Tarvik::Array<int32_t>::New(0);
    (*bag->rows)[2] = nullptr;
    bag->points = Tarvik::Array<Point>::New(2);
    (*bag->points)[1] = Point{4, 1e-300, Shade::Bright};
    bag->byName = Tarvik::New<Tarvik::Dictionary<String*, int32_t>>();
    // The keys go in unsorted, "z" before "a\nb", as do -5, 10 and 3 below, so a change between
    // insertion order and sorted order would show.
    bag->byName->Set(String::New("z"), 1);
    bag->byName->Set(String::New("a\nb"), 2);
    bag->byName->Set(String::New(""), 3);
    bag->byName->Set(Utf16(u"\u00e9"), 4);
    bag->byNumber = Tarvik::New<Tarvik::Dictionary<int32_t, String*>>();
    bag->byNumber->Set(-5, String::New("minus"));
    bag->byNumber->Set(10, nullptr);
    bag->byNumber->Set(3, String::New("three"));
    bag->byLong = Tarvik::New<Tarvik::Dictionary<int64_t, Node*>>();
    // The lowest 64-bit value as a key. Its magnitude does not fit in int64_t, so code that
    // formats a key by negating it first would overflow.
    bag->byLong->Set(std::numeric_limits<int64_t>::min(), plain);
    bag->byLong->Set(1, leaf);
    bag->byShade = Tarvik::New<Tarvik::Dictionary<Shade, Tarvik::List<int32_t>*>>();
    bag->byShade->Set(Shade::Dark, Tarvik::New<Tarvik::List<int32_t>>());
    bag->byShade->Set(Shade::Bright, nullptr);
    bag->properties = Tarvik::New<Tarvik::Dictionary<String*, Object*>>();
    bag->properties->Set(String::New("n"), Tarvik::Box(int64_t{-9}));
    // The largest uint64_t. Read as signed, it would be -1.
    bag->properties->Set(String::New("u"), Tarvik::Box(uint64_t{18446744073709551615ull}));
    // Boxed as a float. Widened to double first, the shortest text would be 0.10000000149011612
    // instead of 0.1.
    bag->properties->Set(String::New("f"), Tarvik::Box(0.1f));
    bag->properties->Set(String::New("null"), nullptr);
    // These ticks are midnight at the start of 1 January 2000, with no fraction of a second and no
    // time zone given.
    bag->properties->Set(String::New("when"),
                         Tarvik::Box(Tarvik::DateTime::FromTicks(630822816000000000, Tarvik::DateTime::kUnspecified)));
    bag->properties->Set(String::New("span"), Tarvik::Box(Tarvik::TimeSpan{10000000}));
    bag->properties->Set(String::New("id"), Tarvik::Box(Tarvik::Guid{}));
    bag->properties->Set(String::New("char"), Tarvik::Box(u'\n'));
    return bag;
}

struct Case
{
    // Goes into the heading of each recorded text, so renaming a case changes the expected file
    // too.
    const char* name;
    // A function and not an object, so each setting gets a freshly built graph and nothing carries
    // over from one writing to the next.
    std::function<Object*()> make;
    // Written texts read back into objects that write the same text again.
    bool readsBack;
    // The type the value is written as. Null means that none was given, and the read-back test
    // then uses the value's own class.
    Tarvik::Class* declared = nullptr;
};

std::vector<Case> Cases()
{
    // The lambdas capture these two by value, because they run after this function has returned
    // and its locals are gone.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    return {
        {"scalars at their defaults", [] { return Tarvik::New<Scalars>(); }, true},
        {"scalars at their limits", [] { return ScalarsOf(-0.0, -0.0f, INT64_MIN, UINT64_MAX, String::New("plain")); },
         true},
        {"not a number", [=] { return ScalarsOf(nan, std::nanf(""), 0, 0, String::New("")); }, true},
        {"infinities", [=] { return ScalarsOf(inf, -std::numeric_limits<float>::infinity(), 1, 1, nullptr); }, true},
        {"huge and tiny", [] { return ScalarsOf(1.7976931348623157e308, 1.17549435e-38f, -1, 2, nullptr); }, true},
        {"subnormal and whole", [] { return ScalarsOf(4.9406564584124654e-324, 16777216.0f, 7, 8, nullptr); }, true},
        {"fractions", [] { return ScalarsOf(0.1 + 0.2, 0.1f, 9, 10, nullptr); }, true},
        {"large whole doubles", [] { return ScalarsOf(1e21, 3e38f, 0, 0, nullptr); }, true},
        {"control characters", [] { return ScalarsOf(1, 1, 0, 0, ControlText()); }, true},
        {"non-ASCII and surrogate pairs",
         []
         { return ScalarsOf(2, 2, 0, 0, Utf16(u"\u00e9\u00df\u4e2d\u6587 \U0001F600\U0001F47E \u2028\u2029\ufeff")); },
         true},
        {"lone surrogates",
         []
         {
             // The literal is cut into pieces because b and c are hex digits and would be taken
             // into the escape before them. Unpaired halves have no valid UTF-8 form, so the case
             // is not marked as reading back.
             return ScalarsOf(3, 3, 0, 0,
                              Utf16(u"a\xd800"
                                    u"b\xdc00\xdc00"
                                    u"c\xd83d"));
         },
         false},
        {"a long text", [] { return ScalarsOf(4, 4, 0, 0, LongText()); }, true},
        {"local and unspecified times",
         []
         {
             Scalars* s = ScalarsOf(5, 5, 0, 0, nullptr);
             s->when = Tarvik::DateTime::FromTicks(638400000000000000, Tarvik::DateTime::kUnspecified);
             // 400 days and one tick: a day count of three digits together with the smallest
             // possible fraction.
             s->span = Tarvik::TimeSpan{864000000000 * 400 + 1};
             return s;
         },
         true},
        {"collections", [] { return FullBag(); }, true},
        {"empty collections",
         []
         {
             // Each collection exists but holds nothing. The next case leaves the same members
             // null, and the two must give different texts.
             auto* bag = Tarvik::New<Bag>();
             bag->ints = Tarvik::New<Tarvik::List<int32_t>>();
             bag->texts = Tarvik::New<Tarvik::List<String*>>();
             bag->nodes = Tarvik::New<Tarvik::List<Node*>>();
             bag->anything = Tarvik::New<Tarvik::List<Object*>>();
             bag->doubles = Tarvik::Array<double>::New(0);
             bag->rows = Tarvik::Array<Tarvik::Array<int32_t>*>::New(0);
             bag->points = Tarvik::Array<Point>::New(0);
             bag->byName = Tarvik::New<Tarvik::Dictionary<String*, int32_t>>();
             bag->byNumber = Tarvik::New<Tarvik::Dictionary<int32_t, String*>>();
             bag->byLong = Tarvik::New<Tarvik::Dictionary<int64_t, Node*>>();
             bag->byShade = Tarvik::New<Tarvik::Dictionary<Shade, Tarvik::List<int32_t>*>>();
             bag->properties = Tarvik::New<Tarvik::Dictionary<String*, Object*>>();
             return bag;
         },
         true},
        {"null collections", [] { return Tarvik::New<Bag>(); }, true},
        {"a chain of nodes with a subclass",
         []
         {
             // The Leaf sits behind a member declared as Node, and a plain Node behind one
             // declared as Object, so both kinds of mismatch occur in one graph. The full bag lies
             // two levels down, which also tests the indentation of nested collections.
             auto* head = Tarvik::New<Node>();
             head->name = String::New("head");
             auto* leaf = Tarvik::New<Leaf>();
             leaf->name = String::New("tail");
             leaf->payload = FullBag();
             head->next = leaf;
             head->payload = Tarvik::New<Node>();
             return static_cast<Object*>(head);
         },
         true},
        {"a subclass written as its base", [] { return Tarvik::New<Leaf>(); }, true, Node::StaticClass()},
        {"a subclass written as an object", [] { return Tarvik::New<Leaf>(); }, false, Object::StaticClass()},
        {"keys of their own and properties",
         []
         {
             auto* keyed = Tarvik::New<Keyed>();
             // With 21, the computed members become 42 for Twice and x = 21 for Spot.
             keyed->count = 21;
             keyed->label = Utf16(u"\u00e9t\u00e9");
             keyed->head = Tarvik::New<Leaf>();
             return keyed;
         },
         false},
        {"a boxed value as the root",
         [] {
             return Tarvik::Box(Point{3, 2.25, Shade::Dark});
         },
         true},
        {"a boxed enum as the root", [] { return Tarvik::Box(Shade::Bright); }, false},
        {"a boxed double as an object", [] { return Tarvik::Box(-0.0); }, false, Object::StaticClass()},
        {"a text as the root", [] { return String::New("root \"text\"\n"); }, false},
        {"null as the root", [] { return static_cast<Object*>(nullptr); }, false},
        {"a list as the root",
         []
         {
             auto* list = Tarvik::New<Tarvik::List<Node*>>();
             list->Add(Tarvik::New<Leaf>());
             list->Add(Tarvik::New<Node>());
             return static_cast<Object*>(list);
         },
         true},
        {"texts of every kind as dictionary keys",
         []
         {
             auto* bag = Tarvik::New<Bag>();
             bag->byName = Tarvik::New<Tarvik::Dictionary<String*, int32_t>>();
             bag->byName->Set(ControlText(), 1);
             bag->byName->Set(Utf16(u"\u00e9\u00df\u4e2d\u6587 \U0001F600\U0001F47E \u2028\u2029\ufeff"), 2);
             bag->byName->Set(Utf16(u"a\xd800"
                                    u"b\xdc00\xdc00"
                                    u"c\xd83d"),
                              3);
             // The long text again, now as a key, since names may take a different path through
             // the writer than values.
             bag->byName->Set(LongText(), 4);
             bag->properties = Tarvik::New<Tarvik::Dictionary<String*, Object*>>();
             bag->properties->Set(Utf16(u"\u4e2d\"k\"\t"), Tarvik::Box(int32_t{5}));
             return static_cast<Object*>(bag);
         },
         false},
        {"integers on either side of a digit more",
         []
         {
             auto* bag = Tarvik::New<Bag>();
             bag->ints = Tarvik::New<Tarvik::List<int32_t>>();
             bag->byNumber = Tarvik::New<Tarvik::Dictionary<int32_t, String*>>();
             bag->properties = Tarvik::New<Tarvik::Dictionary<String*, Object*>>();
             // The neighbours on both sides of each added digit, such as 9 and 10 or 99 and 100,
             // in both signs. A formatter that counts digits wrongly fails at one of these. Each
             // serves as a list value and as a dictionary key.
             const int32_t values[] = {0, 1, 9, 10, 11, 99, 100, 101, 999, 1000, -1, -9, -10, -99, -100, -101};
             for (const int32_t value : values)
             {
                 bag->ints->Add(value);
                 bag->byNumber->Set(value, nullptr);
             }
             bag->properties->Set(String::New("u9"), Tarvik::Box(uint64_t{9}));
             bag->properties->Set(String::New("u10"), Tarvik::Box(uint64_t{10}));
             bag->properties->Set(String::New("u99"), Tarvik::Box(uint64_t{99}));
             bag->properties->Set(String::New("u100"), Tarvik::Box(uint64_t{100}));
             bag->properties->Set(String::New("s-100"), Tarvik::Box(int64_t{-100}));
             // The narrower integer types in boxes, where the writer has to go by the boxed type
             // and not by a declared one.
             bag->properties->Set(String::New("b255"), Tarvik::Box(uint8_t{255}));
             bag->properties->Set(String::New("h-128"), Tarvik::Box(int16_t{-128}));
             return static_cast<Object*>(bag);
         },
         true},
        {"values of one kind in lists, arrays and dictionaries",
         []
         {
             auto* shades = Tarvik::New<Shades>();
             shades->list = Tarvik::New<Tarvik::List<Shade>>();
             shades->array = Tarvik::Array<Shade>::New(3);
             shades->byNumber = Tarvik::New<Tarvik::Dictionary<int32_t, Shade>>();
             shades->byName = Tarvik::New<Tarvik::Dictionary<String*, Shade>>();
             shades->numbers = Tarvik::New<Tarvik::List<int32_t>>();
             const Shade each[] = {Shade::Bright, Shade::Dark, Shade::Plain};
             for (int32_t i = 0; i < 3; ++i)
             {
                 shades->list->Add(each[i]);
                 (*shades->array)[i] = each[i];
                 // Keys run -1, 0, 1 and the names below "a", "b", "c", while the numbers are -3,
                 // 4, 11. Shade order is the same in every collection, so their texts can be
                 // compared by eye.
                 shades->byNumber->Set(i - 1, each[i]);
                 shades->byName->Set(String::New(std::string(1, static_cast<char>('a' + i))), each[i]);
                 shades->numbers->Add(7 * i - 3);
             }
             return static_cast<Object*>(shades);
         },
         false},
        {"a loop under a text key",
         []
         {
             auto* bag = Tarvik::New<Bag>();
             bag->properties = Tarvik::New<Tarvik::Dictionary<String*, Object*>>();
             bag->properties->Set(String::New("plain"), Tarvik::Box(int32_t{1}));
             // The bag holds itself through its own dictionary, under a key with quotes and
             // non-ASCII letters.
             bag->properties->Set(Utf16(u"\u00e9t\u00e9 \"q\""), bag);
             return static_cast<Object*>(bag);
         },
         false},
        {"a self-referencing loop",
         []
         {
             auto* node = Tarvik::New<Node>();
             node->next = Tarvik::New<Node>();
             // Closes the loop two steps down: node, next, payload, and back to node.
             node->next->payload = node;
             return static_cast<Object*>(node);
         },
         false},
        {"the same object twice, not a loop",
         []
         {
             auto* shared = Tarvik::New<Leaf>();
             auto* node = Tarvik::New<Node>();
             // Both members point to one object, but neither use lies inside the other. A loop
             // check has to look at the objects still being written, not at all those seen so far.
             node->next = shared;
             node->payload = shared;
             return static_cast<Object*>(node);
         },
         false},
        {"deeper than the limit",
         []
         {
             auto* deep = Tarvik::New<Deep>();
             // Wraps the first object 70 times, which makes 71 nested objects.
             for (int i = 0; i < 70; ++i)
             {
                 auto* outer = Tarvik::New<Deep>();
                 outer->inner = deep;
                 deep = outer;
             }
             return static_cast<Object*>(deep);
         },
         false},
        {"a converter that leaves its object open",
         []
         {
             auto* outer = Tarvik::New<Deep>();
             outer->list = Tarvik::New<Tarvik::List<Deep*>>();
             outer->list->Add(Tarvik::New<Deep>());
             // The root is the list, not outer, so the converter meets the inner Deep as an
             // element. That one has a null list, which is what makes BadConverter leave its
             // object open.
             return static_cast<Object*>(outer->list);
         },
         false},
        {"a converter that writes a name for a value",
         []
         {
             auto* outer = Tarvik::New<Node>();
             auto* deep = Tarvik::New<Deep>();
             // An empty list is enough, since BadConverter looks just for null. The outer Node has
             // by then written the name payload and is waiting for its value.
             deep->list = Tarvik::New<Tarvik::List<Deep*>>();
             outer->payload = deep;
             return static_cast<Object*>(outer);
         },
         false},
    };
}

struct Setting
{
    const char* name;
    Formatting formatting;
    TypeNameHandling types;
    bool converters;
};

// The order here and the order of the cases fix the order of the texts in the expected file, so a
// new entry in the middle moves everything after it.
const Setting kSettings[] = {
    {"plain", Formatting::None, TypeNameHandling::None, false},
    {"indented", Formatting::Indented, TypeNameHandling::None, false},
    {"plain, type names", Formatting::None, TypeNameHandling::Auto, false},
    {"indented, type names", Formatting::Indented, TypeNameHandling::Auto, false},
    {"plain, converters", Formatting::None, TypeNameHandling::None, true},
    {"indented, type names, converters", Formatting::Indented, TypeNameHandling::Auto, true},
};

// Makes new settings on each call. Converters are added if both the setting and the caller ask for
// them, which lets the read-back test leave out converters that can only write.
JsonSerializerSettings* SettingsOf(const Setting& s, bool withConverters)
{
    auto* settings = Tarvik::New<JsonSerializerSettings>();
    settings->set_Formatting(s.formatting);
    settings->set_TypeNameHandling(s.types);
    if (withConverters && s.converters)
    {
        // The three converters accept different classes, Shade, Leaf and Deep, so their order does
        // not decide which one is used.
        settings->get_Converters()->Add(Tarvik::New<ShadeNames>());
        settings->get_Converters()->Add(Tarvik::New<LeafConverter>());
        settings->get_Converters()->Add(Tarvik::New<BadConverter>());
    }
    // Known so that a read of an object under a System.Object member can make it.
    settings->get_KnownTypes()->Add(Tarvik::ClassOf<Point>()->GetSystemType());
    settings->get_KnownTypes()->Add(Leaf::StaticClass()->GetSystemType());
    settings->get_KnownTypes()->Add(Node::StaticClass()->GetSystemType());
    settings->get_KnownTypes()->Add(Bag::StaticClass()->GetSystemType());
    return settings;
}

// Turns a thrown Tarvik exception into a line such as "raised Name: message", so the failing cases
// are compared like the others. What was written before the error is not part of the result. Other
// exceptions pass through.
std::string Written(Object* value, Tarvik::Class* declared, JsonSerializerSettings* settings)
{
    try
    {
        return JsonConvert::SerializeUtf8(value, declared, settings);
    }
    catch (const Tarvik::ThrownException& e)
    {
        return "raised " + std::string(e.Get()->GetClass()->Name()) + ": " + e.Get()->GetMessage()->ToUtf8();
    }
}

// Joins all texts under headings of the form "### case | setting". The heading tells which case a
// difference belongs to.
std::string AllTexts()
{
    std::string all;
    for (const Case& c : Cases())
        for (const Setting& s : kSettings)
        {
            all += "### ";
            all += c.name;
            all += " | ";
            all += s.name;
            all += '\n';
            all += Written(c.make(), c.declared, SettingsOf(s, true));
            all += '\n';
        }
    return all;
}

TEST(JsonWriteTexts, EveryCaseWritesTheTextItAlwaysWrote)
{
    const std::string all = AllTexts();
    // The variable just has to exist: an empty value, or 0, starts a recording as well.
    if (std::getenv("ZORVA_RECORD_JSON_WRITES") != nullptr)
    {
        // Binary mode keeps line ends as they are, which a byte-for-byte comparison needs. The
        // temporary stream is closed at the end of this statement.
        std::ofstream(kExpectedFile, std::ios::binary) << all;
        // Leaves the test here, so a recording run counts as skipped and not as a comparison that
        // passed.
        GTEST_SKIP() << "recorded " << kExpectedFile;
    }
    std::ifstream file(kExpectedFile, std::ios::binary);
    // Stops at a file that cannot be opened, rather than going on to compare with an empty text.
    ASSERT_TRUE(file.good()) << kExpectedFile;
    std::stringstream expected;
    expected << file.rdbuf();
    // Compares inside EXPECT_TRUE, so a failure reports the first difference instead of printing
    // both long texts in full.
    EXPECT_TRUE(all == expected.str()) << "first difference: " << FirstDifference(all, expected.str());
}

TEST(JsonWriteTexts, WrittenTextsReadBackIntoObjectsThatWriteThemAgain)
{
    // Goes on with the cases marked readsBack under the two settings that have type names and no
    // converters, plain and indented. The others are skipped without a message.
    for (const Case& c : Cases())
        for (const Setting& s : kSettings)
        {
            // Objects under System.Object members read back only by their type names.
            if (!c.readsBack || s.converters || s.types != TypeNameHandling::Auto)
                continue;
            SCOPED_TRACE(std::string(c.name) + " | " + s.name);
            Object* value = c.make();
            JsonSerializerSettings* settings = SettingsOf(s, false);
            const std::string text = JsonConvert::SerializeUtf8(value, c.declared, settings);
            // The text is read as the type it was written as. Without a declared type the value's
            // own class is asked for, so a case with a null root must not be marked readsBack.
            Tarvik::Class* klass = c.declared != nullptr ? c.declared : value->GetClass();
            Object* back = nullptr;
            try
            {
                back = JsonConvert::DeserializeUtf8(text, klass, settings);
            }
            catch (const Tarvik::ThrownException& e)
            {
                // Records the failure with the text that could not be read and goes on, so one bad
                // case does not hide the rest.
                ADD_FAILURE() << e.Get()->GetMessage()->ToUtf8() << "\n" << text;
                continue;
            }
            // Compares texts and not objects: NaN is not equal to itself, and negative zero equals
            // zero, so comparing fields would fail on the first and miss the second.
            EXPECT_EQ(JsonConvert::SerializeUtf8(back, c.declared, settings), text);
        }
}
} // namespace
