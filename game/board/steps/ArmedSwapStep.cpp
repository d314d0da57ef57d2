/*
 * Carries out the player's pending move as a swap of two cells while the step is armed, and
 * otherwise leaves the turn to the base step. A toggle signal flips the armed state, and the
 * result is published as SwapArmedSignal. Execute first checks the remaining turns and then runs
 * Swap, which either grants the reward of a full meter or slides both views, waits and exchanges
 * the elements.
 */
#include "game/board/steps/ArmedSwapStep.h"

#include "game/board/config/BattleRecords.h"
#include "game/board/model/BoardCell.h"
#include "game/board/model/ElementBase.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/LevelRecords.h"
#include "game/board/steps/BoardDelay.h"
#include "game/board/ui/BoardSignals.h"
#include "game/ui/windows/PopupService.h"
#include "game/util/GameImage.h"
#include "game/views/UnitViews.h"

#include "Platform/Kits/Injection/DiContainer.h"
#include "Platform/Kits/Injection/ProjectContext.h"
#include "Platform/Kits/Signals/SignalBus.h"
#include "ScriptAPI/Core/Mathf.h"

#include "Tarvik/Registration.h"
#include "Tarvik/TypeOf.h"

using namespace Game;

ArmedSwapStep::ArmedSwapStep(LevelData* board) : Board(board)
{
    Zorva::Kits::DiContainer* container = Zorva::Kits::ProjectContext::Get()->get_Container();
    // The popup service is optional: without a binding Screens stays null and the reward is
    // granted without its screen.
    if (container->HasBinding(Tarvik::TypeOf<PopupService>()))
        Screens = container->Resolve<PopupService>();
    m_Toggle = Tarvik::Action<>::Create(this, &ArmedSwapStep::ToggleArmed);
    SignalBus->Subscribe<SwapToggleSignal>(m_Toggle);
}

void ArmedSwapStep::BeginLevel(LevelData* board)
{
    BoardStep::BeginLevel(board);
    Board = board;
    Zorva::Kits::DiContainer* container = Zorva::Kits::ProjectContext::Get()->get_Container();
    Screens = container->HasBinding(Tarvik::TypeOf<PopupService>()) ? container->Resolve<PopupService>() : nullptr;
    // The reward and cells of the last level are dropped, so none of its objects are held over
    // into the new one.
    Reward = nullptr;
    FirstCell = nullptr;
    SecondCell = nullptr;
    SignalBus->Subscribe<SwapToggleSignal>(m_Toggle);
}

void ArmedSwapStep::CleanUp()
{
    BoardStep::CleanUp();
    SignalBus->Unsubscribe<SwapToggleSignal>(m_Toggle);
}

void ArmedSwapStep::Publish()
{
    auto* signal = Tarvik::New<SwapArmedSignal>();
    signal->Armed = Armed;
    SignalBus->Fire(signal);
}

void ArmedSwapStep::ToggleArmed()
{
    // The base versions are called by name because this class's Disarm publishes by itself; using
    // it here would send the signal twice.
    if (Armed)
        BoardStep::Disarm();
    else
        BoardStep::Arm();
    Publish();
}

void ArmedSwapStep::Disarm()
{
    BoardStep::Disarm();
    Publish();
}

Tarvik::Task* ArmedSwapStep::Execute()
{
    LevelData* board = Tarvik::Ref<LevelData>(Board).operator->();
    // With no turns left, completion is reported with 8 and the swap is disarmed, so a pending
    // move is not played. A board without a Turns record skips this test.
    if (board->Turns != nullptr && board->Turns->Turns <= 0)
    {
        Tarvik::Ref<Tarvik::Action<int32_t>>(get_OnCompleted())->Invoke(8);
        Disarm();
        return BoardStep::Execute();
    }
    if (!Armed)
        return BoardStep::Execute();
    return Swap();
}

void ArmedSwapStep::MoveElementView(BoardCell* cell, BoardCell* to)
{
    // The view is found through the element now in the cell, so this must run before the elements
    // are exchanged. An empty cell has nothing to move.
    ElementBase* element = cell->Element;
    if (element == nullptr)
        return;
    auto* view = Tarvik::Ref<LevelData>(Board)->GetElementView<UnitView>(element->get_Uid());
    if (view != nullptr)
        view->MoveTo(static_cast<float>(to->Position.m_X), static_cast<float>(to->Position.m_Y), kMoveSeconds, 1.0f);
}

Tarvik::Async<> ArmedSwapStep::Swap()
{
    LevelData* board = Tarvik::Ref<LevelData>(Board).operator->();
    BattleProgress* progress = Tarvik::Ref<BattleProgress>(board->get_Runtime()).operator->();
    PendingMove* move = progress->Pending;
    if (move == nullptr)
        co_return;
    CbSettings* meter = board->CbData;
    // The meter value is a float and Max is converted to one, so fullness is tested with a
    // tolerance and not with ==.
    if (meter != nullptr && ZorvaEngine::Mathf::Approximately(meter->get_Value(), static_cast<float>(meter->Max)))
    {
        // The move stays pending: the reward takes this turn.
        Reward = Tarvik::New<MeterRewardSignal>();
        Reward->Screen = kRewardScreen;
        Reward->Kind = 1;
        SignalBus->Fire(Reward);
        co_await BoardDelay::Wait(kRewardPauseMs);
        if (Screens != nullptr)
            Screens->Show(kRewardScreen, Reward);
        Tarvik::Ref<Tarvik::Action<int32_t>>(get_OnCompleted())->Invoke(2);
        co_return;
    }
    FirstCell = board->GetCell(move->Position);
    // The partner lies one Direction back from the move's position: position (3, 4) with direction
    // (1, 0) pairs it with (2, 4).
    SecondCell = board->GetCell(move->Position - move->Direction);
    if (FirstCell == nullptr || SecondCell == nullptr)
    {
        // A move that points off the board is dropped, with no completion reported and no move
        // signal sent.
        progress->Pending = nullptr;
        co_return;
    }
    MoveElementView(FirstCell, SecondCell);
    MoveElementView(SecondCell, FirstCell);
    // The model changes only after the pause, so the views get time to slide before the cells hold
    // their new elements.
    co_await BoardDelay::Wait(kPauseMs);
    BoardCell::SwapElements(FirstCell, SecondCell);
    Tarvik::Ref<Tarvik::Action<int32_t>>(get_OnCompleted())->Invoke(2);
    SignalBus->Fire(Tarvik::New<MoveMadeSignal>());
    // Cleared last, so this step leaves the move in place while the completion handler and the
    // MoveMadeSignal are called.
    progress->Pending = nullptr;
}

TARVIK_REGISTER(ArmedSwapStep, kGameImage, "Game", "ArmedSwapStep")
{
    r.Field("Board", &ArmedSwapStep::Board);
    r.Field("Screens", &ArmedSwapStep::Screens);
    r.Field("Reward", &ArmedSwapStep::Reward);
    r.Field("FirstCell", &ArmedSwapStep::FirstCell);
    r.Field("SecondCell", &ArmedSwapStep::SecondCell);
    r.Field("toggle", &ArmedSwapStep::m_Toggle);
    r.Method("Execute", &ArmedSwapStep::Execute);
    r.Method("ToggleArmed", &ArmedSwapStep::ToggleArmed);
}
