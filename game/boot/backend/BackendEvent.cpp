/*
 * Builds the events the backend receives and reads their parameters back. A new event takes its
 * UTC time as text and a fresh GUID at construction, and the registration at the end fixes the
 * JSON names it is written under. For reading, EventPropertiesConverter loads the parameters as a
 * JsonNode tree, and ReadDictionary and ReadValue call each other down through its nested objects.
 * An array there throws, while TryParseTime answers a bad text with false.
 */
#include "game/boot/backend/BackendEvent.h"

#include "game/meta/GameTime.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Json/JsonAttributes.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Guid.h"
#include "Tarvik/Invoke.h"
#include "Tarvik/Registration.h"
#include "Tarvik/TypeOf.h"

#include <cstdio>
#include <string>

namespace Game
{
namespace
{
using Zorva::Kits::JsonNode;
using Zorva::Kits::JsonToken;

constexpr int32_t kTimeLength = 19; // "yyyy-MM-dd HH:mm:ss"

// The Gregorian rule: 2028 is a leap year, 2100 is not, 2000 is.
bool IsLeap(int32_t year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must be 1 to 12, because it indexes the table; TryParseTime tests it before calling
// this.
int32_t DaysIn(int32_t year, int32_t month)
{
    static constexpr int32_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

// The digits from `at`, or -1 when one of them is no ASCII digit.
int32_t Digits(const std::string& text, size_t at, size_t count)
{
    int32_t value = 0;
    for (size_t i = at; i < at + count; ++i)
    {
        // A sign or a blank fails here too: "+5" gives -1, not 5.
        if (text[i] < '0' || text[i] > '9')
            return -1;
        value = value * 10 + (text[i] - '0');
    }
    return value;
}

Tarvik::Object* ReadValue(JsonNode* node);

EventDictionary* ReadDictionary(JsonNode* node)
{
    auto* entries = Tarvik::New<EventDictionary>();
    const int32_t count = node->get_Count();
    for (int32_t i = 0; i < count; ++i)
        entries->Set(node->NameAt(i), ReadValue(node->MemberAt(i)));
    return entries;
}

Tarvik::Object* ReadValue(JsonNode* node)
{
    switch (node->get_Type())
    {
    case JsonToken::Null:
        return nullptr;
    case JsonToken::Boolean:
        return Tarvik::Box(node->ToBoolean());
    case JsonToken::String:
        return node->ToText();
    // A number boxed as 32 bits when the event was made comes back as 64 bits, so code that
    // unboxes a reread parameter must expect int64_t.
    case JsonToken::Integer:
        return Tarvik::Box(node->ToInt64());
    case JsonToken::Float:
        return Tarvik::Box(node->ToDouble());
    case JsonToken::StartObject:
        return ReadDictionary(node);
    default:
        Tarvik::Throw<Zorva::Kits::JsonSerializationException>(
            Tarvik::String::New("An event parameter cannot be a JSON array."));
    }
}
} // namespace

BackendEvent::BackendEvent(Tarvik::String* eventName) : BackendEvent(eventName, Tarvik::New<EventDictionary>()) {}

BackendEvent::BackendEvent(Tarvik::String* eventName, EventDictionary* eventParameters)
    : name(eventName), createdAt(FormatTime(TimeSource::Get().UtcNow())), id(Tarvik::Guid::NewGuid().ToString()),
      parameters(eventParameters)
{
}

Tarvik::String* BackendEvent::FormatTime(Tarvik::DateTime utc)
{
    char text[32];
    // Zero padding keeps every field at the fixed position TryParseTime reads it from. Fractions
    // of a second are dropped, so 07:08:09.9 is stored as 07:08:09.
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", utc.Year(), utc.Month(), utc.Day(), utc.Hour(),
                  utc.Minute(), utc.Second());
    return Tarvik::String::New(text);
}

bool BackendEvent::TryParseTime(Tarvik::String* text, Tarvik::DateTime& utc)
{
    if (text == nullptr || text->Length() != kTimeLength)
        return false;
    const std::string t = text->ToUtf8();
    // The byte count is tested besides the length: a non-ASCII character takes several bytes and
    // would shift the fixed positions.
    if (t.size() != static_cast<size_t>(kTimeLength) || t[4] != '-' || t[7] != '-' || t[10] != ' ' || t[13] != ':' ||
        t[16] != ':')
        return false;
    const int32_t year = Digits(t, 0, 4), month = Digits(t, 5, 2), day = Digits(t, 8, 2);
    const int32_t hour = Digits(t, 11, 2), minute = Digits(t, 14, 2), second = Digits(t, 17, 2);
    // The -1 that Digits returns falls below each lower bound, so bad digits are refused here as
    // well. The month is checked before DaysIn uses it; "2030-02-29" fails because DaysIn gives
    // 28.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysIn(year, month) || hour < 0 || hour > 23 ||
        minute < 0 || minute > 59 || second < 0 || second > 59)
        return false;
    utc = Tarvik::DateTime::FromParts(year, month, day, hour, minute, second, Tarvik::DateTime::kUtc);
    return true;
}

bool EventPropertiesConverter::CanConvert(Tarvik::SystemType* objectType)
{
    return Tarvik::ClassFromSystemType(objectType) == Tarvik::ClassOf<EventDictionary>();
}

Tarvik::Object* EventPropertiesConverter::ReadJson(Zorva::Kits::JsonReader* reader, Tarvik::SystemType*,
                                                   Tarvik::Object*, Zorva::Kits::JsonSerializer*)
{
    JsonNode* node = JsonNode::Load(reader);
    // A stored null becomes an empty dictionary, so readers of the parameters need no null check
    // after it.
    if (node->get_Type() == JsonToken::Null)
        return Tarvik::New<EventDictionary>();
    if (node->get_Type() != JsonToken::StartObject)
        Tarvik::Throw<Zorva::Kits::JsonSerializationException>(
            Tarvik::String::New("An event's parameters must be a JSON object."));
    return ReadDictionary(node);
}

void EventPropertiesConverter::WriteJson(Zorva::Kits::JsonWriter*, Tarvik::Object*, Zorva::Kits::JsonSerializer*)
{
    Tarvik::Throw<Tarvik::NotSupportedException>("This converter only reads.");
}

Zorva::Kits::JsonSerializerSettings* EventPropertiesConverter::AddTo(Zorva::Kits::JsonSerializerSettings* settings)
{
    // Changes the object passed in and returns that same object, so settings shared with other
    // code must not be given here.
    settings->get_Converters()->Add(Tarvik::New<EventPropertiesConverter>());
    return settings;
}
} // namespace Game

using Zorva::Kits::JsonKey;
using Zorva::Kits::JsonObjectAttribute;
using Zorva::Kits::JsonPropertyAttribute;

TARVIK_REGISTER(Game::BackendEvent, Game::kGameImage, "Game", "BackendEvent")
{
    using Game::BackendEvent;
    // With OptIn only the fields that carry a JsonPropertyAttribute are serialized. Their JSON
    // names differ from the field names and are also what stored events are read by, so changing
    // one breaks the reading of events already saved.
    r.Attribute<JsonObjectAttribute>(&JsonObjectAttribute::OptIn);
    r.Field("name", &BackendEvent::name).Attribute<JsonPropertyAttribute>(&JsonKey<"event">);
    r.Field("createdAt", &BackendEvent::createdAt).Attribute<JsonPropertyAttribute>(&JsonKey<"time">);
    r.Field("id", &BackendEvent::id).Attribute<JsonPropertyAttribute>(&JsonKey<"guid">);
    r.Field("parameters", &BackendEvent::parameters).Attribute<JsonPropertyAttribute>(&JsonKey<"properties">);
    r.Method("get_name", &BackendEvent::get_name);
    r.Method("get_createdAt", &BackendEvent::get_createdAt);
    r.Method("get_id", &BackendEvent::get_id);
    r.Method("get_parameters", &BackendEvent::get_parameters);
}
TARVIK_REGISTER(Game::EventPropertiesConverter, Game::kGameImage, "Game", "EventPropertiesConverter")
{
    r.Method("CanConvert", &Game::EventPropertiesConverter::CanConvert);
}
