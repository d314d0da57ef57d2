#pragma once
// One event reported to the game's backend, the unit of the upload queue: its name, the UTC moment it was made
// (as text in one fixed pattern, read and written under the invariant culture), a GUID of its own and its
// parameters in insertion order. Beside it: the converter that reads the parameters back from a queue or
// client-state file, where nested dictionaries carry no type names.

#include "Platform/Kits/Json/JsonSerializer.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/CommonClasses.h"
#include "Tarvik/Dictionary.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

namespace Game
{
// Parameter key to value: integers, floats, booleans, texts, enumeration values, nested dictionaries, null.
using EventDictionary = Tarvik::Dictionary<Tarvik::String*, Tarvik::Object*>;

class BackendEvent final : public Tarvik::Object
{
    TARVIK_CLASS(BackendEvent, Tarvik::Object)

public:
    // The pattern of `createdAt`, digits of the invariant culture: "2030-05-06 07:08:09".
    static constexpr const char* kTimePattern = "yyyy-MM-dd HH:mm:ss";

    BackendEvent() : parameters(Tarvik::New<EventDictionary>()) {}
    // A new event of that name, made now (UTC), with a new GUID and no parameters yet.
    explicit BackendEvent(Tarvik::String* eventName);
    // The same, with the given dictionary as its parameters (not copied).
    BackendEvent(Tarvik::String* eventName, EventDictionary* eventParameters);

    Tarvik::String* get_name() const { return name; }
    void set_name(Tarvik::String* value) { name = value; }
    Tarvik::String* get_createdAt() const { return createdAt; }
    void set_createdAt(Tarvik::String* value) { createdAt = value; }
    Tarvik::String* get_id() const { return id; }
    void set_id(Tarvik::String* value) { id = value; }
    EventDictionary* get_parameters() const { return parameters; }

    static Tarvik::String* FormatTime(Tarvik::DateTime utc);
    // False, and the time untouched, for a text that is not exactly of the pattern or names no valid moment.
    static bool TryParseTime(Tarvik::String* text, Tarvik::DateTime& utc);

    Tarvik::String* name = nullptr;
    Tarvik::String* createdAt = nullptr;
    Tarvik::String* id = nullptr;
    EventDictionary* parameters = nullptr;
};

// Reads an event's parameters: JSON objects become nested parameter dictionaries, integers 64-bit integers,
// other numbers doubles, texts, booleans and null as they are; arrays are refused. Writing is the
// serializer's own.
class EventPropertiesConverter final : public Zorva::Kits::JsonConverter
{
    TARVIK_CLASS(EventPropertiesConverter, Zorva::Kits::JsonConverter)

public:
    EventPropertiesConverter() = default;
    bool CanConvert(Tarvik::SystemType* objectType) override;
    Tarvik::Object* ReadJson(Zorva::Kits::JsonReader* reader, Tarvik::SystemType* objectType,
                             Tarvik::Object* existingValue, Zorva::Kits::JsonSerializer* serializer) override;
    // NotSupportedException.
    void WriteJson(Zorva::Kits::JsonWriter* writer, Tarvik::Object* value,
                   Zorva::Kits::JsonSerializer* serializer) override;
    bool get_CanWrite() override { return false; }

    // The settings with this converter added, for the readers of events.
    static Zorva::Kits::JsonSerializerSettings* AddTo(Zorva::Kits::JsonSerializerSettings* settings);
};
} // namespace Game
