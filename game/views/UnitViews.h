#pragma once
// The board views the turn steps drive, as headless views: each notes every call it receives in one shared
// journal ("name call arguments", in call order) and finishes at once, so that the steps run without a
// renderer and their calls can be read back. The attack step's timed phases are the `AttackTrack` lists.

#include "game/board/config/GameSignals.h"
#include "game/util/ViewRegistry.h"

#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector2Int.h"
#include "ScriptAPI/Core/Vector3.h"

#include "Tarvik/Delegate.h"
#include "Tarvik/List.h"
#include "Tarvik/String.h"
#include "Tarvik/Task.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ZorvaEngine::UI
{
class PointerEventData;
}

namespace Game
{
class SwipeTracker;
class TypedHandler;

// One attacker's replay: the actions run at launch, at the hit and when the attack is over.
class AttackTrack final : public Tarvik::Object
{
    TARVIK_CLASS(AttackTrack, Tarvik::Object)

public:
    AttackTrack();
    // Empties the three lists, for the track's next attacker.
    void Clear();

    Tarvik::List<Tarvik::Action<>*>* Launch = nullptr;
    Tarvik::List<Tarvik::Action<>*>* Hit = nullptr;
    Tarvik::List<Tarvik::Action<>*>* Finish = nullptr;
};

// The view of anything the attack step touches: units, overlays, cell effects and barricades.
class UnitView : public Tarvik::Object, public IPooledView
{
    TARVIK_CLASS(UnitView, Tarvik::Object)

public:
    UnitView();
    explicit UnitView(const char* name);
    // Named by the string itself (strings never change): a pooled view takes its key as its name.
    explicit UnitView(Tarvik::String* name);

    Tarvik::String* get_Key() override { return m_Key; }
    void set_Key(Tarvik::String* key) override { m_Key = key; }
    void OnSpawn(int32_t argument) override;
    // A headless view has no transform: taking it back out, re-parenting and placing it are journalled.
    void OnActivate(bool active) override;
    void SetParent(ZorvaEngine::Transform* parent) override;
    void SetLocalPosition(ZorvaEngine::Vector3 position) override;

    // Moves to the grid point over the seconds, sped up by the factor.
    virtual void MoveTo(float x, float y, float seconds, float speed);
    virtual void ShowHit(int32_t amount, bool critical, float healthRatio);
    // Drops the view of a fallen overlay or cell layer of the kind.
    virtual void RemovePart(int32_t kind);
    // Shows the child view at the path (a marker, a status), set off from the view by the offset.
    void ShowChild(Tarvik::String* path, ZorvaEngine::Vector3 offset);
    void HideChild(Tarvik::String* path);
    // Flies from where it stands to the power meter over the seconds.
    void FlyToMeter(float seconds);
    // Stands at the grid point at once.
    void PlaceAt(float x, float y);
    // Where the view stands, as a grid point.
    virtual ZorvaEngine::Vector2 get_Point() { return Point; }

    // A new view named by its pool key: the view factory of ViewRegistry::Spawn.
    static Tarvik::Object* Make(Tarvik::String* key);
    // Every call of every headless view, oldest first, while journalling is on.
    static std::vector<std::string>& Journal();
    // Off unless a test turns it on: nothing in a game reads the journal, which would grow for as long as it
    // plays.
    static bool& Journalling();
    void Note(const std::string& call);

    Tarvik::String* Name = nullptr;
    ZorvaEngine::Vector2 Point{0.0f, 0.0f};
    float Scale = 1.0f; // uniform, as tweens leave it
    Tarvik::String* m_Key = nullptr;
};

// The base view of board elements: animations, instant placement and three busy flags (the leaving flag
// and the two its own animations hold).
class ElementView : public UnitView
{
    TARVIK_CLASS(ElementView, UnitView)

public:
    ElementView() { ListenToSwipes(); }
    explicit ElementView(const char* name) : UnitView(name) { ListenToSwipes(); }
    explicit ElementView(Tarvik::String* name) : UnitView(name) { ListenToSwipes(); }

    // A new element view named by its pool key: the view factory of ViewRegistry::Spawn.
    static Tarvik::Object* Make(Tarvik::String* key);
    // Plays the clip once; restart re-enables the skeleton first.
    void PlayAnimation(Tarvik::String* name, bool restart, float speed);
    void StopMove();
    void SetGridPosition(ZorvaEngine::Vector2Int position);
    bool get_IsBusy() { return Leaving || Moving || Animating; }

    // The mover side. World positions stand at z = y, whatever z is given.
    ZorvaEngine::Vector3 get_Position() { return Position; }
    void SetPosition(ZorvaEngine::Vector3 position);
    using UnitView::MoveTo;
    // Ends at once at (x, y, y); the callback (may be null) runs at the next drain of the main thread.
    void MoveTo(Tarvik::Action<>* done, ZorvaEngine::Vector2 point, float seconds);
    // Queues (seconds, (x, y, y)) unless the queue's last point is the same.
    void EnqueueMove(ZorvaEngine::Vector2 point, float seconds);
    // The queued seconds x 1000, truncated.
    int32_t QueuedMillis();
    // Plays the queue as one path: ends at once at its last point; the queue stays until ClearMoves.
    void PlayMoves();
    void ClearMoves();

    // The idle animations the view plays while it stands; ends for good once the view is busy.
    virtual Tarvik::Task* IdleRoutine() { return Tarvik::Task::get_CompletedTask(); }

    // Animation hooks of the element kinds.
    virtual void OnSwapped() {}
    virtual void OnStruck() {}
    virtual void OnSelected() {}

    // Whether the element may play its idle clips: off while it carries a feature of the kind that holds it.
    void SetIdleAllowed(bool allowed);
    // Re-reads the element's view data.
    void Setup(Tarvik::Object* data);
    // The hint marks: (0, 0) for a piece of the line, else the way the piece would move.
    void ShowHint(ZorvaEngine::Vector2Int direction);
    void HideHint();
    // Shows the child look of that name on the view.
    void AttachLook(Tarvik::String* name);
    // A hop towards the grid point over the seconds; height scales the arc.
    void Jump(ZorvaEngine::Vector2 point, float seconds, float height);
    // Lets go of the element it showed: the element left the board without the view's own exit.
    void Detach();
    // Shows one value of the unit's state under its name (squad, count, armed, health bar, fallen, level).
    void ShowState(const char* what, int32_t value);
    // The action clip of an element that acts on its own (an actor, a kind-113 element).
    void PlayAction();
    // The shot clip towards the grid point over the seconds.
    void PlayShot(ZorvaEngine::Vector2 target, float seconds, float scale);
    // The charge meter's fill, 0 to 1.
    void SetFill(float ratio);

    // The event system's press and drag on the view, measured by the swipe tracker.
    void OnPress(ZorvaEngine::UI::PointerEventData* eventData);
    void OnDrag(ZorvaEngine::UI::PointerEventData* eventData);
    // Each direction the tracker raises goes to the board as a UnitSwipedSignal with the view's element.
    void OnSwipe(ZorvaEngine::Vector2Int direction);

    // The element the view shows (set where the view is placed for it); a swipe names it.
    Tarvik::Object* Model = nullptr;
    SwipeTracker* Swipe = nullptr;
    bool IdleAllowed = true;
    bool Leaving = false;
    bool Moving = false;
    bool Animating = false;
    ZorvaEngine::Vector2Int GridPosition{0, 0};
    ZorvaEngine::Vector3 Position{0.0f, 0.0f, 0.0f};
    // The queued moves: seconds and target, side by side.
    Tarvik::List<float>* MoveSeconds = Tarvik::New<Tarvik::List<float>>();
    Tarvik::List<ZorvaEngine::Vector3>* MovePoints = Tarvik::New<Tarvik::List<ZorvaEngine::Vector3>>();

private:
    void ListenToSwipes();
};

class MovingElementView final : public ElementView
{
    TARVIK_CLASS(MovingElementView, ElementView)

public:
    MovingElementView() = default;
    explicit MovingElementView(const char* name) : ElementView(name) {}

    static constexpr const char* kReactionClip = "react";
    static constexpr const char* kExitClip = "exit";
    static constexpr const char* kIdleClip = "idle_";

    void PlayReaction();
    // Sets the leaving flag, then plays the exit clip.
    void PlayExit();

    // Every 5 to 14 seconds one of three idle clips, until the view is busy.
    Tarvik::Task* IdleRoutine() override;

    void OnSwapped() override { PlayReaction(); }
    void OnStruck() override {}
    void OnSelected() override {}

private:
    Tarvik::Async<> Idle();
};

// The board is out of turns: what the offer screens show.
class OutOfTurnsSignal final : public SignalBase
{
    TARVIK_CLASS(OutOfTurnsSignal, SignalBase)

public:
    int32_t Stage = 0;
    int32_t EnergyCost = 0;
    bool Flag = false;
    int32_t CoinReward = 0;
    Tarvik::List<TypedHandler*>* Missions = nullptr;
};
} // namespace Game
