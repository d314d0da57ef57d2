/*
 * Turns piece taps that arrive by signal at any moment into one CellTappedSignal, fired when the
 * step runs. OnPieceTapped just notes the tap, and Execute looks up its cell on the board and then
 * hands over to the base step.
 */
#include "game/board/steps/CellTapRelayStep.h"

#include "game/board/model/LevelData.h"
#include "game/board/ui/BoardSignals.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Signals/SignalBus.h"

#include "Tarvik/Registration.h"

using namespace Game;

CellTapRelayStep::CellTapRelayStep(LevelData* board) : Board(board)
{
    m_Tapped = Tarvik::Action<PieceTappedSignal*>::Create(this, &CellTapRelayStep::OnPieceTapped);
    SignalBus->Subscribe<PieceTappedSignal>(m_Tapped);
}

void CellTapRelayStep::BeginLevel(LevelData* board)
{
    BoardStep::BeginLevel(board);
    Board = board;
    Pending = false;
    LastTap = nullptr;
    SignalBus->Subscribe<PieceTappedSignal>(m_Tapped);
}

void CellTapRelayStep::CleanUp()
{
    BoardStep::CleanUp();
    SignalBus->Unsubscribe<PieceTappedSignal>(m_Tapped);
}

void CellTapRelayStep::OnPieceTapped(PieceTappedSignal* signal)
{
    LastTap = signal;
    Pending = true;
}

Tarvik::Task* CellTapRelayStep::Execute()
{
    // A tap noted while the step is not active stays pending until a run finds it active.
    if (Pending && Active && LastTap != nullptr)
    {
        auto* tapped = Tarvik::New<CellTappedSignal>();
        tapped->Cell = Tarvik::Ref<LevelData>(Board)->GetCellChecked(LastTap->Position);
        // Cleared before the signal goes out, so a tap noted while listeners handle it is kept for
        // the next run.
        Pending = false;
        SignalBus->Fire(tapped);
    }
    return BoardStep::Execute();
}

TARVIK_REGISTER(CellTapRelayStep, kGameImage, "Game", "CellTapRelayStep")
{
    r.Field("Grid", &CellTapRelayStep::Board);
    r.Field("Pending", &CellTapRelayStep::Pending);
    r.Field("LastTap", &CellTapRelayStep::LastTap);
    r.Field("tapped", &CellTapRelayStep::m_Tapped);
    r.Method("Execute", &CellTapRelayStep::Execute);
}
