#pragma once
// The JSON serializer for script objects, on RapidJSON: script objects are written and read through their
// Tarvik metadata (JsonAttributes.h says which members take part and under which keys).
//
// Reading: a missing key keeps what the constructor made; unknown keys are ignored; read-only members are
// written but not read, except that a read-only list is appended to and a read-only record (or dictionary)
// is filled in place. Integers, floats, booleans, texts, enums (as integers), date-times and time spans (as
// round-tripping texts), GUIDs, arrays (an array of arrays is a two-dimensional array, written as rows),
// lists and dictionaries with text or integer keys (integer keys as decimal member names; entries keep
// their insertion order) are known; other value types are records of their members.
//
// Type names (settings TypeNameHandling Auto): a "$type" member, first in the object, is written only where
// the run-time class differs from the declared one. A type name read from a document chooses only a
// registered, creatable class that derives from the declared class (for a member declared as System.Object,
// only a class listed in the settings' known types); anything else is an error and nothing is created.
//
// Converters (settings Converters, in order) take over reading or writing of the types they accept; they
// read through the JSON object model (JsonNode) and fill objects through the serializer they are handed, or,
// written in C++, read the value where it stands (ReadInPlace).
//
// Text is UTF-8 without a byte-order mark. Malformed text raises JsonReaderException naming the byte offset;
// a document that does not fit the classes raises JsonSerializationException naming the path.

#include "Platform/Kits/Json/JsonAttributes.h"

#include "Tarvik/Exception.h"
#include "Tarvik/List.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace Zorva::Kits
{
class JsonScope;
class JsonSerializer;

enum class TypeNameHandling : int32_t
{
    None = 0,
    Auto = 4,
};

enum class Formatting : int32_t
{
    None = 0,
    Indented = 1,
};

// The kind of the value a reader or node stands on.
enum class JsonToken : int32_t
{
    None = 0,
    StartObject = 1,
    StartArray = 2,
    Integer = 7,
    Float = 8,
    String = 9,
    Boolean = 10,
    Null = 11,
};

class JsonException : public Tarvik::Exception
{
    TARVIK_CLASS(JsonException, Tarvik::Exception)

public:
    JsonException() = default;
    explicit JsonException(Tarvik::String* message) : Tarvik::Exception(message) {}
};

// Malformed text, or a document nested deeper than the settings allow.
class JsonReaderException final : public JsonException
{
    TARVIK_CLASS(JsonReaderException, JsonException)

public:
    JsonReaderException() = default;
    JsonReaderException(Tarvik::String* message, int64_t offset) : JsonException(message), m_offset(offset) {}
    // Byte offset into the text; -1 when the fault is not at one place of the text.
    int64_t m_offset = -1;
};

// A well-formed document that does not fit the classes (wrong kinds, out-of-range numbers, refused type
// names, classes that cannot be created), or a converter that refuses a type.
class JsonSerializationException final : public JsonException
{
    TARVIK_CLASS(JsonSerializationException, JsonException)

public:
    JsonSerializationException() = default;
    explicit JsonSerializationException(Tarvik::String* message) : JsonException(message) {}
};

// Writer calls out of order (a value where a member name is due, an unbalanced end).
class JsonWriterException final : public JsonException
{
    TARVIK_CLASS(JsonWriterException, JsonException)

public:
    JsonWriterException() = default;
    explicit JsonWriterException(Tarvik::String* message) : JsonException(message) {}
};

// A position in the document being read; valid while the read that made it runs (ObjectDisposedException
// after it).
class JsonReader final : public Tarvik::Object
{
    TARVIK_CLASS(JsonReader, Tarvik::Object)

public:
    JsonReader() = default;
    JsonToken get_TokenType();
    // The current value is an integer number (no fraction, no exponent).
    bool IsInteger();
    // Integers as 64-bit integers, other numbers as doubles, booleans, texts; null for null, objects and arrays.
    Tarvik::Object* get_Value();
    // Where the reader stands, as "map[2][0].item".
    Tarvik::String* get_Path();

    JsonScope* m_scope = nullptr;
    const void* m_value = nullptr;
};

// A value of the document being read, for converters written in C++ that read without making reader or node
// objects. Valid while the read that made it runs (ObjectDisposedException after it), as a reader is.
class JsonValueRef
{
public:
    JsonValueRef() = default;
    JsonValueRef(JsonScope* scope, const void* value) : m_scope(scope), m_value(value) {}
    // False for the missing member that Member gives.
    explicit operator bool() const { return m_value != nullptr; }
    JsonToken Token() const;
    // An object's member, the first under exactly that key; an empty value when this is no object or has no
    // such member.
    JsonValueRef Member(std::string_view key) const;
    // As JsonNode::ToInt32.
    int32_t ToInt32() const;

    JsonScope* m_scope = nullptr;
    const void* m_value = nullptr;
};

// The JSON object model: a value of the document being read, loaded by converters to look at members
// before choosing what to create. Valid while the read that made it runs.
class JsonNode final : public Tarvik::Object
{
    TARVIK_CLASS(JsonNode, Tarvik::Object)

public:
    JsonNode() = default;
    // The value the reader stands on.
    static JsonNode* Load(JsonReader* reader);

    JsonToken get_Type();
    // An object's member; null when the node is no object or has no such member.
    JsonNode* get_Item(Tarvik::String* key);
    JsonNode* Get(std::string_view key);
    // Members of an object, elements of an array; 0 otherwise.
    int32_t get_Count();
    // An array's element; ArgumentOutOfRangeException past the end or for a node that is no array.
    JsonNode* At(int32_t index);
    // An object's member by position, in document order: its name and its value; ArgumentOutOfRangeException
    // past the end or for a node that is no object.
    Tarvik::String* NameAt(int32_t index);
    JsonNode* MemberAt(int32_t index);
    // Conversions: JsonSerializationException for another kind or a number out of range.
    int32_t ToInt32();
    int64_t ToInt64();
    double ToDouble();
    bool ToBoolean();
    // Texts as they are; null for JSON null.
    Tarvik::String* ToText();
    // A reader standing on this node, for the serializer to read from.
    JsonReader* CreateReader();

    JsonScope* m_scope = nullptr;
    const void* m_value = nullptr;
};

// Writes the document being written; valid while the write that made it runs.
class JsonWriter final : public Tarvik::Object
{
    TARVIK_CLASS(JsonWriter, Tarvik::Object)

public:
    JsonWriter() = default;
    void WriteStartObject();
    void WriteEndObject();
    void WriteStartArray();
    void WriteEndArray();
    void WritePropertyName(Tarvik::String* name);
    void WritePropertyName(std::string_view name);
    void WriteNull();
    void WriteValue(bool value);
    void WriteValue(int32_t value);
    void WriteValue(int64_t value);
    void WriteValue(double value);
    void WriteValue(Tarvik::String* value);
    void WriteValue(std::string_view value);

    JsonScope* m_scope = nullptr;
};

// Takes over reading and writing of the types it accepts. CanConvert is asked with the declared type for
// reading and with the run-time type for writing; converters whose CanWrite is false are passed over when
// writing (and are expected to raise when asked to write anyway).
class JsonConverter : public Tarvik::Object
{
    TARVIK_CLASS(JsonConverter, Tarvik::Object)

public:
    virtual bool CanConvert(Tarvik::SystemType* objectType) = 0;
    // existingValue: what the member holds now (boxed for value types), null for new values. The result is
    // stored in the member (boxed for value types).
    virtual Tarvik::Object* ReadJson(JsonReader* reader, Tarvik::SystemType* objectType, Tarvik::Object* existingValue,
                                     JsonSerializer* serializer) = 0;
    virtual void WriteJson(JsonWriter* writer, Tarvik::Object* value, JsonSerializer* serializer) = 0;
    virtual bool get_CanRead() { return true; }
    virtual bool get_CanWrite() { return true; }
    // For converters written in C++: reads the value straight into its storage (the value's bytes for value
    // types, an Object* slot for references), with no reader object and no box of what the storage holds;
    // object results go in through JsonSerializer::StoreConverted. False leaves the value to ReadJson.
    virtual bool ReadInPlace(JsonValueRef, Tarvik::Class*, void*, JsonSerializer*) { return false; }

protected:
    JsonConverter() = default;
};

class JsonSerializerSettings final : public Tarvik::Object
{
    TARVIK_CLASS(JsonSerializerSettings, Tarvik::Object)

public:
    JsonSerializerSettings();

    TypeNameHandling get_TypeNameHandling() const { return m_typeNameHandling; }
    void set_TypeNameHandling(TypeNameHandling value) { m_typeNameHandling = value; }
    Formatting get_Formatting() const { return m_formatting; }
    void set_Formatting(Formatting value) { m_formatting = value; }
    Tarvik::List<JsonConverter*>* get_Converters() const { return m_converters; }
    // Classes a type name may choose for members declared as System.Object.
    Tarvik::List<Tarvik::SystemType*>* get_KnownTypes() const { return m_knownTypes; }
    int32_t get_MaxDepth() const { return m_maxDepth; }
    void set_MaxDepth(int32_t value) { m_maxDepth = value; }

    TypeNameHandling m_typeNameHandling = TypeNameHandling::None;
    Formatting m_formatting = Formatting::None;
    Tarvik::List<JsonConverter*>* m_converters = nullptr;
    Tarvik::List<Tarvik::SystemType*>* m_knownTypes = nullptr;
    // Objects and arrays nested deeper than this are refused (JsonReaderException when reading,
    // JsonSerializationException when writing).
    int32_t m_maxDepth = 64;
};

// Handed to converters: reads and writes through the running read or write, with its settings.
class JsonSerializer final : public Tarvik::Object
{
    TARVIK_CLASS(JsonSerializer, Tarvik::Object)

public:
    JsonSerializer() = default;
    // The value the reader stands on as an object of that type (boxed for value types); converters apply.
    Tarvik::Object* Deserialize(JsonReader* reader, Tarvik::SystemType* objectType);
    // The same without asking the given converter for this value (a converter reading its own type the
    // ordinary way would otherwise be handed the value again); it still applies to the values nested in it.
    Tarvik::Object* DeserializeWithout(JsonReader* reader, Tarvik::SystemType* objectType, JsonConverter* skipped);
    // Fills an existing object from the JSON object the reader stands on, as its run-time class; converters
    // apply to its members, not to the object itself.
    void Populate(JsonReader* reader, Tarvik::Object* target);
    void PopulateFrom(JsonValueRef value, Tarvik::Object* target);
    // Puts a converter's result into the storage of a value of the declared class, with the checks every
    // ReadJson result passes (JsonSerializationException for null where a value type is declared, or an object
    // of another class).
    void StoreConverted(Tarvik::Object* result, Tarvik::Class* declared, void* slot);
    // Writes the value as its run-time type; converters apply.
    void Serialize(JsonWriter* writer, Tarvik::Object* value);

    JsonScope* m_scope = nullptr;
};

// The entry points.
class JsonConvert final : public Tarvik::Object
{
    TARVIK_CLASS(JsonConvert, Tarvik::Object)

public:
    // settings may be null (the defaults). declaredType null means the value's own class; with Auto type
    // names the root carries a type name when its class differs from the declared one.
    static Tarvik::String* SerializeObject(Tarvik::Object* value, JsonSerializerSettings* settings = nullptr);
    static Tarvik::String* SerializeObject(Tarvik::Object* value, Tarvik::SystemType* declaredType,
                                           JsonSerializerSettings* settings);
    static Tarvik::Object* DeserializeObject(Tarvik::String* text, Tarvik::SystemType* type,
                                             JsonSerializerSettings* settings = nullptr);
    // Fills an existing object (its run-time class) from a JSON object.
    static void PopulateObject(Tarvik::String* text, Tarvik::Object* target,
                               JsonSerializerSettings* settings = nullptr);

    // The same on UTF-8 text, for engine code and tools. A null text reads as an error.
    static std::string SerializeUtf8(Tarvik::Object* value, Tarvik::Class* declaredClass,
                                     JsonSerializerSettings* settings);
    // The same into `text`, which it replaces: a caller writing one document again and again keeps its room.
    static void SerializeUtf8(Tarvik::Object* value, Tarvik::Class* declaredClass, JsonSerializerSettings* settings,
                              std::string& text);
    static Tarvik::Object* DeserializeUtf8(std::string_view text, Tarvik::Class* klass,
                                           JsonSerializerSettings* settings);
    static void PopulateUtf8(std::string_view text, Tarvik::Object* target, JsonSerializerSettings* settings);
    // DeserializeUtf8 on a text the read may overwrite: it is parsed where it stands, without copying its texts.
    static Tarvik::Object* DeserializeUtf8InPlace(std::string& text, Tarvik::Class* klass,
                                                  JsonSerializerSettings* settings);

    template <class T> static T* DeserializeObject(Tarvik::String* text, JsonSerializerSettings* settings = nullptr)
    {
        return Tarvik::Cast<T>(DeserializeObject(text, Tarvik::ClassOf<T>()->GetSystemType(), settings));
    }
};
} // namespace Zorva::Kits

TARVIK_DECLARE_ENUM(Zorva::Kits::TypeNameHandling)
TARVIK_DECLARE_ENUM(Zorva::Kits::Formatting)
TARVIK_DECLARE_ENUM(Zorva::Kits::JsonToken)
