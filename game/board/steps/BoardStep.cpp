/*
 * Supplies the default behaviour of a step: phases that hand back an already completed task, so a
 * sequence awaiting one moves straight on, and a level reset that touches only the step's own
 * flags.
 */
#include "game/board/steps/BoardStep.h"

#include "game/board/model/BoardCell.h"
#include "game/board/model/LevelData.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Injection/ProjectContext.h"
#include "Platform/Kits/Signals/SignalBus.h"

#include "Tarvik/Registration.h"
#include "Tarvik/Task.h"

using namespace Game;

BoardStep::BoardStep()
{
    // Resolve raises when the container has no bus.
    SignalBus = Zorva::Kits::ProjectContext::Get()->get_Container()->Resolve<Zorva::Kits::SignalBus>();
}

void BoardStep::BeginLevel(LevelData* /*board*/)
{
    // OnCompleted and SignalBus stay as they are: the sequence's BeginLevel takes steps already
    // wired to it and installs no callback again.
    Active = false;
    Armed = false;
    Enabled = false;
}

Tarvik::Task* BoardStep::Enter()
{
    // On a running board the sequence sets this flag itself, in MarkOnly or Advance, and skips the
    // call for classes that don't override Enter; anything added here must be added there too.
    Active = true;
    return Tarvik::Task::get_CompletedTask();
}

Tarvik::Task* BoardStep::Execute()
{
    return Tarvik::Task::get_CompletedTask();
}

Tarvik::Task* BoardStep::Exit()
{
    // Mirrored in the sequence just as Enter's flag is.
    Active = false;
    return Tarvik::Task::get_CompletedTask();
}

TARVIK_REGISTER(BoardStep, kGameImage, "Game", "BoardStep")
{
    // The quoted names are plain strings, so renaming a member in C++ doesn't change them.
    r.Field("SignalBus", &BoardStep::SignalBus);
    r.Field("Active", &BoardStep::Active);
    r.Field("Armed", &BoardStep::Armed);
    r.Field("Enabled", &BoardStep::Enabled);
    r.Field("OnCompleted", &BoardStep::OnCompleted);
    r.Method("get_OnCompleted", &BoardStep::get_OnCompleted);
    r.Method("set_OnCompleted", &BoardStep::set_OnCompleted);
    r.Method("Enter", &BoardStep::Enter);
    r.Method("Execute", &BoardStep::Execute);
    r.Method("Exit", &BoardStep::Exit);
    r.Method("CleanUp", &BoardStep::CleanUp);
    r.Method("Arm", &BoardStep::Arm);
    r.Method("Disarm", &BoardStep::Disarm);
    r.Method("IsReady", &BoardStep::IsReady);
    r.Method("Enable", &BoardStep::Enable);
    r.Method("Disable", &BoardStep::Disable);
    r.Method("AcceptsCell", &BoardStep::AcceptsCell);
    r.Method("BeginLevel", &BoardStep::BeginLevel);
}
