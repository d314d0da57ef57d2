// The serializer's script classes, in the kits' image.

#include "Platform/Kits/Json/JsonInternal.h"

namespace
{
// Every registration below passes this namespace, so the enums and classes appear to scripts side
// by side.
constexpr const char* kJsonNamespace = "Zorva.Kits.Json";
}

using namespace Zorva::Kits;

// JsonObjectAttribute has a field of this enum, whose registration below names it by its C++ type.
TARVIK_REGISTER_ENUM(Zorva::Kits::MemberSerialization, kImage, kJsonNamespace, "MemberSerialization");
TARVIK_REGISTER_ENUM(Zorva::Kits::TypeNameHandling, kImage, kJsonNamespace, "TypeNameHandling");
TARVIK_REGISTER_ENUM(Zorva::Kits::Formatting, kImage, kJsonNamespace, "Formatting");
TARVIK_REGISTER_ENUM(Zorva::Kits::JsonToken, kImage, kJsonNamespace, "JsonToken");

TARVIK_REGISTER(Zorva::Kits::JsonObjectAttribute, kImage, kJsonNamespace, "JsonObjectAttribute")
{
    // The script name drops the C++ prefix. ModeOf reads the same field when it looks for a
    // class's member mode.
    r.Field("MemberSerialization", &JsonObjectAttribute::m_memberSerialization);
}
TARVIK_REGISTER(Zorva::Kits::JsonPropertyAttribute, kImage, kJsonNamespace, "JsonPropertyAttribute")
{
    // Left null by the plain attribute and filled by JsonKey; ExplicitKey then takes either this
    // text or the member's own name.
    r.Field("PropertyName", &JsonPropertyAttribute::m_propertyName);
}
// No members: its mere presence on a field or getter is what the contract builder asks for.
TARVIK_REGISTER(Zorva::Kits::JsonIgnoreAttribute, kImage, kJsonNamespace, "JsonIgnoreAttribute") {}

TARVIK_REGISTER(Zorva::Kits::JsonException, kImage, kJsonNamespace, "JsonException") {}
TARVIK_REGISTER(Zorva::Kits::JsonReaderException, kImage, kJsonNamespace, "JsonReaderException")
{
    // Raised with the byte offset of a syntax error, or with -1 when the depth limit is passed,
    // since the parsed document no longer knows text positions.
    r.Field("Offset", &JsonReaderException::m_offset);
}
TARVIK_REGISTER(Zorva::Kits::JsonSerializationException, kImage, kJsonNamespace, "JsonSerializationException") {}
TARVIK_REGISTER(Zorva::Kits::JsonWriterException, kImage, kJsonNamespace, "JsonWriterException") {}

// Registered so that readers, nodes and writers can hold it as an object, but without methods:
// scripts can pass a scope along only inside those objects.
TARVIK_REGISTER(Zorva::Kits::JsonScope, kImage, kJsonNamespace, "JsonScope") {}

TARVIK_REGISTER(Zorva::Kits::JsonReader, kImage, kJsonNamespace, "JsonReader")
{
    // The get_ prefix marks a property accessor, as it does for AddDeclaredMembers; IsInteger
    // lacks it and stays an ordinary method.
    r.Method("get_TokenType", &JsonReader::get_TokenType);
    r.Method("IsInteger", &JsonReader::IsInteger);
    r.Method("get_Value", &JsonReader::get_Value);
    r.Method("get_Path", &JsonReader::get_Path);
}

TARVIK_REGISTER(Zorva::Kits::JsonNode, kImage, kJsonNamespace, "JsonNode")
{
    r.Method("Load", &JsonNode::Load);
    r.Method("get_Type", &JsonNode::get_Type);
    // The native Get, which takes a UTF-8 view, is not registered; script code reaches it through
    // this accessor.
    r.Method("get_Item", &JsonNode::get_Item);
    r.Method("get_Count", &JsonNode::get_Count);
    r.Method("At", &JsonNode::At);
    r.Method("NameAt", &JsonNode::NameAt);
    r.Method("MemberAt", &JsonNode::MemberAt);
    r.Method("ToInt32", &JsonNode::ToInt32);
    r.Method("ToInt64", &JsonNode::ToInt64);
    r.Method("ToDouble", &JsonNode::ToDouble);
    r.Method("ToBoolean", &JsonNode::ToBoolean);
    r.Method("ToText", &JsonNode::ToText);
    r.Method("CreateReader", &JsonNode::CreateReader);
}

TARVIK_REGISTER(Zorva::Kits::JsonWriter, kImage, kJsonNamespace, "JsonWriter")
{
    r.Method("WriteStartObject", &JsonWriter::WriteStartObject);
    r.Method("WriteEndObject", &JsonWriter::WriteEndObject);
    r.Method("WriteStartArray", &JsonWriter::WriteStartArray);
    r.Method("WriteEndArray", &JsonWriter::WriteEndArray);
    // The cast picks the overload that takes a script string. The one for UTF-8 views serves
    // native callers and is not registered.
    r.Method("WritePropertyName", static_cast<void (JsonWriter::*)(Tarvik::String*)>(&JsonWriter::WritePropertyName));
    r.Method("WriteNull", &JsonWriter::WriteNull);
    // Five overloads share one script name, so each needs a cast to say which is meant. The UTF-8
    // view form is again left to native code.
    r.Method("WriteValue", static_cast<void (JsonWriter::*)(bool)>(&JsonWriter::WriteValue));
    r.Method("WriteValue", static_cast<void (JsonWriter::*)(int32_t)>(&JsonWriter::WriteValue));
    r.Method("WriteValue", static_cast<void (JsonWriter::*)(int64_t)>(&JsonWriter::WriteValue));
    r.Method("WriteValue", static_cast<void (JsonWriter::*)(double)>(&JsonWriter::WriteValue));
    r.Method("WriteValue", static_cast<void (JsonWriter::*)(Tarvik::String*)>(&JsonWriter::WriteValue));
}

// ReadInPlace, which a read tries before ReadJson, takes a native value reference and a raw slot
// and is not registered here.
TARVIK_REGISTER(Zorva::Kits::JsonConverter, kImage, kJsonNamespace, "JsonConverter")
{
    r.Method("CanConvert", &JsonConverter::CanConvert);
    r.Method("ReadJson", &JsonConverter::ReadJson);
    r.Method("WriteJson", &JsonConverter::WriteJson);
    r.Method("get_CanRead", &JsonConverter::get_CanRead);
    r.Method("get_CanWrite", &JsonConverter::get_CanWrite);
}

TARVIK_REGISTER(Zorva::Kits::JsonSerializerSettings, kImage, kJsonNamespace, "JsonSerializerSettings")
{
    r.Method("get_TypeNameHandling", &JsonSerializerSettings::get_TypeNameHandling);
    r.Method("set_TypeNameHandling", &JsonSerializerSettings::set_TypeNameHandling);
    r.Method("get_Formatting", &JsonSerializerSettings::get_Formatting);
    r.Method("set_Formatting", &JsonSerializerSettings::set_Formatting);
    // Converters and known types have getters but no registered setters: scripts add to the lists
    // that the settings' constructor makes.
    r.Method("get_Converters", &JsonSerializerSettings::get_Converters);
    r.Method("get_KnownTypes", &JsonSerializerSettings::get_KnownTypes);
    r.Method("get_MaxDepth", &JsonSerializerSettings::get_MaxDepth);
    r.Method("set_MaxDepth", &JsonSerializerSettings::set_MaxDepth);
}

// PopulateFrom and StoreConverted take native value references and raw slots, so they are not
// among the script methods.
TARVIK_REGISTER(Zorva::Kits::JsonSerializer, kImage, kJsonNamespace, "JsonSerializer")
{
    r.Method("Deserialize", &JsonSerializer::Deserialize);
    r.Method("DeserializeWithout", &JsonSerializer::DeserializeWithout);
    r.Method("Populate", &JsonSerializer::Populate);
    r.Method("Serialize", &JsonSerializer::Serialize);
}

TARVIK_REGISTER(Zorva::Kits::JsonConvert, kImage, kJsonNamespace, "JsonConvert")
{
    // This form has no declared type, so the value's own class stands in for it and the root gets
    // no type name; the next one lets the caller declare a base class.
    r.Method("SerializeObject",
             static_cast<Tarvik::String* (*)(Tarvik::Object*, JsonSerializerSettings*)>(&JsonConvert::SerializeObject));
    r.Method("SerializeObject",
             static_cast<Tarvik::String* (*)(Tarvik::Object*, Tarvik::SystemType*, JsonSerializerSettings*)>(
                 &JsonConvert::SerializeObject));
    r.Method("DeserializeObject",
             static_cast<Tarvik::Object* (*)(Tarvik::String*, Tarvik::SystemType*, JsonSerializerSettings*)>(
                 &JsonConvert::DeserializeObject));
    r.Method("PopulateObject", &JsonConvert::PopulateObject);
}
