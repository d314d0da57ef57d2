#include "game/board/steps/BoardBackdropStep.h"

#include "game/board/model/LevelData.h"
#include "game/board/steps/BoardDelay.h"
#include "game/ui/windows/PopupService.h"
#include "game/util/GameImage.h"
#include "game/util/ViewRegistry.h"
#include "game/views/UnitViews.h"

#include "Platform/Kits/Injection/DiContainer.h"
#include "Platform/Kits/Injection/ProjectContext.h"

#include "Tarvik/Registration.h"
#include "Tarvik/TypeOf.h"

#include <string>

using namespace Game;

Tarvik::Task* BoardBackdropStep::Execute()
{
    return Run();
}

Tarvik::Async<> BoardBackdropStep::Run()
{
    LevelData* board = Tarvik::Ref<LevelData>(Board).operator->();
    Backdrop = Tarvik::As<UnitView>(ViewRegistry::Spawn(Tarvik::String::New(kBackdropKey), &UnitView::Make));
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
    Zorva::Kits::DiContainer* container = Zorva::Kits::ProjectContext::Get()->get_Container();
    PopupService* screens =
        container->HasBinding(Tarvik::TypeOf<PopupService>()) ? container->Resolve<PopupService>() : nullptr;
    co_await BoardDelay::Wait(kScreenPauseMs);
    if (screens != nullptr)
        screens->Open(kFirstBattleScreen);
}

void BoardBackdropStep::CleanUp()
{
    BoardStep::CleanUp();
    if (Backdrop != nullptr)
        ViewRegistry::Register(Backdrop);
    Backdrop = nullptr;
}

TARVIK_REGISTER(BoardBackdropStep, kGameImage, "Game", "BoardBackdropStep")
{
    r.Field("Board", &BoardBackdropStep::Board);
    r.Field("Backdrop", &BoardBackdropStep::Backdrop);
    r.Method("Execute", &BoardBackdropStep::Execute);
}
