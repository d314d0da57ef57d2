#include "game/views/UnitViews.h"

#include "game/meta/MissionHandlers.h"
#include "game/util/GameImage.h"

#include "ScriptAPI/Core/Random.h"

#include "Tarvik/Registration.h"
#include "Tarvik/Threading.h"

#include <cstdio>

using namespace Game;

namespace
{
std::string Number(float value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
    return text;
}
} // namespace

AttackTrack::AttackTrack()
    : Launch(Tarvik::New<Tarvik::List<Tarvik::Action<>*>>()), Hit(Tarvik::New<Tarvik::List<Tarvik::Action<>*>>()),
      Finish(Tarvik::New<Tarvik::List<Tarvik::Action<>*>>())
{
}

UnitView::UnitView() : Name(Tarvik::String::New("view")), m_Key(Tarvik::String::New("view")) {}

UnitView::UnitView(const char* name) : Name(Tarvik::String::New(name)), m_Key(Tarvik::String::New(name)) {}

Tarvik::Object* UnitView::Make(Tarvik::String* key)
{
    return Tarvik::New<UnitView>(Tarvik::Ref<Tarvik::String>(key)->ToUtf8().c_str());
}

Tarvik::Object* ElementView::Make(Tarvik::String* key)
{
    return Tarvik::New<ElementView>(Tarvik::Ref<Tarvik::String>(key)->ToUtf8().c_str());
}

std::vector<std::string>& UnitView::Journal()
{
    static std::vector<std::string> s_Journal;
    return s_Journal;
}

void UnitView::Note(const std::string& call)
{
    Journal().push_back(Tarvik::Ref<Tarvik::String>(Name)->ToUtf8() + " " + call);
}

void UnitView::OnSpawn(int32_t argument)
{
    Note("spawn " + std::to_string(argument));
}

void UnitView::MoveTo(float x, float y, float seconds, float speed)
{
    Point = ZorvaEngine::Vector2(x, y);
    Note("move " + Number(x) + " " + Number(y) + " " + Number(seconds) + " " + Number(speed));
}

void UnitView::ShowHit(int32_t amount, bool critical, float healthRatio)
{
    Note("hit " + std::to_string(amount) + (critical ? " critical " : " plain ") + Number(healthRatio));
}

void UnitView::RemovePart(int32_t kind)
{
    Note("remove " + std::to_string(kind));
}

void UnitView::ShowChild(Tarvik::String* path, ZorvaEngine::Vector3 offset)
{
    Note("child " + Tarvik::Ref<Tarvik::String>(path)->ToUtf8() + " " + Number(offset.y));
}

void UnitView::HideChild(Tarvik::String* path)
{
    Note("unchild " + Tarvik::Ref<Tarvik::String>(path)->ToUtf8());
}

void UnitView::FlyToMeter(float seconds)
{
    Note("fly " + Number(seconds));
}

void ElementView::PlayAnimation(Tarvik::String* name, bool restart, float speed)
{
    Note("play " + Tarvik::Ref<Tarvik::String>(name)->ToUtf8() + (restart ? " restart " : " ") + Number(speed));
}

void ElementView::StopMove()
{
    Moving = false;
    Note("stop");
}

void UnitView::PlaceAt(float x, float y)
{
    Point = ZorvaEngine::Vector2(x, y);
    Note("place " + Number(x) + " " + Number(y));
}

void ElementView::SetGridPosition(ZorvaEngine::Vector2Int position)
{
    GridPosition = position;
    Note("grid " + std::to_string(position.m_X) + " " + std::to_string(position.m_Y));
}

namespace
{
void RunDone(Tarvik::Object* done)
{
    Tarvik::Cast<Tarvik::Action<>>(done)->Invoke();
}
} // namespace

void ElementView::SetIdleAllowed(bool allowed)
{
    IdleAllowed = allowed;
    Note(std::string("idle ") + (allowed ? "on" : "off"));
}

void ElementView::Setup(Tarvik::Object* data)
{
    Note(std::string("setup ") + (data != nullptr ? "data" : "none"));
}

void ElementView::ShowHint(ZorvaEngine::Vector2Int direction)
{
    Note("hint " + std::to_string(direction.m_X) + " " + std::to_string(direction.m_Y));
}

void ElementView::HideHint()
{
    Note("unhint");
}

void ElementView::AttachLook(Tarvik::String* name)
{
    Note("look " + Tarvik::Ref<Tarvik::String>(name)->ToUtf8());
}

void ElementView::Jump(ZorvaEngine::Vector2 point, float seconds, float height)
{
    Point = point;
    Note("jump " + Number(point.x) + " " + Number(point.y) + " " + Number(seconds) + " " + Number(height));
}

void ElementView::Detach()
{
    Note("detach");
}

void ElementView::ShowState(const char* what, int32_t value)
{
    Note(std::string(what) + " " + std::to_string(value));
}

void ElementView::PlayAction()
{
    Note("action");
}

void ElementView::PlayShot(ZorvaEngine::Vector2 target, float seconds, float scale)
{
    Note("shot " + Number(target.x) + " " + Number(target.y) + " " + Number(seconds) + " " + Number(scale));
}

void ElementView::SetFill(float ratio)
{
    Note("fill " + Number(ratio));
}

void ElementView::SetPosition(ZorvaEngine::Vector3 position)
{
    Position = ZorvaEngine::Vector3(position.x, position.y, position.y);
    Point = ZorvaEngine::Vector2(position.x, position.y);
    Note("position " + Number(Position.x) + " " + Number(Position.y) + " " + Number(Position.z));
}

void ElementView::MoveTo(Tarvik::Action<>* done, ZorvaEngine::Vector2 point, float seconds)
{
    Note("tween " + Number(point.x) + " " + Number(point.y) + " " + Number(seconds));
    Position = ZorvaEngine::Vector3(point.x, point.y, point.y);
    Point = point;
    if (done == nullptr)
        return;
    Tarvik::SynchronizationContext* context = Tarvik::SynchronizationContext::get_Current();
    static Tarvik::SendOrPostCallback* const s_RunDone =
        Tarvik::SendOrPostCallbackBase::Create<Tarvik::SendOrPostCallback>(&RunDone);
    if (context != nullptr)
        context->Post(s_RunDone, done);
    else
        done->Invoke();
}

void ElementView::EnqueueMove(ZorvaEngine::Vector2 point, float seconds)
{
    const ZorvaEngine::Vector3 target(point.x, point.y, point.y);
    const int32_t count = MovePoints->Count();
    if (count > 0 && (*MovePoints)[count - 1] == target)
        return;
    if (count == 0 && MovePoints->Capacity() < 200)
    {
        MoveSeconds = Tarvik::New<Tarvik::List<float>>(200);
        MovePoints = Tarvik::New<Tarvik::List<ZorvaEngine::Vector3>>(200);
    }
    MoveSeconds->Add(seconds);
    MovePoints->Add(target);
}

int32_t ElementView::QueuedMillis()
{
    double total = 0.0;
    for (float seconds : *MoveSeconds)
        total += static_cast<double>(seconds) * 1000.0;
    return static_cast<int32_t>(total);
}

void ElementView::PlayMoves()
{
    const int32_t count = MovePoints->Count();
    Note("path " + std::to_string(count) + " " + std::to_string(QueuedMillis()));
    if (count > 0)
        SetPosition((*MovePoints)[count - 1]);
}

void ElementView::ClearMoves()
{
    MoveSeconds->Clear();
    MovePoints->Clear();
}

void MovingElementView::PlayReaction()
{
    PlayAnimation(Tarvik::String::New(kReactionClip), false, 1.0f);
}

void MovingElementView::PlayExit()
{
    Leaving = true;
    PlayAnimation(Tarvik::String::New(kExitClip), false, 1.0f);
}

Tarvik::Task* MovingElementView::IdleRoutine()
{
    return Idle();
}

Tarvik::Async<> MovingElementView::Idle()
{
    constexpr int32_t kSecond = 1000;
    co_await Tarvik::Task::Delay((ZorvaEngine::Random::Range(0, 10) + 5) * kSecond);
    while (!get_IsBusy())
    {
        const int32_t variant = ZorvaEngine::Random::Range(1, 4);
        if (IdleAllowed) // a held piece keeps still but draws the same numbers
            PlayAnimation(Tarvik::String::New(std::string(kIdleClip) + std::to_string(variant)), false, 1.0f);
        co_await Tarvik::Task::Delay((ZorvaEngine::Random::Range(0, 10) + 5) * kSecond);
    }
}

TARVIK_REGISTER(AttackTrack, kGameImage, "Game", "AttackTrack")
{
    r.Field("Launch", &AttackTrack::Launch);
    r.Field("Hit", &AttackTrack::Hit);
    r.Field("Finish", &AttackTrack::Finish);
}

TARVIK_REGISTER(UnitView, kGameImage, "Game", "UnitView")
{
    r.Implements<IPooledView>();
    r.Field("Name", &UnitView::Name);
    r.Field("key", &UnitView::m_Key);
    r.Method("MoveTo", &UnitView::MoveTo);
    r.Method("ShowHit", &UnitView::ShowHit);
    r.Method("RemovePart", &UnitView::RemovePart);
}

TARVIK_REGISTER(ElementView, kGameImage, "Game", "ElementView")
{
    r.Field("IdleAllowed", &ElementView::IdleAllowed);
    r.Field("Leaving", &ElementView::Leaving);
    r.Field("MoveSeconds", &ElementView::MoveSeconds);
    r.Field("MovePoints", &ElementView::MovePoints);
    r.Field("Moving", &ElementView::Moving);
    r.Field("Animating", &ElementView::Animating);
    r.Method("PlayAnimation", &ElementView::PlayAnimation);
}

TARVIK_REGISTER(MovingElementView, kGameImage, "Game", "MovingElementView")
{
    r.Method("PlayReaction", &MovingElementView::PlayReaction);
    r.Method("PlayExit", &MovingElementView::PlayExit);
}

TARVIK_REGISTER(OutOfTurnsSignal, kGameImage, "Game", "OutOfTurnsSignal")
{
    r.Field("Stage", &OutOfTurnsSignal::Stage);
    r.Field("EnergyCost", &OutOfTurnsSignal::EnergyCost);
    r.Field("Flag", &OutOfTurnsSignal::Flag);
    r.Field("CoinReward", &OutOfTurnsSignal::CoinReward);
    r.Field("Missions", &OutOfTurnsSignal::Missions);
}
