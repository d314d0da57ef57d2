#pragma once
// The level-indexed tables of the game content. A level table has one row per level (row i is level i + 1),
// each with a default entry and entries by id; a value table has per id an array of values by level, the
// last value serving every level past its end.

#include "Tarvik/Array.h"
#include "Tarvik/ClassOf.h"
#include "Tarvik/List.h"
#include "Tarvik/Object.h"

#include <cstdint>

namespace Game
{
// Five values: an id, the amount required, and three more of the row's own meaning.
class LevelTableEntry final : public Tarvik::Object
{
    TARVIK_CLASS(LevelTableEntry, Tarvik::Object)

public:
    LevelTableEntry() = default;
    LevelTableEntry(int32_t id, int32_t required) : Id(id), Required(required) {}

    int32_t get_Required() const { return Required; }
    // With the getter, the content's JSON reads and writes the amount through this pair.
    void set_Required(int32_t value) { Required = value; }

    int32_t Id = 0;
    int32_t Required = 0;
    int32_t Third = 0;
    int32_t Fourth = 0;
    int32_t Fifth = 0;
};

class LevelTableRow final : public Tarvik::Object
{
    TARVIK_CLASS(LevelTableRow, Tarvik::Object)

public:
    LevelTableEntry* DefaultEntry = nullptr;
    Tarvik::List<LevelTableEntry*>* Entries = nullptr;
};

class LevelTable final : public Tarvik::Object
{
    TARVIK_CLASS(LevelTable, Tarvik::Object)

public:
    LevelTable() : Rows(Tarvik::New<Tarvik::List<LevelTableRow*>>()) {}

    int32_t get_LevelCount() { return Rows->Count(); }
    // The level is raised to at least 1; ArgumentException past the last row. In the level's row, the first
    // entry of the id, else the row's default entry.
    LevelTableEntry* GetEntry(int32_t id, int32_t level);

    Tarvik::List<LevelTableRow*>* Rows = nullptr;
};

class LevelValueRecord final : public Tarvik::Object
{
    TARVIK_CLASS(LevelValueRecord, Tarvik::Object)

public:
    int32_t Id = 0;
    Tarvik::Array<int32_t>* Values = nullptr;
};

class LevelValueTable final : public Tarvik::Object
{
    TARVIK_CLASS(LevelValueTable, Tarvik::Object)

public:
    LevelValueTable() : Records(Tarvik::New<Tarvik::List<LevelValueRecord*>>()) {}

    // Of the first record of the id, the value at level - 1, the last one past the array's end; 0 for level 0
    // or below, an empty or missing array, or an id without a record.
    int32_t GetValue(int32_t id, int32_t level);

    Tarvik::List<LevelValueRecord*>* Records = nullptr;
};
} // namespace Game
