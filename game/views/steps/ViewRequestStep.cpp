/*
 * Two steps that start work elsewhere and suspend their routine on a LockCounter until a callback
 * releases it. For the turn offer the callback is the reply signal; for the camera it is the
 * tween's completion. Both callbacks release whatever counter the Lock field holds at that moment,
 * so each Run puts a fresh, acquired one there before it starts the work.
 */
#include "game/views/steps/ViewRequestStep.h"

#include "game/board/config/BattleRecords.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/LevelRecords.h"
#include "game/board/ui/BoardSignals.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Signals/SignalBus.h"
#include "Platform/Kits/Tweening/Tween.h"
#include "Platform/Kits/Tweening/TweenKit.h"

#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Transform.h"

#include "Tarvik/Registration.h"

#include <algorithm>
#include <cmath>

using namespace Game;
using Zorva::Kits::TweenKit;

namespace
{
constexpr const char* kNoCameraLine = "CameraMoveStep: no main camera; the camera move is skipped";
}

ViewRequestStep::ViewRequestStep(TurnLimit* model, int32_t parameter)
{
    m_Reply = Tarvik::Action<>::Create(this, &ViewRequestStep::OnReply);
    // The action is kept in a field because CleanUp has to unsubscribe the same object.
    SignalBus->Subscribe<TurnOfferReplySignal>(m_Reply);
    Model = model;
    Parameter = parameter;
}

void ViewRequestStep::BeginLevel(LevelData* board)
{
    BoardStep::BeginLevel(board);
    LevelData* level = Tarvik::Ref<LevelData>(board).operator->();
    Lock = Tarvik::New<LockCounter>();
    // The turn limit belongs to the level, so it is read again for each board, together with the
    // level id that the offers carry.
    Model = level->Turns;
    Pending = true;
    Parameter = Tarvik::Ref<BattleProgress>(level->get_Runtime())->LevelId;
    SignalBus->Subscribe<TurnOfferReplySignal>(m_Reply);
}

void ViewRequestStep::CleanUp()
{
    BoardStep::CleanUp();
    SignalBus->Unsubscribe<TurnOfferReplySignal>(m_Reply);
}

void ViewRequestStep::OnReply()
{
    // The reply's content is not looked at. Run judges the outcome by the turns left in the model
    // once it resumes.
    Lock->Release();
}

Tarvik::Task* ViewRequestStep::Execute()
{
    // Once the flag is set no offer goes out and the step completes at once. Run sets it below,
    // and WalkerStep sets it on the level's turn limit when its own offer is declined.
    if (Tarvik::Ref<TurnLimit>(Model)->Flag)
        return Tarvik::Task::get_CompletedTask();
    return Run();
}

Tarvik::Async<> ViewRequestStep::Run()
{
    TurnLimit* model = Model;
    Lock = Tarvik::New<LockCounter>();
    // Taken before the signal is fired, so that a listener replying from inside Fire finds a lock
    // to release.
    Lock->Acquire();
    auto* request = Tarvik::New<TurnOfferSignal>();
    request->LevelId = Parameter;
    request->Price = model->CurrentOfferValue();
    request->OffersTaken = model->OffersTaken;
    SignalBus->Fire(request);
    co_await Lock->get_Notifier();
    Pending = false;
    // With 0 turns left after the reply the flag closes the offer for good; with 5 it stays as it
    // was, and a later run of the step offers again.
    if (model->Turns <= 0)
        model->Flag = true;
}

CameraMoveStep::CameraMoveStep(IWorldPosition* target) : Target(Tarvik::AsObject(target))
{
    m_Skip = Tarvik::Action<>::Create(this, &CameraMoveStep::OnSkip);
    m_Arrived = Tarvik::Action<>::Create(this, &CameraMoveStep::OnArrived);
}

void CameraMoveStep::BeginLevel(LevelData* board)
{
    BoardStep::BeginLevel(board);
    // Only a BoardFocus depends on the board; another kind of target is kept as it was given.
    if (auto* focus = Tarvik::As<BoardFocus>(Target))
        focus->Board = board;
    Tween = nullptr;
    Lock = Tarvik::New<LockCounter>();
    Skipped = false;
}

Tarvik::Task* CameraMoveStep::Enter()
{
    SignalBus->Subscribe<BoardSkipSignal>(m_Skip);
    Skipped = false;
    return BoardStep::Enter();
}

Tarvik::Task* CameraMoveStep::Exit()
{
    SignalBus->Unsubscribe<BoardSkipSignal>(m_Skip);
    return BoardStep::Exit();
}

void CameraMoveStep::OnSkip()
{
    // Without a running tween a skip is dropped and not remembered, so Skipped stays false and a
    // later skip during the move still counts. A second skip in the same move changes nothing.
    if (Skipped || Tween == nullptr)
        return;
    Skipped = true;
    // A move of 4 units takes 0.6 s; skipped halfway, the remaining 0.3 s play in 0.1 s.
    Tween->set_timeScale(kSkipScale);
}

void CameraMoveStep::OnArrived()
{
    // Cleared before the release, so a skip that comes after arrival finds no tween and leaves the
    // finished one alone.
    Tween = nullptr;
    Lock->Release();
}

Tarvik::Task* CameraMoveStep::Execute()
{
    // Run uses the main camera without testing it, so the test has to come first.
    if (ZorvaEngine::Camera::get_main() == nullptr)
    {
        ZorvaEngine::Debug::LogWarning(Tarvik::String::New(kNoCameraLine));
        return Tarvik::Task::get_CompletedTask();
    }
    return Run();
}

Tarvik::Async<> CameraMoveStep::Run()
{
    // The target is asked when the move starts, so it answers with its position at that time.
    const ZorvaEngine::Vector3 to = Tarvik::Ref<IWorldPosition>(Tarvik::As<IWorldPosition>(Target))->get_WorldPosition();
    ZorvaEngine::Transform* camera = ZorvaEngine::Camera::get_main()->get_transform();
    const ZorvaEngine::Vector3 from = camera->get_position();
    const float dx = to.x - from.x, dy = to.y - from.y, dz = to.z - from.z;
    // The length counts all three axes and sets the duration, which keeps the speed equal for
    // short and long moves: 3 across and 4 up is 5 units, or 0.75 s.
    const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    Lock = Tarvik::New<LockCounter>();
    Lock->Acquire();
    LockCounter* lock = Lock;
    Tween = TweenKit::Move(camera, to, distance * static_cast<float>(kMillisPerUnit) / 1000.0f);
    Tween->OnComplete(m_Arrived);
    // Sent once the tween is set up and before the wait, so listeners hear of the move as it
    // starts, not when it ends.
    SignalBus->Fire<CameraMoveSignal>();
    co_await lock->get_Notifier();
}

TARVIK_REGISTER(ViewRequestStep, kGameImage, "Game", "ViewRequestStep")
{
    r.Field("Lock", &ViewRequestStep::Lock);
    r.Field("Model", &ViewRequestStep::Model);
    r.Field("Pending", &ViewRequestStep::Pending);
    r.Field("Parameter", &ViewRequestStep::Parameter);
    r.Field("reply", &ViewRequestStep::m_Reply);
    r.Method("Execute", &ViewRequestStep::Execute);
    r.Method("OnReply", &ViewRequestStep::OnReply);
}

TARVIK_REGISTER(IWorldPosition, kGameImage, "Game", "IWorldPosition")
{
    r.Method("get_WorldPosition", &IWorldPosition::get_WorldPosition);
}

ZorvaEngine::Vector3 BoardFocus::get_WorldPosition()
{
    return Tarvik::Ref<LevelData>(Board)->get_StageCameraPosition();
}

TARVIK_REGISTER(BoardFocus, kGameImage, "Game", "BoardFocus")
{
    r.Implements<IWorldPosition>();
    r.Field("Board", &BoardFocus::Board);
}

TARVIK_REGISTER(BoardCamera, kGameImage, "Game", "BoardCamera")
{
    r.Field("Position", &BoardCamera::Position);
}

TARVIK_REGISTER(CameraMoveStep, kGameImage, "Game", "CameraMoveStep")
{
    r.Field("Target", &CameraMoveStep::Target);
    r.Field("Tween", &CameraMoveStep::Tween);
    r.Field("Lock", &CameraMoveStep::Lock);
    r.Field("Skipped", &CameraMoveStep::Skipped);
    r.Method("Enter", &CameraMoveStep::Enter);
    r.Method("Execute", &CameraMoveStep::Execute);
    r.Method("Exit", &CameraMoveStep::Exit);
    r.Method("OnSkip", &CameraMoveStep::OnSkip);
    r.Method("OnArrived", &CameraMoveStep::OnArrived);
}
