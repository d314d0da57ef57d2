#pragma once
// The converters a level document is read with: one per polymorphic family (the class comes from a
// class-number member of each JSON object), one for integer vectors and one for members that hold a plain
// integer or an object. Level documents are only read: the family converters and the integer-or-object
// converter refuse to write.

#include "game/util/DataFileLoader.h"

#include "Platform/Kits/Json/JsonSerializer.h"

#include "Tarvik/String.h"

#include <cstdint>

namespace Game
{
// Elements by element type; the class number sits in "element_type" ("unit_id" is the element's own
// read-only kind and chooses nothing).
class ElementConverter final : public JsonCreationConverter
{
    TARVIK_CLASS(ElementConverter, JsonCreationConverter)

public:
    explicit ElementConverter(Tarvik::String* memberName = nullptr);
    Tarvik::Object* Create(int32_t classNumber) override;
};

// Cells by cell kind: 1 plain, 2 wall, 3 gap.
class CellConverter final : public JsonCreationConverter
{
    TARVIK_CLASS(CellConverter, JsonCreationConverter)

public:
    explicit CellConverter(Tarvik::String* memberName = nullptr);
    Tarvik::Object* Create(int32_t classNumber) override;
};

class CellEffectConverter final : public JsonCreationConverter
{
    TARVIK_CLASS(CellEffectConverter, JsonCreationConverter)

public:
    explicit CellEffectConverter(Tarvik::String* memberName = nullptr);
    Tarvik::Object* Create(int32_t classNumber) override;
};

class OverlayConverter final : public JsonCreationConverter
{
    TARVIK_CLASS(OverlayConverter, JsonCreationConverter)

public:
    explicit OverlayConverter(Tarvik::String* memberName = nullptr);
    Tarvik::Object* Create(int32_t classNumber) override;
};

// Barricades by kind, from "barricade_kind": 0 breakable, 1 plain.
class BarricadeConverter final : public JsonCreationConverter
{
    TARVIK_CLASS(BarricadeConverter, JsonCreationConverter)

public:
    explicit BarricadeConverter(Tarvik::String* memberName = nullptr);
    Tarvik::Object* Create(int32_t classNumber) override;
};

// Mission descriptions by mission kind: 1, 2 and 4 to 10.
class MissionConverter final : public JsonCreationConverter
{
    TARVIK_CLASS(MissionConverter, JsonCreationConverter)

public:
    explicit MissionConverter(Tarvik::String* memberName = nullptr);
    Tarvik::Object* Create(int32_t classNumber) override;
};

// Vector2Int and Vector3Int as {"x", "y"} and {"x", "y", "z"}; JSON null reads as the zero vector.
class IntVectorConverter final : public Zorva::Kits::JsonConverter
{
    TARVIK_CLASS(IntVectorConverter, Zorva::Kits::JsonConverter)

public:
    IntVectorConverter() = default;
    bool CanConvert(Tarvik::SystemType* objectType) override;
    Tarvik::Object* ReadJson(Zorva::Kits::JsonReader* reader, Tarvik::SystemType* objectType,
                             Tarvik::Object* existingValue, Zorva::Kits::JsonSerializer* serializer) override;
    // The vector written straight into the member.
    bool ReadInPlace(Zorva::Kits::JsonValueRef value, Tarvik::Class* declared, void* slot,
                     Zorva::Kits::JsonSerializer* serializer) override;
    // Other values are written as JSON null.
    void WriteJson(Zorva::Kits::JsonWriter* writer, Tarvik::Object* value,
                   Zorva::Kits::JsonSerializer* serializer) override;
};

// Members that hold either a plain integer or an object: declared as System.Object, System.ValueType or
// System.Int32. A JSON integer comes back as a 32-bit integer; anything else is read the ordinary way (with
// the other converters, not this one). Reads only.
class IntOrObjectConverter final : public Zorva::Kits::JsonConverter
{
    TARVIK_CLASS(IntOrObjectConverter, Zorva::Kits::JsonConverter)

public:
    IntOrObjectConverter() = default;
    bool CanConvert(Tarvik::SystemType* objectType) override;
    Tarvik::Object* ReadJson(Zorva::Kits::JsonReader* reader, Tarvik::SystemType* objectType,
                             Tarvik::Object* existingValue, Zorva::Kits::JsonSerializer* serializer) override;
    // A JSON integer goes straight into an Int32 member (boxed only for the other two); the rest to ReadJson.
    bool ReadInPlace(Zorva::Kits::JsonValueRef value, Tarvik::Class* declared, void* slot,
                     Zorva::Kits::JsonSerializer* serializer) override;
    // NotSupportedException.
    void WriteJson(Zorva::Kits::JsonWriter* writer, Tarvik::Object* value,
                   Zorva::Kits::JsonSerializer* serializer) override;
    bool get_CanWrite() override { return false; }
};
} // namespace Game
