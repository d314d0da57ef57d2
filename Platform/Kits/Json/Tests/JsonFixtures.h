// Script classes the serializer's tests read and write: an opt-in board record, a polymorphic family with a
// family converter, and plain records in the default member mode.
#pragma once

#include "Platform/Kits/Json/JsonSerializer.h"

#include "Tarvik/CommonClasses.h"
#include "Tarvik/Dictionary.h"
#include "Tarvik/List.h"

#include <cstdint>

namespace jsontest
{
constexpr const char* kImage = "JsonTests.dll";

class Limits final : public Tarvik::Object
{
    TARVIK_CLASS(Limits, Tarvik::Object)

public:
    int32_t maxOnBoard = 0;
    int32_t total = -1;
};

// Opt-in: only members with a key take part.
class Board final : public Tarvik::Object
{
    TARVIK_CLASS(Board, Tarvik::Object)

public:
    Board();
    Tarvik::List<int32_t>* items = nullptr; // read-only, made with one element
    Limits* data = nullptr;                 // read-only, made by the constructor
    Tarvik::String* pid = nullptr;          // read-only
    int32_t tier = 1;
    int32_t unkeyed = 5;
    int64_t big = 0;
    float chance = 0.5f;
    bool locked = false;
    Tarvik::Dictionary<int32_t, Tarvik::String*>* names = nullptr;
    Tarvik::DateTime when{};
    Tarvik::TimeSpan span{};
    Tarvik::Array<Tarvik::Array<int32_t>*>* map = nullptr;
};

// A family: the class number picks the class.
class Cell : public Tarvik::Object
{
    TARVIK_CLASS(Cell, Tarvik::Object)

public:
    static int32_t s_Created;
    Cell() { ++s_Created; }
    int32_t kind = 1;
    Tarvik::String* pid = nullptr;
};

class WallCell final : public Cell
{
    TARVIK_CLASS(WallCell, Cell)

public:
    WallCell() { kind = 2; }
    int32_t strength = 3;
};

// Registered, creatable, but no cell.
class Stranger final : public Tarvik::Object
{
    TARVIK_CLASS(Stranger, Tarvik::Object)

public:
    static int32_t s_Created;
    Stranger() { ++s_Created; }
    int32_t value = 0;
};

class Level final : public Tarvik::Object
{
    TARVIK_CLASS(Level, Tarvik::Object)

public:
    Tarvik::List<Cell*>* cells = nullptr;
    Tarvik::Dictionary<Tarvik::String*, Tarvik::Object*>* properties = nullptr;
    Tarvik::Object* anything = nullptr;
};

// Reads cells by their "kind" member; cannot write.
class CellConverter final : public Zorva::Kits::JsonConverter
{
    TARVIK_CLASS(CellConverter, Zorva::Kits::JsonConverter)

public:
    CellConverter() = default;
    bool CanConvert(Tarvik::SystemType* objectType) override;
    Tarvik::Object* ReadJson(Zorva::Kits::JsonReader* reader, Tarvik::SystemType* objectType,
                             Tarvik::Object* existingValue, Zorva::Kits::JsonSerializer* serializer) override;
    void WriteJson(Zorva::Kits::JsonWriter* writer, Tarvik::Object* value,
                   Zorva::Kits::JsonSerializer* serializer) override;
    bool get_CanWrite() override { return false; }
};

// A record in the default mode, with properties.
class Profile final : public Tarvik::Object
{
    TARVIK_CLASS(Profile, Tarvik::Object)

public:
    int32_t LastLevelUnlocked = 1001;
    Tarvik::String* name = nullptr;
    int32_t secret = 7; // private
    int32_t get_Stars() const { return stars; }
    void set_Stars(int32_t value) { stars = value; }
    int32_t get_Doubled() const { return stars * 2; } // read-only property
    int32_t stars = 0;                                // ignored
};
// Keys that differ only in case, and keys of one length with the same first, middle and last letters.
class Keys final : public Tarvik::Object
{
    TARVIK_CLASS(Keys, Tarvik::Object)

public:
    int32_t Tier = 0;
    int32_t tier = 0;
    int32_t axbd = 0;
    int32_t aybd = 0;
    int32_t AzBd = 0;
    int32_t a = 0;
    int32_t b = 0;
    int32_t c = 0;
    int32_t d = 0;
    int32_t e = 0;
    int32_t f = 0;
    int32_t g = 0;
};
} // namespace jsontest
