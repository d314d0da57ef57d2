#include "game/board/steps/BoardBackdropStep.h"

#include "game/board/model/LevelData.h"
#include "game/board/steps/BoardDelay.h"
#include "game/util/GameImage.h"
#include "game/util/ViewRegistry.h"
#include "game/views/UnitViews.h"

#include "Tarvik/Registration.h"

#include <string>

using namespace Game;

Tarvik::Task* BoardBackdropStep::Execute()
{
    return Run();
}

Tarvik::Async<> BoardBackdropStep::Run()
{
    LevelData* board = Tarvik::Ref<LevelData>(Board).operator->();
    // One key object for every level: the pool finds a key it has seen by identity, without hashing its text.
    static Tarvik::String* const s_BackdropKey = Tarvik::String::New(kBackdropKey);
    Backdrop = Tarvik::As<UnitView>(ViewRegistry::Spawn(s_BackdropKey, &UnitView::Make));
    if (Backdrop != nullptr)
    {
        // In front of the camera, one row below the board's layout offset.
        Backdrop->PlaceAt(0.0f, -1.0f);
        LevelStage* last = board->Stages != nullptr && board->Stages->Count() > 0
                               ? (*board->Stages)[board->Stages->Count() - 1]
                               : nullptr;
        const int32_t lastRow = last != nullptr ? last->To.m_Y - 1 : board->get_RowCount() - 1;
        Backdrop->Note("layout " + std::to_string(board->get_RowCount() - 1 - lastRow) + " " +
                       std::to_string(board->get_StageWidth()) + " " + std::to_string(board->get_StageHeight()));
    }
    // The pause before the first battle screen. That screen belongs to a screen service of its own, which the
    // game does not have yet; id 1 among the popups is the loading screen, which would cover the board for good.
    co_await BoardDelay::WaitAgain(m_Delay, kScreenPauseMs);
}

void BoardBackdropStep::CleanUp()
{
    BoardStep::CleanUp();
    if (Backdrop != nullptr)
        ViewRegistry::Register(Backdrop);
    Backdrop = nullptr;
}

void BoardBackdropStep::BeginLevel(LevelData* board)
{
    BoardStep::BeginLevel(board);
    Board = board;
    Backdrop = nullptr;
}

TARVIK_REGISTER(BoardBackdropStep, kGameImage, "Game", "BoardBackdropStep")
{
    r.Field("Board", &BoardBackdropStep::Board);
    r.Field("Backdrop", &BoardBackdropStep::Backdrop);
    r.Method("Execute", &BoardBackdropStep::Execute);
}
