/*
 * Looks up level-dependent numbers by id, in two table shapes with different answers to a level
 * out of range. LevelTable goes from the level to a row and then to the id, and throws past its
 * last row. LevelValueTable goes from the id to a record and then to the level, and falls back to
 * the last value or to 0. Levels count from 1 in both, so an index is the level less one.
 */
#include "game/ui/battle/LevelTables.h"

#include "game/util/GameImage.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

#include <algorithm>
#include <string>

namespace Game
{
LevelTableEntry* LevelTable::GetEntry(int32_t id, int32_t level)
{
    // Raised before the row check, so level 0 or -3 reads row 0, while an empty table throws for
    // any level.
    level = std::max(level, 1);
    if (Rows->Count() < level)
        Tarvik::Throw<Tarvik::ArgumentException>(
            ("The level table has " + std::to_string(Rows->Count()) + " rows").c_str());
    Tarvik::Ref<LevelTableRow> row((*Rows)[level - 1]);
    // A row without an entry list, or with null entries in it, is allowed; both lead on to the
    // default entry.
    if (row->Entries != nullptr)
        for (int32_t i = 0; i < row->Entries->Count(); ++i)
            if (LevelTableEntry* entry = (*row->Entries)[i]; entry != nullptr && entry->Id == id)
                return entry;
    // Handed out as it stands, so it is null for a row that was given no default.
    return row->DefaultEntry;
}

int32_t LevelValueTable::GetValue(int32_t id, int32_t level)
{
    for (int32_t i = 0; i < Records->Count(); ++i)
    {
        LevelValueRecord* record = (*Records)[i];
        if (record == nullptr || record->Id != id)
            continue;
        // A missing and an empty array both give -1 here, which makes the index below negative and
        // the result 0.
        const int64_t last = record->Values == nullptr ? -1 : record->Values->Length() - 1;
        // With values 10, 20, 30: level 2 gives index 1 and 20; level 9 gives min(8, 2) = 2 and
        // 30; level 0 gives -1 and so 0. The 64-bit subtraction keeps the lowest int32 level from
        // overflowing.
        const int64_t index = std::min<int64_t>(int64_t(level) - 1, last);
        // Level 0 or below reads nothing rather than before the array.
        return index < 0 ? 0 : (*record->Values)[index];
    }
    return 0;
}
} // namespace Game

TARVIK_REGISTER(Game::LevelTableEntry, Game::kGameImage, "Game", "LevelTableEntry")
{
    using Game::LevelTableEntry;
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Constructor<>();
    r.Field("Id", &LevelTableEntry::Id);
    r.Field("Required", &LevelTableEntry::Required);
    r.Field("Third", &LevelTableEntry::Third);
    r.Field("Fourth", &LevelTableEntry::Fourth);
    r.Field("Fifth", &LevelTableEntry::Fifth);
    r.Method("get_Required", &LevelTableEntry::get_Required);
    r.Method("set_Required", &LevelTableEntry::set_Required);
}

TARVIK_REGISTER(Game::LevelTableRow, Game::kGameImage, "Game", "LevelTableRow")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Constructor<>();
    r.Field("DefaultEntry", &Game::LevelTableRow::DefaultEntry);
    r.Field("Entries", &Game::LevelTableRow::Entries);
}

// The table, its rows and their entries all carry the Serializable flag and a registered
// constructor; the value table and its records below have neither.
TARVIK_REGISTER(Game::LevelTable, Game::kGameImage, "Game", "LevelTable")
{
    r.Flags(Tarvik::TypeAttributes::Serializable);
    r.Constructor<>();
    r.Field("Rows", &Game::LevelTable::Rows);
    r.Method("get_LevelCount", &Game::LevelTable::get_LevelCount);
    r.Method("GetEntry", &Game::LevelTable::GetEntry);
}

TARVIK_REGISTER(Game::LevelValueRecord, Game::kGameImage, "Game", "LevelValueRecord")
{
    r.Field("Id", &Game::LevelValueRecord::Id);
    r.Field("Values", &Game::LevelValueRecord::Values);
}

TARVIK_REGISTER(Game::LevelValueTable, Game::kGameImage, "Game", "LevelValueTable")
{
    r.Field("Records", &Game::LevelValueTable::Records);
    r.Method("GetValue", &Game::LevelValueTable::GetValue);
}
