#include "game/views/UnitViews.h"

#include "game/board/ui/BoardSignals.h"
#include "game/meta/MissionHandlers.h"
#include "game/util/GameImage.h"
#include "game/views/pieces/SwipeTracker.h"

#include "packages/ui/EventSystem/EventData.h"

#include "Platform/Kits/Injection/DiContainer.h"
#include "Platform/Kits/Injection/ProjectContext.h"
#include "Platform/Kits/Signals/SignalBus.h"

#include "ScriptAPI/Core/Random.h"

#include "Tarvik/Registration.h"
#include "Tarvik/Threading.h"

#include <charconv>
#include <cstdio>

using namespace Game;

namespace
{
// A journal line built in one reused buffer, so that a line costs one allocation (its stored copy): views
// note every move of a played level. Numbers read as %g and %d would print them.
class Line
{
public:
    explicit Line(Tarvik::String* name)
    {
        Text().clear();
        *this << name << " ";
    }
    Line& operator<<(const char* text)
    {
        if (UnitView::Journalling())
            Text().append(text);
        return *this;
    }
    Line& operator<<(const std::string& text)
    {
        if (UnitView::Journalling())
            Text().append(text);
        return *this;
    }
    Line& operator<<(int32_t value)
    {
        if (!UnitView::Journalling())
            return *this;
        char digits[16];
        const std::to_chars_result end = std::to_chars(digits, digits + sizeof(digits), value);
        Text().append(digits, end.ptr);
        return *this;
    }
    Line& operator<<(float value)
    {
        if (!UnitView::Journalling())
            return *this;
        char digits[32];
        const std::to_chars_result end = std::to_chars(digits, digits + sizeof(digits), static_cast<double>(value),
                                                       std::chars_format::general, 6);
        Text().append(digits, end.ptr);
        return *this;
    }
    Line& operator<<(Tarvik::String* text)
    {
        if (!UnitView::Journalling())
            return *this;
        const Tarvik::String* s = Tarvik::Ref<Tarvik::String>(text).operator->();
        std::string& line = Text();
        const std::size_t at = line.size();
        line.resize(at + 4 * static_cast<std::size_t>(s->Length()));
        line.resize(at + Tarvik::Utf16ToUtf8(s->Chars(), static_cast<std::size_t>(s->Length()), line.data() + at));
        return *this;
    }
    static std::string& Text()
    {
        static std::string s_Text;
        return s_Text;
    }
};

void Commit(const Line&)
{
    if (Game::UnitView::Journalling())
        Game::UnitView::Journal().emplace_back(Line::Text());
}
} // namespace

AttackTrack::AttackTrack()
    : Launch(Tarvik::New<Tarvik::List<Tarvik::Action<>*>>()), Hit(Tarvik::New<Tarvik::List<Tarvik::Action<>*>>()),
      Finish(Tarvik::New<Tarvik::List<Tarvik::Action<>*>>())
{
}

void AttackTrack::Clear()
{
    Launch->Clear();
    Hit->Clear();
    Finish->Clear();
}

UnitView::UnitView() : Name(Tarvik::String::New("view")), m_Key(Tarvik::String::New("view")) {}

UnitView::UnitView(const char* name) : Name(Tarvik::String::New(name)), m_Key(Tarvik::String::New(name)) {}

UnitView::UnitView(Tarvik::String* name) : Name(Tarvik::Ref<Tarvik::String>(name).operator->()), m_Key(name) {}

Tarvik::Object* UnitView::Make(Tarvik::String* key)
{
    return Tarvik::New<UnitView>(key);
}

Tarvik::Object* ElementView::Make(Tarvik::String* key)
{
    return Tarvik::New<ElementView>(key);
}

std::vector<std::string>& UnitView::Journal()
{
    static std::vector<std::string> s_Journal;
    return s_Journal;
}

bool& UnitView::Journalling()
{
    static bool s_On = false;
    return s_On;
}

void UnitView::Note(const std::string& call)
{
    Commit(Line(Name) << call);
}

void UnitView::OnSpawn(int32_t argument)
{
    Commit(Line(Name) << "spawn " << argument);
}

void UnitView::OnActivate(bool active)
{
    Commit(Line(Name) << "activate " << active);
}

void UnitView::SetParent(ZorvaEngine::Transform* parent)
{
    Commit(Line(Name) << "parent " << (parent == nullptr ? "none" : "set"));
}

void UnitView::SetLocalPosition(ZorvaEngine::Vector3 position)
{
    Point = ZorvaEngine::Vector2(position.x, position.y);
    Commit(Line(Name) << "local " << position.x << " " << position.y << " " << position.z);
}

void UnitView::MoveTo(float x, float y, float seconds, float speed)
{
    Point = ZorvaEngine::Vector2(x, y);
    Commit(Line(Name) << "move " << x << " " << y << " " << seconds << " " << speed);
}

void UnitView::ShowHit(int32_t amount, bool critical, float healthRatio)
{
    Commit(Line(Name) << "hit " << amount << (critical ? " critical " : " plain ") << healthRatio);
}

void UnitView::RemovePart(int32_t kind)
{
    Commit(Line(Name) << "remove " << kind);
}

void UnitView::ShowChild(Tarvik::String* path, ZorvaEngine::Vector3 offset)
{
    Commit(Line(Name) << "child " << path << " " << offset.y);
}

void UnitView::HideChild(Tarvik::String* path)
{
    Commit(Line(Name) << "unchild " << path);
}

void UnitView::FlyToMeter(float seconds)
{
    Commit(Line(Name) << "fly " << seconds);
}

void ElementView::PlayAnimation(Tarvik::String* name, bool restart, float speed)
{
    Commit(Line(Name) << "play " << name << (restart ? " restart " : " ") << speed);
}

void ElementView::StopMove()
{
    Moving = false;
    Note("stop");
}

void UnitView::PlaceAt(float x, float y)
{
    Point = ZorvaEngine::Vector2(x, y);
    Commit(Line(Name) << "place " << x << " " << y);
}

void ElementView::SetGridPosition(ZorvaEngine::Vector2Int position)
{
    GridPosition = position;
    Commit(Line(Name) << "grid " << position.m_X << " " << position.m_Y);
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
    Commit(Line(Name) << "hint " << direction.m_X << " " << direction.m_Y);
}

void ElementView::HideHint()
{
    Note("unhint");
}

void ElementView::AttachLook(Tarvik::String* name)
{
    Commit(Line(Name) << "look " << name);
}

void ElementView::Jump(ZorvaEngine::Vector2 point, float seconds, float height)
{
    Point = point;
    Commit(Line(Name) << "jump " << point.x << " " << point.y << " " << seconds << " " << height);
}

void ElementView::Detach()
{
    Note("detach");
}

void ElementView::ShowState(const char* what, int32_t value)
{
    Commit(Line(Name) << what << " " << value);
}

void ElementView::PlayAction()
{
    Note("action");
}

void ElementView::PlayShot(ZorvaEngine::Vector2 target, float seconds, float scale)
{
    Commit(Line(Name) << "shot " << target.x << " " << target.y << " " << seconds << " " << scale);
}

void ElementView::SetFill(float ratio)
{
    Commit(Line(Name) << "fill " << ratio);
}

void ElementView::SetPosition(ZorvaEngine::Vector3 position)
{
    Position = ZorvaEngine::Vector3(position.x, position.y, position.y);
    Point = ZorvaEngine::Vector2(position.x, position.y);
    Commit(Line(Name) << "position " << Position.x << " " << Position.y << " " << Position.z);
}

void ElementView::MoveTo(Tarvik::Action<>* done, ZorvaEngine::Vector2 point, float seconds)
{
    Commit(Line(Name) << "tween " << point.x << " " << point.y << " " << seconds);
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
    // The queues grow as moves come and keep their room after ClearMoves, so that a view reused across turns
    // queues without allocating.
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
    Commit(Line(Name) << "path " << count << " " << QueuedMillis());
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

void ElementView::ListenToSwipes()
{
    Swipe = Tarvik::New<SwipeTracker>();
    Swipe->add_DirectionChanged(Tarvik::Action<ZorvaEngine::Vector2Int>::Create(this, &ElementView::OnSwipe));
}

void ElementView::OnPress(ZorvaEngine::UI::PointerEventData* eventData)
{
    Swipe->Press(eventData);
}

void ElementView::OnDrag(ZorvaEngine::UI::PointerEventData* eventData)
{
    Swipe->Drag(eventData);
}

void ElementView::OnSwipe(ZorvaEngine::Vector2Int direction)
{
    Zorva::Kits::ProjectContext::Get()
        ->get_Container()
        ->Resolve<Zorva::Kits::SignalBus>()
        ->Fire(Tarvik::New<UnitSwipedSignal>(Model, direction));
}

TARVIK_REGISTER(ElementView, kGameImage, "Game", "ElementView")
{
    r.Field("Model", &ElementView::Model);
    r.Field("swipeTracker", &ElementView::Swipe);
    r.Method("OnPress", &ElementView::OnPress);
    r.Method("OnDrag", &ElementView::OnDrag);
    r.Method("OnSwipe", &ElementView::OnSwipe);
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
