/*
 * Holds the counting machinery that the mission handlers share, and the factory that picks a
 * handler from a definition's kind. A derived handler passes each new count to SetCount, which
 * sends the progress text and then asks the virtual get_IsCompleted whether to raise Completed.
 * ScanBoard and WalkMap hand board cells to a visitor, the first within the definition's scope and
 * without empty cells. The factory returns a handler that is not yet counting: Start comes next,
 * and Dispose ends its notices.
 */
#include "game/meta/MissionHandlers.h"

#include "game/board/model/BoardCell.h"
#include "game/board/model/HealthRules.h"
#include "game/board/model/IDamageable.h"
#include "game/board/model/LevelData.h"
#include "game/meta/MissionDefinitions.h"
#include "game/meta/MissionKinds.h"
#include "game/util/GameImage.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

#include <string>

namespace Game
{
// Raises instead of returning null, so callers can use the result without a test of their own.
IDamageable* ElementNotice::Markable()
{
    auto* markable = dynamic_cast<IDamageable*>(Tarvik::Ref<Tarvik::Object>(Target).operator->());
    if (markable == nullptr)
        Tarvik::Throw<Tarvik::InvalidCastException>("The notice's object takes no mission mark.");
    return markable;
}

// Goes through Markable, so asking about an object that takes no mark raises an exception instead
// of answering false.
bool ElementNotice::IsMarked()
{
    const OptionalBool& mark = Markable()->get_Verdict();
    return mark.HasValue && mark.Value;
}

// Reads the target through the virtual getter, so an overriding handler's target is the one shown.
// A target of 5 with a count of 2 gives "3".
Tarvik::String* TypedHandler::get_ProgressText()
{
    return Tarvik::String::New(std::to_string(get_Target() - Count));
}

// Drops the callbacks only. Handlers that listen to the bus override this and remove their
// subscriptions after calling it, so a count arriving in between reaches no listener.
void TypedHandler::Dispose()
{
    ProgressChanged = nullptr;
    Completed = nullptr;
}

void TypedHandler::RaiseProgress()
{
    if (ProgressChanged != nullptr)
        ProgressChanged->Invoke(get_ProgressText());
}

// The count is stored first because both the progress text and the completion test read it.
void TypedHandler::SetCount(int32_t value)
{
    Count = value;
    RaiseProgress();
    // The completion test comes first so that it runs even without a listener. Some handlers
    // rescan the board, reset the target or move the stage in it, and swapping the two conditions
    // would skip that work.
    if (get_IsCompleted() && Completed != nullptr)
        Completed->Invoke();
}

Zorva::Kits::SignalBus* TypedHandler::Bus()
{
    return ResolveSignalBus(m_Bus);
}

// The visitor can't stop the scan early. It may rely on the cell being non-null and not empty,
// which is what lets the handlers read the cell's element directly.
void TypedHandler::ScanBoard(const std::function<void(BoardCell*)>& visit)
{
    LevelData* board = Tarvik::Ref<LevelData>(m_Board).operator->();
    const bool global = Tarvik::Ref<MissionDefinition>(Definition)->Global;
    const int32_t rows = global ? board->get_RowCount() : board->get_StageHeight();
    const int32_t columns = global ? board->get_ColumnCount() : board->get_StageWidth();
    for (int32_t row = 0; row < rows; ++row)
        for (int32_t column = 0; column < columns; ++column)
        {
            // Row and column count from the stage window's own origin in GetStageCell and from the
            // map's in GetCellAt, so bounds and getter have to be chosen by the same flag.
            BoardCell* cell = global ? board->GetCellAt(row, column) : board->GetStageCell(row, column);
            if (!Tarvik::Ref<BoardCell>(cell)->get_IsEmpty())
                visit(cell);
        }
}

// Ignores the Global flag. Visitors have to test for an empty cell themselves before they need its
// element.
void TypedHandler::WalkMap(const std::function<void(BoardCell*)>& visit)
{
    LevelData* board = Tarvik::Ref<LevelData>(m_Board).operator->();
    const int32_t rows = board->get_RowCount();
    const int32_t columns = board->get_ColumnCount();
    for (int32_t row = 0; row < rows; ++row)
        for (int32_t column = 0; column < columns; ++column)
            visit(Tarvik::Ref<BoardCell>(board->GetCellAt(row, column)).operator->());
}

namespace
{
// A checked cast: a definition whose kind number and class disagree raises here instead of
// reaching the wrong handler.
template <class D> D* DefinitionAs(MissionDefinition* definition)
{
    return Tarvik::Cast<D>(definition);
}
} // namespace

// The switch uses the number from get_Kind, then the cast confirms the class. Constructors may
// read the definition's amount at once, so the definition has to be filled before this call.
TypedHandler* MissionHandlerFactory::Create(LevelData* board, MissionDefinition* definition)
{
    const int32_t kind = Tarvik::Ref<MissionDefinition>(definition)->get_Kind();
    switch (kind)
    {
    case ElementCountMission::kKind:
        return Tarvik::New<ElementCountHandler>(board, DefinitionAs<ElementCountMission>(definition));
    case SpawnClearMission::kKind:
        return Tarvik::New<SpawnClearHandler>(board, DefinitionAs<SpawnClearMission>(definition));
    case SubItemCountMission::kKind:
        return Tarvik::New<SubItemCountHandler>(board, DefinitionAs<SubItemCountMission>(definition));
    case UnitCountMission::kKind:
        return Tarvik::New<UnitCountHandler>(board, DefinitionAs<UnitCountMission>(definition));
    case SpawnTotalMission::kKind:
        return Tarvik::New<SpawnTotalHandler>(board, DefinitionAs<SpawnTotalMission>(definition));
    case AmountCollectMission::kKind:
        return Tarvik::New<AmountCollectHandler>(board, DefinitionAs<AmountCollectMission>(definition));
    case RemainingValueMission::kKind:
        return Tarvik::New<RemainingValueHandler>(board, DefinitionAs<RemainingValueMission>(definition));
    case LimitedSpawnMission::kKind:
        return Tarvik::New<LimitedSpawnHandler>(board, DefinitionAs<LimitedSpawnMission>(definition));
    case CellItemCountMission::kKind:
        return Tarvik::New<CellItemCountHandler>(board, DefinitionAs<CellItemCountMission>(definition));
    default:
        ThrowUnknownMissionKind(kind);
    }
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(ElementNotice, kGameImage, "Game", "ElementNotice")
{
    r.Field("Target", &ElementNotice::Target);
    r.Field("Cell", &ElementNotice::Cell);
    r.Field("Code", &ElementNotice::Code);
}
TARVIK_REGISTER(ITypedHandler, kGameImage, "Game", "ITypedHandler")
{
    r.Method("get_ProgressChanged", &ITypedHandler::get_ProgressChanged);
    r.Method("set_ProgressChanged", &ITypedHandler::set_ProgressChanged);
    r.Method("get_Completed", &ITypedHandler::get_Completed);
    r.Method("set_Completed", &ITypedHandler::set_Completed);
    // The target is exposed through its accessors and not as a field, since a handler may override
    // them.
    r.Method("get_Target", &ITypedHandler::get_Target);
    r.Method("set_Target", &ITypedHandler::set_Target);
    r.Method("get_ProgressText", &ITypedHandler::get_ProgressText);
    r.Method("get_IsCompleted", &ITypedHandler::get_IsCompleted);
    r.Method("get_Definition", &ITypedHandler::get_Definition);
    r.Method("Dispose", &ITypedHandler::Dispose);
    r.Method("Start", &ITypedHandler::Start);
    r.Method("MarkIfTarget", &ITypedHandler::MarkIfTarget);
}
TARVIK_REGISTER(TypedHandler, kGameImage, "Game", "TypedHandler")
{
    r.Flags(Tarvik::TypeAttributes::Abstract);
    r.Implements<ITypedHandler>();
    r.Field("ProgressChanged", &TypedHandler::ProgressChanged);
    r.Field("Completed", &TypedHandler::Completed);
    r.Field("Definition", &TypedHandler::Definition);
    r.Field("Count", &TypedHandler::Count);
    r.Method("get_Count", &TypedHandler::get_Count);
}
TARVIK_REGISTER(MissionHandlerFactory, kGameImage, "Game", "MissionHandlerFactory")
{
    r.Method("Create", &MissionHandlerFactory::Create);
}
