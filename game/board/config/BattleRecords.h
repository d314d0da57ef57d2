#pragma once
// Records a level description holds (spawn limits and chances, the level's colour chances, the charge
// settings), the difficulty settings asset, and `BattleProgress`, the running state of one battle that the
// board, the level flow and the meta logic share.

#include "game/board/config/Economy.h"
#include "game/meta/Quests.h"

#include "ScriptAPI/Core/ScriptableObject.h"
#include "ScriptAPI/Core/Vector2Int.h"
#include "ScriptAPI/Core/Vector3.h"

#include "Tarvik/Dictionary.h"
#include "Tarvik/List.h"

#include <cstdint>

namespace Game
{
class SpawnLimit final : public Tarvik::Object
{
    TARVIK_CLASS(SpawnLimit, Tarvik::Object)

public:
    int32_t MaxOnBoard = 0; // spawned units on the board at once
    int32_t Total = 0;      // spawned over the level; -1 is no limit
    int32_t Spawned = 0;    // run-time counts of the board views
    int32_t OnBoard = 0;
    int32_t Remaining = 0; // still to clear: set by the spawn-clearing mission at its start
    int32_t Cap = 0;       // the spawner's fixed ceiling: those on the board at its start plus Total
    int32_t Weight = 0;    // kind-4 drops only: 0 turns the limited spawner off
};

class SpawnChance final : public Tarvik::Object
{
    TARVIK_CLASS(SpawnChance, Tarvik::Object)

public:
    SpawnChance() = default;
    explicit SpawnChance(int32_t kind) : Kind(kind) {}

    int32_t Id = 0;
    float Chance = 0.0f;
    bool Locked = false;
    int32_t Kind = 0;
};

// A colour's share of the new pieces, read by the board's weighted picker.
class LevelChance final : public Tarvik::Object
{
    TARVIK_CLASS(LevelChance, Tarvik::Object)

public:
    int32_t UnitId = 0;
    int32_t ColorId = 0;
    float Chance = 0.0f;
    bool Locked = false;
};

class BoardCell;

// An item that charges the meter: its kind and power, and the cells its charge flies from (none when it
// has no place on the board).
class ChargeItem final : public Tarvik::Object
{
    TARVIK_CLASS(ChargeItem, Tarvik::Object)

public:
    ChargeItem() = default;
    ChargeItem(int32_t kind, int32_t power) : Kind(kind), Power(power) {}

    int32_t Kind = 0;
    int32_t Power = 0;
    Tarvik::List<BoardCell*>* Cells = nullptr;
};

// The charge meter of a level: items of kinds 4 to 7 add their kind's weight, grown by 1.1 per power. The
// board queues a move's large groups as items (kind the cell count, power the tier); Sources holds the cells
// the full meter's colour sweep is about to clear, and Reserved is non-zero while that sweep plays, so the
// move it makes charges nothing.
class CbSettings final : public Tarvik::Object
{
    TARVIK_CLASS(CbSettings, Tarvik::Object)

public:
    CbSettings();

    // Adds every item in order, clamping after each; returns the new value.
    float Accumulate();
    // Weight4 to Weight7 for kinds 4 to 7, else 0.
    int32_t WeightOf(int32_t kind) const;

    float get_Value() const { return m_Value; }
    // Clamped to [0, Max].
    void set_Value(float value);

    int32_t Reserved = 0;
    int32_t Max = 10;
    int32_t Weight4 = 1;
    int32_t Weight5 = 2;
    int32_t Weight6 = 3;
    int32_t Weight7 = 4;
    Tarvik::List<BoardCell*>* Sources = nullptr;
    Tarvik::List<ChargeItem*>* Items = nullptr;
    float m_Value = 0.0f;
};

class DifficultySystemData final : public ZorvaEngine::ScriptableObject
{
    TARVIK_CLASS(DifficultySystemData, ZorvaEngine::ScriptableObject)

public:
    DifficultySystemData() : Entries(Tarvik::New<Tarvik::Dictionary<int32_t, Tarvik::Object*>>()) {}

    Tarvik::Dictionary<int32_t, Tarvik::Object*>* Entries = nullptr;
};

// The board's result of a battle, copied in and out whole.
struct BattleResult
{
    TARVIK_STRUCT(BattleResult)

    int32_t Outcome;
    int32_t Score;
    int32_t Stars;
    int32_t TurnsLeft;
    int32_t Extra;
};

class BoardCell;

// Cells matched together in one move: the cell a special may appear on, the cells, the matched colour,
// the damage each deals, the first element's tag and tier, whether the group came from a special element's
// activation and whether it may strike critically.
class MatchGroup final : public Tarvik::Object
{
    TARVIK_CLASS(MatchGroup, Tarvik::Object)

public:
    MatchGroup();

    int32_t get_Count() { return Cells->Count(); }

    BoardCell* Pivot = nullptr;
    Tarvik::List<BoardCell*>* Cells = nullptr;
    int32_t Power = 0;
    bool NoCrits = false;
    int32_t Colour = 0; // the matched colour, for the colour tally
    int32_t ElementTag = 0;
    bool FromSpecial = false;
    int32_t Tier = 1;
};

// A special element the match resolver asks for: the cell's position, the special's kind and its colour.
class SpecialSpawn final : public Tarvik::Object
{
    TARVIK_CLASS(SpecialSpawn, Tarvik::Object)

public:
    SpecialSpawn() = default;
    SpecialSpawn(ZorvaEngine::Vector2Int position, int32_t kind, int32_t value)
        : Position(position), Kind(kind), Value(value)
    {
    }

    ZorvaEngine::Vector2Int Position{0, 0};
    int32_t Kind = 1;
    int32_t Value = 0;
};

// The player's move as the input layer leaves it for the armed swap.
class PendingMove final : public Tarvik::Object
{
    TARVIK_CLASS(PendingMove, Tarvik::Object)

public:
    PendingMove() = default;
    PendingMove(ZorvaEngine::Vector2Int position, ZorvaEngine::Vector2Int direction)
        : Position(position), Direction(direction)
    {
    }

    ZorvaEngine::Vector2Int Position{0, 0};
    ZorvaEngine::Vector2Int Direction{0, 0};
};

// A level's modifier table; category 1, the per-colour multiplier, is the only one (1 when unset).
class LevelModifiers final : public Tarvik::Object
{
    TARVIK_CLASS(LevelModifiers, Tarvik::Object)

public:
    LevelModifiers() : ColorMultipliers(Tarvik::New<Tarvik::Dictionary<int32_t, float>>()) {}

    // Raises ArgumentException for any category but 1.
    float Get(int32_t category, int32_t key);

    Tarvik::Dictionary<int32_t, float>* ColorMultipliers = nullptr;
};

// What the level's collector is measured against at the level's end: the amount aimed at and the coins it
// pays.
class CollectionGoal final : public Tarvik::Object
{
    TARVIK_CLASS(CollectionGoal, Tarvik::Object)

public:
    int32_t Target = 0; // 0: the level has no collection goal
    int32_t Reward = 0;
};

// A row of the end-bonus table: it pays when BaseChance + ChancePerFactor x the bonus factor reaches the roll.
class EndBonusRow final : public Tarvik::Object
{
    TARVIK_CLASS(EndBonusRow, Tarvik::Object)

public:
    EndBonusRow() = default;
    EndBonusRow(int32_t baseChance, int32_t bonus, float chancePerFactor)
        : BaseChance(baseChance), Bonus(bonus), ChancePerFactor(chancePerFactor)
    {
    }

    int32_t BaseChance = 0;
    int32_t Bonus = 0;
    float ChancePerFactor = 0.0f;
};

// Where a new element's view enters the board: made by a spawner, extended by each settle pass, played once
// by the fall animation. `Order` is the refill wave that made it and lengthens only its first leg.
class DropRecord final : public Tarvik::Object
{
    TARVIK_CLASS(DropRecord, Tarvik::Object)

public:
    DropRecord();
    // A record for a new fall, as a new one stands: one of those played before where there is one (its path lists
    // keep their room), else a new one.
    static DropRecord* Take();
    // The pending falls' records, played and about to be forgotten: those from Take serve later falls. Nothing may
    // keep such a record past its play.
    static void GiveBack(Tarvik::Dictionary<int32_t, DropRecord*>* played);

    int32_t Order = 0;
    ZorvaEngine::Vector3 Target{0.0f, 0.0f, 0.0f}; // where the view is created
    // The path: points and the seconds of the leg that ends at each, side by side.
    Tarvik::List<ZorvaEngine::Vector3>* Cells = nullptr;
    Tarvik::List<float>* Seconds = nullptr;
    Tarvik::List<LevelChance*>* Entries = nullptr; // the spawner's chances

private:
    // Taken and not yet given back: a record is given back once, and only one from Take.
    bool m_Lent = false;
};

// The best swap found for the player: the moving element's cell is Position - Direction.
struct HintMove
{
    TARVIK_STRUCT(HintMove)

    bool HasPosition;
    ZorvaEngine::Vector2Int Position;
    ZorvaEngine::Vector2Int Direction;
};

class BattleProgress final : public Tarvik::Object
{
    TARVIK_CLASS(BattleProgress, Tarvik::Object)

public:
    BattleProgress();

    Tarvik::List<Tarvik::Object*>* Board = nullptr;
    Tarvik::List<MatchGroup*>* AttackGroups = nullptr;    // of the current turn
    Tarvik::List<SpecialSpawn*>* SpecialSpawns = nullptr; // asked for by the current turn's groups
    int32_t MatchedCellCount = 0;                         // cells of the last move's groups
    PendingMove* Pending = nullptr;                       // the input layer's move, none when absent
    bool NoticeMuted = false;                             // no level-over notice from the clean-up
    Tarvik::List<ChargeItem*>* Sources = nullptr;
    Tarvik::Dictionary<int32_t, Tarvik::Object*>* StateTable = nullptr;
    bool FastMode = false; // the battle is decided: animations run faster
    bool ViewFlag = false;
    int32_t ChanceCounter = 0; // indexes the chance table (capped at 18 by its reader)
    int32_t Phase = 0;         // 0, 1 or 2
    bool ExtraTurnPending = false;
    int32_t ChanceBonus = 0;
    int32_t MetaValue = 0;
    int32_t StartArgument = 0;
    BattleResult ResultData{};
    QuestTracker* Tracker = nullptr;
    Tarvik::Dictionary<int32_t, Tarvik::Object*>* Extras = nullptr;
    LevelEconomy* Economy = nullptr; // the level's energy cost and coin reward
    Tarvik::Object* Reference = nullptr;
    int32_t SetupValue = 0;
    int32_t LevelId = 0; // the level being played
    int32_t LevelValue = 0;
    // The level's running score and stars (0 to 3), and the matched cells per colour.
    int32_t Score = 0;
    int32_t Stars = 0;
    Tarvik::Dictionary<int32_t, int32_t>* ColorTally = nullptr;
    LevelModifiers* Modifiers = nullptr;
    CollectionGoal* Goal = nullptr;
    int32_t LevelIndex = 0; // the level's number for the failure assist
    int32_t Assist = 0;     // the failure assist: 0 to 80 in steps of 10
    // The level's tutorial quest is done, or the player's quests are off.
    bool LevelQuestDone = false;
    bool Finished = false; // the level is over: the settle steps hand over to the level's end
    // New elements whose views are still to enter, by element Uid.
    Tarvik::Dictionary<int32_t, DropRecord*>* PendingFalls = nullptr;
    HintMove Hint{};
    bool TutorialActive = false;
    // The cells the selected ability marks; the activation hands this very list on.
    Tarvik::List<BoardCell*>* MarkedCells = nullptr;
    // The move counters the meter boost asks: the first gives the too-early reason, the second applicability.
    int32_t MoveCounter = 0;
    int32_t TurnCounter = 0;
    int32_t GateCount = 0; // the charge effects play once it is above 5
    // Restricted: only abilities of free use may be selected. Locked: no selection is taken at all.
    bool AbilitiesRestricted = false;
    bool AbilitiesLocked = false;
    int32_t WalkerCounter = 0; // the walkers let out through exits over the level
};

class ValuePair final : public Tarvik::Object
{
    TARVIK_CLASS(ValuePair, Tarvik::Object)

public:
    int32_t First = 0;
    int32_t Second = 0;
};

// Made by the match resolver for a special element.
class SpecialRecord final : public Tarvik::Object
{
    TARVIK_CLASS(SpecialRecord, Tarvik::Object)

public:
    SpecialRecord() = default;
    explicit SpecialRecord(int32_t value) : Second(1), Third(value) {}

    int32_t First = 0;
    int32_t Second = 0;
    int32_t Third = 0;
};
} // namespace Game
