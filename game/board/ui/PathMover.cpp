/*
 * Plays queued waypoints one stretch at a time, each stretch starting the next when it ends.
 * AddWaypoint only stores points, so a call to Next or MoveTo is needed to set the view moving.
 * Next looks at the head of the queue and either hands over to RunPath or makes a jump with a
 * pause, and both come back to Next through a tween callback. Points leave the queue before their
 * movement starts, so the count and the total duration cover only what has not yet begun.
 */
#include "game/board/ui/PathMover.h"

#include "game/util/GameImage.h"

#include "Platform/Kits/Tweening/TweenKit.h"

#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/Transform.h"

#include "Tarvik/Array.h"
#include "Tarvik/Registration.h"

#include <cmath>

namespace Game
{
PathMover::PathMover(ZorvaEngine::Component* owner)
    : m_Owner(owner)
{
}

Tarvik::List<PathMover::Waypoint*>* PathMover::Queue()
{
    // Made on the first waypoint: many views (match effects among them) never move, and the queue's 200
    // slots are most of a new view's bytes.
    if (m_Queue == nullptr)
        m_Queue = Tarvik::New<Tarvik::List<Waypoint*>>(QueueCapacity);
    return m_Queue;
}

ZorvaEngine::Transform* PathMover::get_Transform()
{
    if (m_Transform == nullptr)
        m_Transform = Tarvik::Ref<ZorvaEngine::Component>(m_Owner)->get_transform();
    return m_Transform;
}

void PathMover::AddWaypoint(float x, float y, float, float time)
{
    const int32_t count = get_Count();
    if (count > 0)
    {
        // The new point is compared with the last one still queued, not with where the view
        // stands, so with an empty queue it is always added. Z holds y, which makes a vertical
        // difference count twice. The limit is on the squared distance, so points closer than
        // 0.00001 count as the same, and the dropped point's time goes with it.
        const Waypoint* last = (*m_Queue)[count - 1];
        const float dx = last->X - x, dy = last->Y - y, dz = last->Z - y;
        if (dx * dx + dy * dy + dz * dz < 1e-10f)
            return;
    }
    auto* waypoint = Tarvik::New<Waypoint>();
    waypoint->Time = time;
    waypoint->X = x;
    waypoint->Y = y;
    waypoint->Z = y;
    Queue()->Add(waypoint);
}

PathMover::Waypoint* PathMover::TakeHead()
{
    // The queue must exist and hold a waypoint; the callers check the count first.
    Waypoint* head = (*m_Queue)[0];
    m_Queue->RemoveAt(0);
    return head;
}

void PathMover::Next()
{
    if (get_Count() == 0)
    {
        // Raised with the queue already empty, so a handler can add waypoints and call Next to
        // carry on.
        if (Tarvik::Action<>* handlers = Completed)
            handlers->Invoke();
        return;
    }
    if ((*m_Queue)[0]->Time >= 0.0f)
    {
        RunPath();
        return;
    }
    // A time of -500 puts the view on the point at once and calls Next after 500 / 1000 = 0.5
    // seconds.
    Waypoint* jump = TakeHead();
    Tarvik::Ref<ZorvaEngine::Transform>(get_Transform())->set_position(ZorvaEngine::Vector3(jump->X, jump->Y, jump->Z));
    // The pause belongs to the transform's path: whoever kills the transform's tweens ends it with them, and a
    // pooled view handed out again keeps no call of its earlier use.
    Zorva::Kits::TweenKit::DelayedCall(std::fabs(jump->Time / 1000.0f),
                                       Tarvik::Action<>::Create(this, &PathMover::Next), true)
        ->SetTarget(get_Transform());
}

void PathMover::RunPath()
{
    // Counts the unbroken run at the head. With times 0.2, 0.3, -500 and 0.1 it takes two points;
    // the jump stays at the head for the Next call that follows the path.
    int32_t points = 0;
    while (points < get_Count() && (*m_Queue)[points]->Time >= 0.0f)
        ++points;
    if (points == 0)
    {
        Next();
        return;
    }
    auto* path = Tarvik::Array<ZorvaEngine::Vector3>::New(points);
    float total = 0.0f;
    for (int32_t i = 0; i < points; ++i)
    {
        Waypoint* waypoint = TakeHead();
        (*path)[i] = ZorvaEngine::Vector3(waypoint->X, waypoint->Y, waypoint->Z);
        // The times are only summed: the tween gets one duration for the whole path, 0.5 seconds
        // for 0.2 and 0.3, not a time for each segment.
        total += waypoint->Time;
    }
    Zorva::Kits::TweenKit::MovePath(get_Transform(), path, total, 0, 1, 10)
        ->SetEase(Zorva::Kits::Ease::Linear)
        ->OnComplete(Tarvik::Action<>::Create(this, &PathMover::Next));
}

// Goes straight to the point without using the queue; the fourth coordinate argument is ignored
// because depth follows y.
Zorva::Kits::Tween* PathMover::MoveTo(Tarvik::Action<>* callback, float x, float y, float, float duration)
{
    PathMover* self = this;
    return Zorva::Kits::TweenKit::Move(get_Transform(), ZorvaEngine::Vector3(x, y, y), duration, false)
        ->OnComplete(Tarvik::Action<>::FromLambda(
            [self, callback]
            {
                // The callback comes before Next, so waypoints it adds are played at once instead
                // of Completed being raised.
                if (callback != nullptr)
                    callback->Invoke();
                self->Next();
            }));
}

int32_t PathMover::TotalDurationMs()
{
    float total = 0.0f;
    if (m_Queue != nullptr)
        for (Waypoint* waypoint : *m_Queue)
            total += waypoint->Time;
    return static_cast<int32_t>(total * 1000.0f);
}

void PathMover::Clear()
{
    // The list itself is kept for reuse. A path still under way calls Next when it ends, which
    // then finds the queue empty and raises Completed.
    if (m_Queue != nullptr)
        m_Queue->Clear();
}

void EventRelay::RaiseFirst(Tarvik::String* text)
{
    // The event is null while it has no handlers, and the text is then dropped.
    if (Tarvik::Action<Tarvik::String*>* handlers = FirstEvent)
        handlers->Invoke(text);
}

void EventRelay::RaiseSecond(Tarvik::String* text)
{
    if (Tarvik::Action<Tarvik::String*>* handlers = SecondEvent)
        handlers->Invoke(text);
}
} // namespace Game

TARVIK_REGISTER(Game::PathMover::Waypoint, Game::kGameImage, "Game", "PathMover/Waypoint")
{
    using W = Game::PathMover::Waypoint;
    r.Field("Time", &W::Time);
    r.Field("X", &W::X);
    r.Field("Y", &W::Y);
    r.Field("Z", &W::Z);
}
TARVIK_REGISTER(Game::PathMover, Game::kGameImage, "Game", "PathMover")
{
    using Game::PathMover;
    r.Field("Completed", &PathMover::Completed);
    r.Field("m_Transform", &PathMover::m_Transform);
    r.Field("m_Owner", &PathMover::m_Owner);
    r.Field("m_Queue", &PathMover::m_Queue);
    r.Method("AddWaypoint", &PathMover::AddWaypoint);
    r.Method("Next", &PathMover::Next);
    r.Method("MoveTo", &PathMover::MoveTo);
    r.Method("TotalDurationMs", &PathMover::TotalDurationMs);
    r.Method("Clear", &PathMover::Clear);
    r.Method("add_Completed", &PathMover::add_Completed);
    r.Method("remove_Completed", &PathMover::remove_Completed);
}
TARVIK_REGISTER(Game::EventRelay, Game::kGameImage, "Game", "EventRelay")
{
    using Game::EventRelay;
    r.Field("FirstEvent", &EventRelay::FirstEvent);
    r.Field("SecondEvent", &EventRelay::SecondEvent);
    r.Method("RaiseFirst", &EventRelay::RaiseFirst);
    r.Method("RaiseSecond", &EventRelay::RaiseSecond);
    r.Method("add_FirstEvent", &EventRelay::add_FirstEvent);
    r.Method("remove_FirstEvent", &EventRelay::remove_FirstEvent);
    r.Method("add_SecondEvent", &EventRelay::add_SecondEvent);
    r.Method("remove_SecondEvent", &EventRelay::remove_SecondEvent);
}
