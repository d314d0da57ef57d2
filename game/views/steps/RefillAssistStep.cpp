/*
 * Tilts the colours of newly dropped elements away from runs or towards them. Start adds the
 * battle's bonus to the level's base value, and Execute turns the sum, less a decay for earlier
 * refills, into a strength: up to 100 it breaks up some runs the drops formed, above 100 it tries
 * to create some. Both ways use Recolour, which tries colours in place, and then Renew, which
 * swaps in a new element and keeps its drop record reachable.
 */
#include "game/views/steps/RefillAssistStep.h"

#include "game/board/config/BattleRecords.h"
#include "game/board/model/BoardFactory.h"
#include "game/board/model/BoardQueries.h"
#include "game/board/model/BoardRandom.h"
#include "game/board/model/ElementBase.h"
#include "game/board/model/LevelData.h"
#include "game/board/ui/BoardSignals.h"
#include "game/util/GameImage.h"
#include "game/util/GameLog.h"
#include "game/views/steps/SpawnerStep.h"

#include "Platform/Kits/Signals/SignalBus.h"

#include "Tarvik/Registration.h"
#include "Tarvik/Task.h"

#include <algorithm>
#include <string>
#include <vector>

using namespace Game;

namespace
{
bool OnLine(BoardCell* cell, LevelData* board)
{
    return BoardQueries::HasRun(cell, board);
}
} // namespace

RefillAssistStep::RefillAssistStep(LevelData* board) : Board(board)
{
    // The handler must exist before Start subscribes it; CleanUp unsubscribes this same object.
    m_OnGameEvent = Tarvik::Action<GameEventSignal*>::Create(this, &RefillAssistStep::OnGameEvent);
    Start();
}

void RefillAssistStep::BeginLevel(LevelData* board)
{
    BoardStep::BeginLevel(board);
    Board = board;
    AssistLevel = -1.0f;
    DecayCount = 0;
    Start();
}

void RefillAssistStep::Start()
{
    SignalBus->Subscribe<GameEventSignal>(m_OnGameEvent);
    LevelData* level = Tarvik::Ref<LevelData>(Board).operator->();
    BattleProgress* progress = Tarvik::Ref<BattleProgress>(level->get_Runtime()).operator->();
    progress->Assist = std::min(kMaxBonus, progress->Assist);
    // Here -1 marks an unset base. A bonus turns it into 100, so base -1 with bonus 20 gives level
    // 120.
    if (level->PredictValue == -1.0f && progress->Assist > 0)
        level->PredictValue = 100.0f;
    // An unset base with no bonus leaves the sum at -1: no assist.
    AssistLevel = level->PredictValue + static_cast<float>(progress->Assist);
    LogDiagnosticLine(
        [&]
        {
            return "Refill assist: base " + std::to_string(level->PredictValue) + ", bonus " +
                   std::to_string(progress->Assist) + ", level " + std::to_string(AssistLevel);
        });
}

void RefillAssistStep::CleanUp()
{
    BoardStep::CleanUp();
    SignalBus->Unsubscribe<GameEventSignal>(m_OnGameEvent);
}

void RefillAssistStep::OnGameEvent(GameEventSignal* signal)
{
    if (signal != nullptr && signal->Kind == kResetEvent)
        DecayCount = 0;
}

float RefillAssistStep::AssistValue()
{
    if (Tarvik::Ref<BattleProgress>(Tarvik::Ref<LevelData>(Board)->get_Runtime())->FastMode)
        return 0.0f;
    // Each counted refill takes off a quarter of the level: 80 gives 80, 60, 40, 20 and 0 for
    // counts 0 to 4, then negative values.
    return AssistLevel + AssistLevel * -0.25f * static_cast<float>(DecayCount);
}

// Tells a new drop from an element already on the board: null means no cell, an empty one, or no
// pending fall, and callers leave such cells alone.
DropRecord* RefillAssistStep::RecordOf(BoardCell* cell)
{
    if (cell == nullptr || cell->get_IsEmpty())
        return nullptr;
    DropRecord* record = nullptr;
    Board->get_Runtime()->PendingFalls->TryGetValue(cell->Element->get_Uid(), record);
    return record;
}

void RefillAssistStep::Renew(BoardCell* cell, DropRecord* record)
{
    Tarvik::Dictionary<int32_t, DropRecord*>* pending = Board->get_Runtime()->PendingFalls;
    ElementBase* old = cell->Element;
    // Records are keyed by Uid, so the old key is removed and the same record stored under the new
    // element's Uid; otherwise RecordOf would lose it.
    pending->Remove(old->get_Uid());
    cell->SetElement(SpawnerStep::CreateElement(old->get_UnitId(), old->ColorId));
    pending->Set(cell->Element->get_Uid(), record);
}

Tarvik::Task* RefillAssistStep::Execute()
{
    if (AssistLevel == -1.0f)
    {
        LogDiagnosticLine([] { return "Refill assist: none configured"; });
        return BoardStep::Execute();
    }
    LevelData* level = Tarvik::Ref<LevelData>(Board).operator->();
    const float v = AssistValue();
    if (v <= 100.0f)
    {
        for (int32_t row = level->get_RowCount() - 1; row >= 0; --row)
            for (int32_t column = level->get_ColumnCount() - 1; column >= 0; --column)
            {
                BoardCell* cell = level->GetCellAt(row, column);
                DropRecord* record = RecordOf(cell);
                if (record == nullptr)
                    continue;
                // A run is left alone when the draw is at or below v: at 60 about four in ten go
                // to AvoidLine, at 100 none. Later cells are judged against colours already
                // changed.
                if (OnLine(cell, level) && BoardRandom::Range(0.0f, 100.0f) > v)
                    AvoidLine(cell, record->Entries);
                Renew(cell, record);
            }
    }
    else
    {
        float h = v - 100.0f;
        int32_t n = 0;
        while (h > 0.0f)
        {
            // More than 100 left is a sure line, the rest a chance: v = 250 gives h = 150, one
            // sure line, then h = 50, a second about half the time.
            if (h > 100.0f || h > static_cast<float>(BoardRandom::Range(0, 100)))
                ++n;
            h -= 100.0f;
        }
        if (n > 0)
            MakeLines(n);
    }
    // Counted after the strength was used, so the first refill after a reset runs at the full
    // level. A pass with no pending falls adds no decay.
    if (level->get_Runtime()->PendingFalls->Count() > 0)
        ++DecayCount;
    return BoardStep::Execute();
}

// Draws untried colours for the same unit, by weight, until the cell's run state equals wantLine.
// Each draw joins the tried list, so the loop ends: colour 2 with entries for 2, 3 and 5 allows at
// most two draws. On failure, or with null entries, the first colour is put back.
bool RefillAssistStep::Recolour(BoardCell* cell, Tarvik::List<LevelChance*>* entries, bool wantLine)
{
    ElementBase* element = cell->Element;
    std::vector<int32_t> tried{element->ColorId};
    const auto isTried = [&tried](int32_t colour)
    { return std::find(tried.begin(), tried.end(), colour) != tried.end(); };
    auto* choices = Tarvik::New<Tarvik::List<LevelChance*>>();
    while (entries != nullptr)
    {
        bool untried = false;
        for (LevelChance* entry : *entries)
            untried |= !isTried(entry->ColorId);
        if (!untried)
            break;
        choices->Clear();
        for (LevelChance* entry : *entries)
            if (entry->Chance > 0.0f && entry->UnitId == element->get_UnitId() && entry->ColorId != 0 &&
                !isTried(entry->ColorId))
                choices->Add(entry);
        if (choices->Count() == 0)
            break;
        LevelChance* chosen = BoardFactory::DrawWeighted(choices);
        tried.push_back(chosen->ColorId);
        element->ColorId = chosen->ColorId;
        // The colour is written straight to the element, so the change is announced before OnLine
        // examines the board again.
        BoardCell::MarkBoardChanged();
        if (OnLine(cell, Board) == wantLine)
            return true;
    }
    element->ColorId = tried.front();
    BoardCell::MarkBoardChanged();
    return false;
}

void RefillAssistStep::AvoidLine(BoardCell* cell, Tarvik::List<LevelChance*>* entries)
{
    // The result is ignored: when no colour avoids a run, the cell keeps its old one.
    Recolour(cell, entries, false);
}

void RefillAssistStep::MakeLines(int32_t count)
{
    LevelData* level = Tarvik::Ref<LevelData>(Board).operator->();
    auto* candidates = Tarvik::New<Tarvik::List<BoardCell*>>();
    for (int32_t row = level->get_RowCount() - 1; row >= 0; --row)
        for (int32_t column = level->get_ColumnCount() - 1; column >= 0; --column)
        {
            BoardCell* cell = level->GetCellAt(row, column);
            if (RecordOf(cell) != nullptr && level->IsCellInCurrentStage(cell) && !OnLine(cell, level))
                candidates->Add(cell);
        }
    while (count >= 1 && candidates->Count() > 0)
    {
        const int32_t k = BoardRandom::Range(0, candidates->Count());
        BoardCell* cell = (*candidates)[k];
        DropRecord* record = RecordOf(cell);
        if (Recolour(cell, record->Entries, true))
        {
            LogDiagnosticLine(
                [cell]
                {
                    return "Refill assist: line made at " + std::to_string(cell->Position.m_X) + " " +
                           std::to_string(cell->Position.m_Y);
                });
            Renew(cell, record);
            --count;
        }
        // The cell leaves the list after success and failure alike, so the loop ends even when
        // fewer than count lines can be made.
        candidates->RemoveAt(k);
    }
}

TARVIK_REGISTER(RefillAssistStep, kGameImage, "Game", "RefillAssistStep")
{
    r.Field("Board", &RefillAssistStep::Board);
    r.Field("AssistLevel", &RefillAssistStep::AssistLevel);
    r.Field("DecayCount", &RefillAssistStep::DecayCount);
    r.Field("onGameEvent", &RefillAssistStep::m_OnGameEvent);
    r.Method("OnGameEvent", &RefillAssistStep::OnGameEvent);
    r.Method("AssistValue", &RefillAssistStep::AssistValue);
    r.Method("MakeLines", &RefillAssistStep::MakeLines);
    r.Method("AvoidLine", &RefillAssistStep::AvoidLine);
}
