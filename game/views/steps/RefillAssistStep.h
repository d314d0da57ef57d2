#pragma once
// Tunes how many ready lines the new elements of a refill bring. The assist value is a percentage: the
// level's assist base plus the battle's assist bonus, less a quarter for every refill since the last reset
// event, and 0 in quick play. Up to 100 a new element that lies on a line keeps it with that probability and
// is recoloured otherwise; above 100 every full hundred makes one extra line, and the rest one more with its
// probability, by recolouring new elements until they complete a line.

#include "game/board/steps/BoardStep.h"

#include "Tarvik/List.h"

namespace Game
{
class BoardCell;
class DropRecord;
class GameEventSignal;
class LevelChance;
class LevelData;

class RefillAssistStep final : public BoardStep
{
    TARVIK_CLASS(RefillAssistStep, BoardStep)

public:
    static constexpr int32_t kMaxBonus = 500;
    static constexpr int32_t kResetEvent = 5;

    RefillAssistStep() = default;
    explicit RefillAssistStep(LevelData* board);
    void BeginLevel(LevelData* board) override;

    void CleanUp() override;
    Tarvik::Task* Execute() override;

    void OnGameEvent(GameEventSignal* signal);
    float AssistValue();
    void MakeLines(int32_t count);
    void AvoidLine(BoardCell* cell, Tarvik::List<LevelChance*>* entries);

    LevelData* Board = nullptr;
    float AssistLevel = -1.0f;
    int32_t DecayCount = 0;
    Tarvik::Action<GameEventSignal*>* m_OnGameEvent = nullptr;

private:
    // Subscribes, then takes the board's assist level from its prediction and the player's bonus.
    void Start();
    DropRecord* RecordOf(BoardCell* cell);
    // Draws untried colours of the record's entries into the cell until one gives the wanted answer to "a
    // line runs through the cell"; the starting colour comes back when none does. True on success.
    bool Recolour(BoardCell* cell, Tarvik::List<LevelChance*>* entries, bool wantLine);
    // A fresh element of the cell's kind and current colour, mapped to the same drop record.
    void Renew(BoardCell* cell, DropRecord* record);
};
} // namespace Game
