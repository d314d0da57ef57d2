/*
 * Plays the camera's opening pan over the board and holds the level's flow until it is over. Enter
 * builds the path, sets the camera and starts listening for the skip signal; Execute awaits a lock
 * that Run acquires; Exit stops listening. The pan's sequence and the skip's single move both
 * finish in OnPanEnded, which releases that lock. BeginLevel clears the pan's state so that one
 * step object can serve level after level.
 */
#include "game/views/steps/BoardCameraStep.h"

#include "game/board/model/LevelData.h"
#include "game/board/ui/BoardSignals.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Signals/SignalBus.h"
#include "Platform/Kits/Tweening/TweenKit.h"

#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/Screen.h"
#include "ScriptAPI/Core/Transform.h"

#include "Tarvik/Registration.h"

#include <cmath>

using namespace Game;
using Zorva::Kits::TweenKit;

namespace
{
constexpr const char* kNoCameraLine = "BoardCameraStep: no main camera; the board is not framed";
constexpr const char* kNoPathLine = "BoardCameraStep: the level has no camera path; the camera stays";

float Distance(ZorvaEngine::Vector3 a, ZorvaEngine::Vector3 b)
{
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}
// The time grows with the distance, so the pan keeps one pace over long and short legs: 4 units
// take 4 * 150 / 1000 = 0.6 s.
float MoveSeconds(ZorvaEngine::Vector3 from, ZorvaEngine::Vector3 to)
{
    return Distance(from, to) * static_cast<float>(BoardCameraStep::kMillisPerUnit) / 1000.0f;
}
} // namespace

BoardCameraStep::BoardCameraStep(LevelData* context) : Context(context)
{
    // Both actions are made once and kept, so that Exit unsubscribes the same object Enter
    // subscribed.
    m_Skip = Tarvik::Action<>::Create(this, &BoardCameraStep::OnSkip);
    m_PanEnded = Tarvik::Action<>::Create(this, &BoardCameraStep::OnPanEnded);
}

void BoardCameraStep::BeginLevel(LevelData* board)
{
    BoardStep::BeginLevel(board);
    Context = board;
    // OnSkip takes a null sequence to mean that no pan has begun, so the last level's sequence
    // must not stay here.
    PanSequence = nullptr;
    PanLock = nullptr;
    Path = nullptr;
    Skipped = false;
}

float BoardCameraStep::FittedSize(int32_t width, int32_t height)
{
    // The casts keep the fraction: 2400 by 1080 gives 2.22 and the tall size, 1920 by 1080 gives
    // 1.78 and the short one. Whole-number division would turn 1.78 into 1. A ratio of exactly 2
    // counts as tall.
    const float aspect = static_cast<float>(height) / static_cast<float>(width);
    return aspect < kTallAspect ? kShortSize : kTallSize;
}

ZorvaEngine::Camera* BoardCameraStep::get_MainCamera()
{
    return ZorvaEngine::Camera::get_main();
}

Tarvik::Task* BoardCameraStep::Enter()
{
    ZorvaEngine::Camera* camera = get_MainCamera();
    // Built even without a camera, since Execute reads the count from this field.
    Path = Tarvik::Ref<LevelData>(Context)->BuildCameraPath();
    // The lines are made once: a board without a camera (a headless run) says so at every level.
    static Tarvik::String* const s_NoCameraLine = Tarvik::String::New(kNoCameraLine);
    static Tarvik::String* const s_NoPathLine = Tarvik::String::New(kNoPathLine);
    if (camera == nullptr)
        ZorvaEngine::Debug::LogWarning(s_NoCameraLine);
    else
    {
        camera->set_orthographicSize(FittedSize(ZorvaEngine::Screen::get_width(), ZorvaEngine::Screen::get_height()));
        // An empty path has no first point to read; the size set above still applies.
        if (Path->Count() == 0)
            ZorvaEngine::Debug::LogWarning(s_NoPathLine);
        else
            camera->get_transform()->set_position((*Path)[0]);
    }
    SignalBus->Subscribe<BoardSkipSignal>(m_Skip);
    return BoardStep::Enter();
}

Tarvik::Task* BoardCameraStep::Exit()
{
    SignalBus->Unsubscribe<BoardSkipSignal>(m_Skip);
    return BoardStep::Exit();
}

Tarvik::Task* BoardCameraStep::Execute()
{
    // With a single point the camera already stands where it should after Enter, so the step
    // completes without making a lock or a sequence.
    if (Path == nullptr || Path->Count() < 2 || get_MainCamera() == nullptr)
        return Tarvik::Task::get_CompletedTask();
    return Run();
}

Tarvik::Async<> BoardCameraStep::Run()
{
    ZorvaEngine::Transform* transform = get_MainCamera()->get_transform();
    Tarvik::List<ZorvaEngine::Vector3>* path = Path;
    // Each pan has its own lock, acquired before any tween that could release it is set up.
    PanLock = Tarvik::New<LockCounter>();
    PanLock->Acquire();
    LockCounter* lock = PanLock;
    PanSequence = TweenKit::NewSequence();
    // The loop starts at 1 because Enter put the camera on point 0. Three points give pause, move,
    // pause, move, pause: 1.5 s of waiting plus the two moves.
    for (int32_t i = 1; i < path->Count(); ++i)
    {
        PanSequence->AppendInterval(kPause);
        PanSequence->Append(TweenKit::Move(transform, (*path)[i], MoveSeconds((*path)[i - 1], (*path)[i])));
    }
    PanSequence->AppendInterval(kPause);
    PanSequence->OnComplete(m_PanEnded);
    co_await lock->get_Notifier();
}

void BoardCameraStep::OnSkip()
{
    if (Skipped || PanSequence == nullptr)
        return;
    // Set before anything else happens, so a second signal during the quick move starts no other
    // move.
    Skipped = true;
    ZorvaEngine::Camera* camera = get_MainCamera();
    Tarvik::List<ZorvaEngine::Vector3>* path = Tarvik::Ref<LevelData>(Context)->BuildCameraPath();
    // The sequence is stopped before the new move is made; otherwise both would drive the camera's
    // position.
    PanSequence->Kill(false);
    if (camera == nullptr || path->Count() == 0)
    {
        // Nothing left to move: the pan ends here.
        OnPanEnded();
        return;
    }
    ZorvaEngine::Transform* transform = camera->get_transform();
    const ZorvaEngine::Vector3 last = (*path)[path->Count() - 1];
    // The time is measured from where the pan was cut, not from a path point, and then shortened
    // by the time scale: 6 units left are 0.9 s, played in 0.3 s.
    Zorva::Kits::Tweener* move = TweenKit::Move(transform, last, MoveSeconds(transform->get_position(), last));
    move->set_timeScale(kSkipScale);
    move->OnComplete(m_PanEnded);
}

// Needs the lock made in Run. Reached when the whole sequence completes, when the skip's move
// completes, or straight from OnSkip when there is nothing to move.
void BoardCameraStep::OnPanEnded()
{
    Tarvik::Ref<LockCounter>(PanLock)->Release();
}

TARVIK_REGISTER(BoardCameraStep, kGameImage, "Game", "BoardCameraStep")
{
    r.Field("context", &BoardCameraStep::Context);
    r.Field("panSequence", &BoardCameraStep::PanSequence);
    r.Field("panLock", &BoardCameraStep::PanLock);
    r.Field("path", &BoardCameraStep::Path);
    r.Field("skipped", &BoardCameraStep::Skipped);
    r.Field("skip", &BoardCameraStep::m_Skip);
    r.Field("panEnded", &BoardCameraStep::m_PanEnded);
    r.Method("Enter", &BoardCameraStep::Enter);
    r.Method("Execute", &BoardCameraStep::Execute);
    r.Method("Exit", &BoardCameraStep::Exit);
    r.Method("OnSkip", &BoardCameraStep::OnSkip);
    r.Method("get_MainCamera", &BoardCameraStep::get_MainCamera);
}
