#include "game/views/steps/ViewRequestStep.h"

#include "game/board/model/LevelData.h"
#include "game/board/model/LevelRecords.h"
#include "game/board/ui/BoardSignals.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Signals/SignalBus.h"

#include "Tarvik/Registration.h"

#include <algorithm>
#include <cmath>

using namespace Game;

ViewRequestStep::ViewRequestStep(TurnLimit* model, int32_t parameter)
{
    m_Reply = Tarvik::Action<>::Create(this, &ViewRequestStep::OnReply);
    SignalBus->Subscribe<TurnOfferReplySignal>(m_Reply);
    Model = model;
    Parameter = parameter;
}

void ViewRequestStep::CleanUp()
{
    BoardStep::CleanUp();
    SignalBus->Unsubscribe<TurnOfferReplySignal>(m_Reply);
}

void ViewRequestStep::OnReply()
{
    Lock->Release();
}

Tarvik::Task* ViewRequestStep::Execute()
{
    if (Tarvik::Ref<TurnLimit>(Model)->Flag)
        return Tarvik::Task::get_CompletedTask();
    return Run();
}

Tarvik::Async<> ViewRequestStep::Run()
{
    TurnLimit* model = Model;
    Lock = Tarvik::New<LockCounter>();
    Lock->Acquire();
    auto* request = Tarvik::New<TurnOfferSignal>();
    request->LevelId = Parameter;
    request->Price = model->CurrentOfferValue();
    request->OffersTaken = model->OffersTaken;
    SignalBus->Fire(request);
    co_await Lock->get_Notifier();
    Pending = false;
    if (model->Turns <= 0)
        model->Flag = true;
}

CameraMoveStep::CameraMoveStep(IWorldPosition* target, BoardCamera* camera)
    : Target(Tarvik::AsObject(target)), Camera(camera)
{
    m_Skip = Tarvik::Action<>::Create(this, &CameraMoveStep::OnSkip);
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
    if (Skipped || !Moving)
        return;
    Skipped = true;
    TimeScale = kSkipScale;
}

void CameraMoveStep::OnArrived()
{
    Lock->Release();
}

Tarvik::Task* CameraMoveStep::Execute()
{
    return Run();
}

Tarvik::Async<> CameraMoveStep::Run()
{
    auto* target = Tarvik::As<IWorldPosition>(Target);
    BoardCamera* camera = Tarvik::Ref<BoardCamera>(Camera).operator->();
    const ZorvaEngine::Vector3 to = Tarvik::Ref<IWorldPosition>(target)->get_WorldPosition();
    const ZorvaEngine::Vector3 from = camera->Position;
    const float dx = to.x - from.x, dy = to.y - from.y, dz = to.z - from.z;
    const float distance = std::sqrt(dx * dx + dy * dy + dz * dz);
    Lock = Tarvik::New<LockCounter>();
    Lock->Acquire();
    Glide(from, to, distance * static_cast<float>(kMillisPerUnit));
    SignalBus->Fire<CameraMoveSignal>();
    co_await Lock->get_Notifier();
}

Tarvik::Async<> CameraMoveStep::Glide(ZorvaEngine::Vector3 from, ZorvaEngine::Vector3 to, float durationMs)
{
    BoardCamera* camera = Camera;
    Moving = true;
    TimeScale = 1.0f;
    float elapsed = 0.0f;
    while (elapsed < durationMs)
    {
        co_await Tarvik::Task::Delay(kFrameMs);
        elapsed += static_cast<float>(kFrameMs) * TimeScale;
        const float t = std::min(1.0f, elapsed / durationMs);
        camera->Position = ZorvaEngine::Vector3(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t,
                                                from.z + (to.z - from.z) * t);
    }
    camera->Position = to;
    Moving = false;
    OnArrived();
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
    r.Field("Camera", &CameraMoveStep::Camera);
    r.Field("Lock", &CameraMoveStep::Lock);
    r.Field("Skipped", &CameraMoveStep::Skipped);
    r.Method("Enter", &CameraMoveStep::Enter);
    r.Method("Execute", &CameraMoveStep::Execute);
    r.Method("Exit", &CameraMoveStep::Exit);
    r.Method("OnSkip", &CameraMoveStep::OnSkip);
}
