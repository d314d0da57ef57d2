#include "game/board/steps/DefeatedUnitSweepStep.h"

#include "game/board/config/BattleRecords.h"
#include "game/board/model/BoardCell.h"
#include "game/board/model/CellEffects.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/UnitElement.h"
#include "game/board/steps/BoardDelay.h"
#include "game/util/GameImage.h"
#include "game/util/ViewRegistry.h"
#include "game/views/ColouredElement.h"
#include "game/views/UnitViews.h"

#include "Tarvik/Registration.h"

#include <algorithm>
#include <string>

using namespace Game;

namespace
{
// A unit standing with health below 1; most cells hold a coloured piece, which is no unit: told by its class
// without the search of its bases.
UnitElement* FallenUnit(ElementBase* element, const Tarvik::Class* coloured)
{
    auto* unit = element == nullptr || element->GetClass() == coloured ? nullptr : Tarvik::As<UnitElement>(element);
    return unit != nullptr && unit->get_Health() < 1 ? unit : nullptr;
}

// The cell's first cover, the only one a sweep looks at; none when it has none.
CellEffectKind5* FirstCover(BoardCell* cell)
{
    if (cell->get_Effects()->Count() == 0)
        return nullptr;
    for (CellEffectBase* layer : *cell->get_Effects())
        if (auto* cover = Tarvik::As<CellEffectKind5>(layer))
            return cover;
    return nullptr;
}

// Nothing outside the stage that a sweep would take off were it in the stage: no fallen unit, no spent first
// cover. An element may come into the stage without its health changing. The cells of the stage are those a
// sweep that took nothing has just read.
bool NothingFallenOutsideTheStage(LevelData* board, const Tarvik::Class* coloured)
{
    BoardMap* map = Tarvik::Ref<BoardMap>(board->get_Map()).operator->();
    const int32_t rows = map->GetLength(0);
    const int32_t columns = map->GetLength(1);
    const ZorvaEngine::Vector2Int from =
        ZorvaEngine::Vector2Int(0, 0) - board->ToStageLocal(ZorvaEngine::Vector2Int(0, 0));
    const int32_t height = board->get_StageHeight();
    const int32_t width = board->get_StageWidth();
    // The whole map straight from its array; a row through the stage passes over the stage's columns.
    BoardCell* const* cells = map->Cells();
    for (int32_t row = 0; row < rows; ++row)
    {
        const bool throughStage = row >= from.m_Y && row < from.m_Y + height;
        for (int32_t column = 0; column < columns; ++column)
        {
            if (throughStage && column >= from.m_X && column < from.m_X + width)
            {
                column = from.m_X + width - 1;
                continue;
            }
            BoardCell* cell = cells[row * columns + column];
            if (cell == nullptr)
                continue;
            ElementBase* element = cell->Element;
            if (auto* unit =
                    element == nullptr || element->GetClass() == coloured ? nullptr : Tarvik::As<UnitElement>(element))
            {
                // A part without a unit to answer for its health is not asked here (the asking raises): it keeps
                // the sweeps looking.
                auto* part = Tarvik::As<ElementKind6>(unit);
                if (part != nullptr && Tarvik::As<UnitElement>(part->Owner) == nullptr)
                    return false;
                if (unit->get_Health() < 1)
                    return false;
            }
            if (CellEffectKind5* cover = FirstCover(cell); cover != nullptr && cover->get_Health() < 1)
                return false;
        }
    }
    return true;
}
} // namespace

bool DefeatedUnitSweepStep::StillClean(LevelData* board, bool decided) const
{
    return m_Clean && m_CleanFalls == HealthFalls::Standing() && m_CleanLevel == board &&
           m_CleanMap == board->get_Map() && (m_CleanWithCovers || decided) &&
           m_CleanFrom == board->ToStageLocal(ZorvaEngine::Vector2Int(0, 0)) &&
           m_CleanWidth == board->get_StageWidth() && m_CleanHeight == board->get_StageHeight();
}

int32_t DefeatedUnitSweepStep::Sweep(Tarvik::List<ElementView*>*& breaks)
{
    LevelData* board = Tarvik::Ref<LevelData>(Board).operator->();
    const bool decided = Tarvik::Ref<BattleProgress>(board->get_Runtime())->FastMode;
    // Nothing fell since a sweep found nothing fallen anywhere on the map: this one would find nothing either.
    if (StillClean(board, decided))
        return 0;
    // Most sweeps find no fallen part: the list of the units handled is made by the first.
    Tarvik::List<UnitElement*>* handled = nullptr;
    int32_t longest = 0;
    bool took = false;
    // Nothing in the sweep changes the stage: its size is read once. A stage inside the map (as every stage is)
    // is read from the map's array row by row; only one reaching past the map is read cell by cell, raising where
    // the map does.
    const int32_t height = board->get_StageHeight();
    const int32_t width = board->get_StageWidth();
    BoardMap* map = Tarvik::Ref<BoardMap>(board->get_Map()).operator->();
    const ZorvaEngine::Vector2Int from =
        ZorvaEngine::Vector2Int(0, 0) - board->ToStageLocal(ZorvaEngine::Vector2Int(0, 0));
    const int32_t mapColumns = map->GetLength(1);
    const bool inside =
        from.m_Y >= 0 && from.m_X >= 0 && from.m_Y + height <= map->GetLength(0) && from.m_X + width <= mapColumns;
    BoardCell* const* cells = map->Cells();
    const Tarvik::Class* coloured = ColouredElement::StaticClass();
    for (int32_t row = 0; row < height; ++row)
        for (int32_t column = 0; column < width; ++column)
        {
            BoardCell* cell =
                inside ? cells[(row + from.m_Y) * mapColumns + from.m_X + column] : board->GetCell(row, column);
            if (cell == nullptr)
                continue;
            if (UnitElement* unit = FallenUnit(cell->Element, coloured))
            {
                took = true;
                if (auto* view = board->GetElementView<PooledView>(unit->get_Uid()))
                    ViewRegistry::Register(view);
                auto* part = Tarvik::As<ElementKind6>(unit);
                auto* owner = part != nullptr ? Tarvik::As<UnitElement>(part->Owner) : nullptr;
                if (owner != nullptr && handled == nullptr)
                {
                    handled = Tarvik::New<Tarvik::List<UnitElement*>>();
                    breaks = Tarvik::New<Tarvik::List<ElementView*>>();
                }
                if (owner != nullptr && handled->IndexOf(owner) < 0)
                {
                    handled->Add(owner);
                    auto* effect = Tarvik::As<ElementView>(ViewRegistry::Spawn(
                        Tarvik::String::New(kBreakPrefix + owner->get_Pid()->ToUtf8()), &ElementView::Make));
                    if (effect != nullptr)
                    {
                        longest = std::max(longest, owner->get_BreakEffectMs());
                        effect->PlayAnimation(Tarvik::String::New(kBreakClip), false, 1.0f);
                        breaks->Add(effect);
                    }
                }
                cell->SetElement(nullptr);
            }
            if (decided)
                continue;
            CellEffectKind5* cover = FirstCover(cell);
            if (cover != nullptr && cover->get_Health() < 1)
            {
                took = true;
                cell->get_Effects()->Remove(cover);
                BoardCell::MarkBoardChanged();
                if (auto* layers = board->GetCellView<UnitView>(cell->get_Id()))
                    layers->RemovePart(cover->get_TypeId());
            }
        }
    // A sweep that took something may have uncovered more for the next one (a second spent cover).
    m_Clean = !took && NothingFallenOutsideTheStage(board, coloured);
    m_CleanFalls = HealthFalls::Standing();
    m_CleanLevel = board;
    m_CleanMap = board->get_Map();
    m_CleanWithCovers = !decided;
    m_CleanFrom = board->ToStageLocal(ZorvaEngine::Vector2Int(0, 0));
    m_CleanWidth = width;
    m_CleanHeight = height;
    return longest;
}

Tarvik::Task* DefeatedUnitSweepStep::Execute()
{
    Tarvik::List<ElementView*>* breaks = nullptr;
    const int32_t longest = Sweep(breaks);
    // A wait of 0 still passes the pause gate. Most sweeps start no break effect: their wait is the step's task,
    // without a routine to await it.
    if (breaks == nullptr)
        return BoardDelay::WaitAgain(m_Delay, longest);
    return GiveBack(breaks, longest);
}

Tarvik::Async<> DefeatedUnitSweepStep::GiveBack(Tarvik::List<ElementView*>* breaks, int32_t longest)
{
    co_await BoardDelay::WaitAgain(m_Delay, longest);
    for (ElementView* effect : *breaks)
        ViewRegistry::Register(effect);
}

void DefeatedUnitSweepStep::BeginLevel(LevelData* board)
{
    BoardStep::BeginLevel(board);
    Board = board;
    m_Clean = false;
}

TARVIK_REGISTER(DefeatedUnitSweepStep, kGameImage, "Game", "DefeatedUnitSweepStep")
{
    r.Field("Board", &DefeatedUnitSweepStep::Board);
    r.Method("Execute", &DefeatedUnitSweepStep::Execute);
}
