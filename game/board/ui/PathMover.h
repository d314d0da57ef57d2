#pragma once
// Moves a board view's transform along a queue of timed waypoints with the tweening kit: each run of
// waypoints with a time of 0 or more becomes one straight-segment path tween; a negative time is a jump to
// the point followed by a pause of that many milliseconds, on unscaled time; the paths and pauses are tweens
// of the transform, ended by killing its tweens. Completed is raised every time the queue is found empty. Points stand at (x, y, y): lower items are nearer to the camera. One per view.
// Also the relay component that turns two engine-invoked calls into events. Main thread only.

#include "ScriptAPI/Core/MonoBehaviour.h"

#include "Tarvik/Delegate.h"
#include "Tarvik/List.h"

#include <cstdint>

namespace ZorvaEngine
{
class Component;
class Transform;
} // namespace ZorvaEngine

namespace Zorva::Kits
{
class Tween;
}

namespace Game
{
class PathMover final : public Tarvik::Object
{
    TARVIK_CLASS(PathMover, Tarvik::Object)

public:
    // Time: the seconds of the segment that ends here (0 or more), or minus the milliseconds to pause after
    // jumping here.
    class Waypoint final : public Tarvik::Object
    {
        TARVIK_CLASS(Waypoint, Tarvik::Object)

    public:
        float Time = 0.0f;
        float X = 0.0f;
        float Y = 0.0f;
        float Z = 0.0f;
    };

    static constexpr int32_t QueueCapacity = 200;

    PathMover() : PathMover(nullptr) {}
    explicit PathMover(ZorvaEngine::Component* owner);

    // Queues (x, y, y) unless the last queued point is the same.
    void AddWaypoint(float x, float y, float z, float time);
    // Plays the queue's head: a path, or a jump and a pause; Completed when the queue is empty.
    void Next();
    // Tweens to (x, y, y) over the seconds; then the callback (may be null), then Next. The tween.
    Zorva::Kits::Tween* MoveTo(Tarvik::Action<>* callback, float x, float y, float z, float duration);
    // The queued times, in milliseconds, truncated.
    int32_t TotalDurationMs();
    // Empties the queue; a running tween goes on.
    void Clear();
    int32_t get_Count() { return m_Queue == nullptr ? 0 : m_Queue->Count(); }
    Waypoint* PeekAt(int32_t index) { return (*Queue())[index]; }

    void add_Completed(Tarvik::Action<>* handler) { Tarvik::AddHandler(Completed, handler); }
    void remove_Completed(Tarvik::Action<>* handler) { Tarvik::RemoveHandler(Completed, handler); }

    Tarvik::Action<>* Completed = nullptr;
    ZorvaEngine::Transform* m_Transform = nullptr;
    ZorvaEngine::Component* m_Owner = nullptr;
    Tarvik::List<Waypoint*>* m_Queue = nullptr; // null until the first waypoint

private:
    Tarvik::List<Waypoint*>* Queue();
    ZorvaEngine::Transform* get_Transform();
    void RunPath();
    Waypoint* TakeHead();
};

// Raises its events with the text the engine's configured events hand it.
class EventRelay final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(EventRelay, ZorvaEngine::MonoBehaviour)

public:
    EventRelay() = default;

    void RaiseFirst(Tarvik::String* text);
    void RaiseSecond(Tarvik::String* text);
    void add_FirstEvent(Tarvik::Action<Tarvik::String*>* handler) { Tarvik::AddHandler(FirstEvent, handler); }
    void remove_FirstEvent(Tarvik::Action<Tarvik::String*>* handler) { Tarvik::RemoveHandler(FirstEvent, handler); }
    void add_SecondEvent(Tarvik::Action<Tarvik::String*>* handler) { Tarvik::AddHandler(SecondEvent, handler); }
    void remove_SecondEvent(Tarvik::Action<Tarvik::String*>* handler) { Tarvik::RemoveHandler(SecondEvent, handler); }

    Tarvik::Action<Tarvik::String*>* FirstEvent = nullptr;
    Tarvik::Action<Tarvik::String*>* SecondEvent = nullptr;
};
} // namespace Game
