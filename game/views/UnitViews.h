#pragma once
// The board views the turn steps drive. A view is a pooled script component on its prefab's copy, or, made
// without a game object (the board played without drawing), a headless view. Either way it notes every call it
// receives in one shared journal ("name call arguments", in call order) while journalling is on; a headless
// view then finishes at once, so that the steps run without a renderer and their calls can be read back. The
// attack step's timed phases are the `AttackTrack` lists.

#include "game/board/config/GameSignals.h"
#include "game/util/ViewRegistry.h"
#include "game/views/pieces/PooledView.h"

#include "packages/ui/EventSystem/EventInterfaces.h"

#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector2Int.h"
#include "ScriptAPI/Core/Vector3.h"

#include "Tarvik/Delegate.h"
#include "Tarvik/Enumerator.h"
#include "Tarvik/List.h"
#include "Tarvik/String.h"
#include "Tarvik/Task.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ZorvaEngine
{
class Coroutine;
struct Vector4;
class GameObject;
class Material;
class Renderer;
} // namespace ZorvaEngine
namespace ZorvaEngine::UI
{
class PointerEventData;
}
namespace Zorva::Kits::Skeletons
{
class Bone;
class SkeletonAnimation;
class TrackEntry;
} // namespace Zorva::Kits::Skeletons

namespace Game
{
class BarView;
class ChildViewCache;
class PathMover;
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

// The view of anything the attack step touches: units, overlays, cell effects and barricades. As a component it
// is the base of the skeletal battle units: named animations on track 0 of its skeleton (one-shots freeze the
// skeleton on their last pose when done), random idle variations, a health bar attached on the first hit,
// pooled effects and projectiles with their sounds, sorting, and moves through its path mover.
class UnitView : public PooledView
{
    TARVIK_CLASS(UnitView, PooledView)

public:
    UnitView();
    explicit UnitView(const char* name);
    // Named by the string itself (strings never change): a pooled view takes its key as its name.
    explicit UnitView(Tarvik::String* name);

    // No game object was ever behind it: the view was made by a headless factory. A component whose game
    // object is gone is not headless but destroyed, as any engine object.
    bool get_IsHeadless();
    // The engine bound the view to its game object.
    void Awake();
    Tarvik::String* get_Key() override;
    void set_Key(Tarvik::String* key) override;
    void OnSpawn(int32_t argument) override;
    // Taking it back out, re-parenting and placing it are journalled; a component also does them.
    void OnActivate(bool active) override;
    void SetParent(ZorvaEngine::Transform* parent) override;
    void SetLocalPosition(ZorvaEngine::Vector3 position) override;
    void OnShown() override {}
    void OnHidden() override {}
    // Back to as made for its next use: children and moves given up, idle routines and tweens (the mover's
    // pauses among them) stopped, its place and model forgotten; a copy of a prefab takes back what a level
    // changes of the prefab's settings (RestoreFrom).
    void OnReuse() override;
    // The prefab whose copy a pooled view under the key is: loaded by Make under the path, or by the view
    // registry under the key; null for views made otherwise.
    static UnitView* PrefabOf(Tarvik::String* key);
    // The prefab's kind, idle freezing, the transform's rotation and scale, the skeleton started afresh from its
    // settings (clip, skin, loop, time scale, freeze, enabled) and its renderer's visibility and sorting.
    virtual void RestoreFrom(UnitView* made);

    // Moves to the grid point over the seconds, sped up by the factor; a component through its path mover.
    virtual void MoveTo(float x, float y, float seconds, float speed);
    // Headless: journalled only. A component: nothing at a full health fraction; else one more idle routine,
    // the health bar shown with the values, and the hit animation.
    virtual void ShowHit(int32_t amount, int32_t secondValue, float healthFraction);
    // Drops the view of a fallen overlay or cell layer of the kind.
    virtual void RemovePart(int32_t kind);
    // Shows the child view at the path (a marker, a status), set off from the view by the offset; a component
    // attaches it, made once, and detaches it again by the path's key.
    void ShowChild(Tarvik::String* path, ZorvaEngine::Vector3 offset);
    void HideChild(Tarvik::String* path);
    // Flies from where it stands to the power meter over the seconds.
    void FlyToMeter(float seconds);
    // Stands at the grid point at once.
    void PlaceAt(float x, float y);
    // Where the view stands, as a grid point.
    virtual ZorvaEngine::Vector2 get_Point() { return Point; }

    // A view named by its pool key (a resources path): a copy of the path's prefab where prefabs are on and the
    // resources hold one, else a headless view. The view factory of ViewRegistry::Spawn.
    static Tarvik::Object* Make(Tarvik::String* key);
    // The prefabs Make loaded by path, a missing one (null) included: of unit views, and of the sprite views that
    // stand in elements' slots. Static fields of the class, which the unloading of unused assets follows: held
    // anywhere it does not look, they would be unloaded by the first scene change and every later battle's views
    // made headless.
    static Tarvik::Dictionary<Tarvik::String*, ZorvaEngine::Object*>* s_UnitPrefabs;
    static Tarvik::Dictionary<Tarvik::String*, ZorvaEngine::Object*>* s_SpritePrefabs;
    // Every call of every headless view, oldest first, while journalling is on.
    static std::vector<std::string>& Journal();
    // Off unless a test turns it on: nothing in a game reads the journal, which would grow for as long as it
    // plays.
    static bool& Journalling() { return s_Journalling; }
    void Note(const std::string& call);

    // Fixed names of the unit views: effect paths are "<folder>/<name>".
    // Also the sorting layer of focused units.
    static constexpr const char* kEffectsFolder = "Effects";
    static constexpr const char* kAttachmentsFolder = "Attachments";
    static constexpr const char* kHealthBarName = "UnitHealthBar";
    static constexpr const char* kIdleVariantPrefix = "idle";
    static constexpr const char* kSpecialIdleName = "idle_special";
    static constexpr const char* kHitAnimation = "hit";
    static constexpr const char* kImpactEffectName = "UnitImpact";
    static constexpr const char* kBlastEffectName = "UnitBlast";
    static constexpr const char* kProjectileEffectName = "UnitProjectile";
    static constexpr const char* kBasePathName = "UnitBase";
    static constexpr const char* kImpactSound = "unit_impact";
    static constexpr const char* kBlastSound = "unit_blast";
    // "<folder>/<name>".
    static Tarvik::String* EffectPath(const char* folder, const char* name);
    // The volume of one-shot unit sounds: 0.6 to 1.0 at random.
    static float RandomSoundVolume();

    bool get_FreezeWhenIdle() { return m_FreezeWhenIdle; }
    void set_FreezeWhenIdle(bool value) { m_FreezeWhenIdle = value; }
    ZorvaEngine::Vector2Int get_Cell() { return cell; }
    void set_Cell(ZorvaEngine::Vector2Int value) { cell = value; }
    // The skeleton set on the prefab, else the first among the children (looked up once found); null for a
    // headless view. Its renderer likewise.
    Zorva::Kits::Skeletons::SkeletonAnimation* get_Skeleton();
    ZorvaEngine::Renderer* get_SkeletonRenderer();

    // The animation on track 0, replacing what plays there, with the completion handler subscribed; with
    // FreezeWhenIdle or wake the skeleton is thawed and enabled first. The kit's argument error for a name
    // the skeleton data lacks passes to the caller.
    Zorva::Kits::Skeletons::TrackEntry* PlayAnimation(Tarvik::String* name, bool wake, bool loop);
    // The bar's values only: shown unless the fraction is full; nothing without a bar.
    virtual void SetHealthFraction(float fraction);
    // The projectile effect from the transform's position to the target over the seconds.
    virtual void ShootProjectile(ZorvaEngine::Vector2 target, float duration);
    // The impact effect at the anchor point with its sound; the blast effect at the transform with its sound.
    virtual void SpawnImpactEffect();
    void SpawnBlastEffect();
    // Gives the health bar back, runs OnCleared and stops the idle routines.
    void Clear();
    virtual void SetRendererVisible(bool visible);
    bool IsSkeletonEnabled();
    // Draws the skeleton on the layer at the order.
    void SetSorting(Tarvik::String* layerName, int32_t order) override;
    // Where the unit's effects appear; the view's position in the base.
    virtual ZorvaEngine::Vector2 GetAnchorPoint();
    // The point of the unit's cell for the board; the anchor point in the base.
    virtual ZorvaEngine::Vector2 GetCellPoint() { return GetAnchorPoint(); }
    virtual int32_t get_IdleVariantCount() { return 5; }
    virtual Tarvik::String* get_ImpactSoundName();
    virtual Tarvik::String* get_BlastSoundName();
    virtual Tarvik::String* get_HitAnimationName();
    // The health-bar attachment, made when there is none: set up full, under the view at (0, 0.5, 0).
    virtual void EnsureHealthBar();
    // Starts one more idle routine on the view and keeps it for StopIdleRoutines.
    virtual ZorvaEngine::Coroutine* StartIdleRoutine();
    virtual void OnCleared() {}
    // Runs when a hidden unit is restored; nothing in the base.
    virtual void OnRestore() {}
    // A new idle routine: the random idle variations in the base.
    virtual Tarvik::IEnumerator* CreateIdleRoutine();
    // Runs when an animation played through PlayAnimation completes: the base freezes and disables the
    // skeleton when the completed one-shot is still current.
    virtual void OnAnimationComplete(Zorva::Kits::Skeletons::TrackEntry* entry);
    // The small queries of the concrete views.
    virtual int32_t get_Variant() { return 0; }
    virtual Tarvik::String* get_SoundName();
    // Stops every idle routine StartIdleRoutine started.
    void StopIdleRoutines();
    // The name of the animation on track 0, or null.
    Tarvik::String* CurrentAnimationName();

    // The path mover's calls.
    void MoveTo(Tarvik::Action<>* onArrived, ZorvaEngine::Vector2 target, float duration);
    void QueueWaypoint(ZorvaEngine::Vector2 point, float seconds);
    int32_t QueuedDurationMs();
    void PlayQueuedPath();
    void ClearWaypoints();

    Tarvik::String* Name = nullptr;
    // Set once the view has had a game object.
    bool m_Bound = false;
    float Scale = 1.0f; // uniform, as tweens leave it
    Tarvik::String* m_Key = nullptr;

    ZorvaEngine::Vector2Int cell{0, 0};
    int32_t kind = 0;
    bool m_FreezeWhenIdle = false;
    bool busy = false;
    ChildViewCache* attachments = nullptr;
    PathMover* mover = nullptr;
    BarView* healthBar = nullptr;
    Tarvik::String* specialIdleName = nullptr;
    Zorva::Kits::Skeletons::SkeletonAnimation* skeleton = nullptr;
    ZorvaEngine::Renderer* skeletonRenderer = nullptr;
    Tarvik::String* basePath = nullptr;
    // The routines StartIdleRoutine started.
    Tarvik::List<ZorvaEngine::Coroutine*>* idleRoutines = nullptr;
    // Which of the view's own containers may hold something since the view last left the pool: OnReuse
    // empties those alone, as the containers of a pooled view are cold by its next use. Set where they are
    // filled (idle routines, attachments, the mover's queue, an element's queued moves).
    enum : uint8_t
    {
        kFilledIdle = 1,
        kFilledAttachments = 2,
        kFilledMover = 4,
        kFilledMoves = 8,
    };
    uint8_t m_Filled = 0;
    // Made on the first animation, bound to the view. Public for the class's registration.
    Tarvik::Action<Zorva::Kits::Skeletons::TrackEntry*>* m_AnimationComplete = nullptr;
    // The views' stamp when this view's point or queued moves last changed (or it was made or taken from the
    // pool).
    uint64_t PlaceStamp() const { return m_PlaceStamp; }
    uint64_t m_PlaceStamp = 0;
    // Where the view stands or is headed. Last, so that an element view's queued moves follow it in the same
    // line: the settle passes read the two of every view.
    ZorvaEngine::Vector2 Point{0.0f, 0.0f};

    // Moves on with every change of any view's point or queued moves (and with every view made or taken from
    // the pool): a step that noted it can tell that no view moved since, or that one did not.
    static uint64_t PlaceWrites() { return s_PlaceWrites; }

protected:
    void NotePlaceWrite() { m_PlaceStamp = ++s_PlaceWrites; }

private:
    static uint64_t s_PlaceWrites;
    static bool s_Journalling;
    void Construct();
    void AnimationCompleted(Zorva::Kits::Skeletons::TrackEntry* entry) { OnAnimationComplete(entry); }
    Tarvik::Enumerator IdleVariations();
};

// The base view of board elements: animations, instant placement and three busy flags (the leaving flag
// and the two its own animations hold). As a component its picture is the skeleton among its children: the
// unit kind picks the attack clip, an idle routine plays idle variants while it stands, an attention routine
// nags, a press and drag on its collider becomes swipe directions, and a finished one-shot clip freezes the
// skeleton on its last pose.
class ElementView : public UnitView, public ZorvaEngine::UI::IPointerDownHandler, public ZorvaEngine::UI::IDragHandler
{
    TARVIK_CLASS(ElementView, UnitView)

public:
    ElementView() = default;
    explicit ElementView(const char* name) : UnitView(name) {}
    explicit ElementView(Tarvik::String* name) : UnitView(name) {}

    // Fixed names of the skeleton data and the sorting layers.
    static constexpr const char* kBaseAnimation = "base";
    static constexpr const char* kAttentionAnimation = "attention";
    static constexpr const char* kElementIdlePrefix = "idle_";
    static constexpr const char* kAttackAnimationSuffix = "_attack";
    static constexpr const char* kAimBone = "aim";
    static constexpr const char* kEffectBone = "effect";
    static constexpr const char* kNormalSortingLayer = "Default";
    static constexpr const char* kAttackSortingLayer = "Attack";
    static constexpr int32_t kAttackSortingOrder = 51;
    // The pooled effect a retiring unit leaves.
    static constexpr const char* kRetireEffect = "Effects/UnitRetire";
    // Where a retired view waits, active, far outside the board.
    static constexpr float kParked = 1000.0f;

    // A new element view under its pool key (a resources path): a copy of the path's prefab where the
    // resources hold one (its view may be any UnitView, a unit standing in an element slot, or else a
    // StaticUnitView, the sprite twin), else a headless element view. The view factory of ViewRegistry::Spawn.
    static Tarvik::Object* Make(Tarvik::String* key);
    // On where a scene draws the board: the resources hold the element prefabs then. Off (the board played
    // without drawing, which has no resources), every element view is headless.
    static bool& FromPrefabs();
    // Plays the clip once on track 0 at the time scale; restart (or AutoUnfreeze) unfreezes and enables the
    // skeleton first. The skeleton; null for a headless view or without one.
    Zorva::Kits::Skeletons::SkeletonAnimation* PlayAnimation(Tarvik::String* name, bool restart, float speed);
    using UnitView::PlayAnimation;
    void PlayBaseAnimation();
    // Freezes the skeleton after the frame in which the clip completed, unless another clip is current.
    void OnTrackComplete(Zorva::Kits::Skeletons::TrackEntry* entry);
    void FreezeIfStillCurrent(Zorva::Kits::Skeletons::TrackEntry* entry);
    // Two of the skeleton's bones, looked up once found.
    Zorva::Kits::Skeletons::Bone* get_AimBone();
    Zorva::Kits::Skeletons::Bone* get_EffectBone();
    int32_t get_IdleVariantCount() override { return 4; }
    void StartIdle();
    void SetVisible(bool visible) { SetRendererVisible(visible); }
    // Aims at the world point (z ignored) and plays the kind's attack clip at the time scale.
    void Attack(ZorvaEngine::Vector3 target, float timeScale);
    // Leaves the retire effect, snaps to the base pose and parks the view.
    void Retire();
    // The effect at the point where the unit retires.
    virtual void SpawnRetireEffect(ZorvaEngine::Vector3 point);
    void StartAttention();
    void StopAttention();
    void ClearAttention() { Attention = false; }
    // A drawn element idles while it stands shown: the idle routine starts as the view is shown and again as
    // each of its moves ends, and stops as it is hidden. A view without a skeleton, or retired and not yet set
    // up again, starts none.
    void OnShown() override;
    void OnHidden() override;
    // Also out of attention and attack, its queued moves and attached views given up; routines of the earlier
    // use end, as their generations move on.
    void OnReuse() override;
    // Also the prefab's AutoUnfreeze and its selection marker's active flag.
    void RestoreFrom(UnitView* made) override;
    void StopMove();
    // Asked of every view in every settle pass: with the journal off it is a store alone.
    void SetGridPosition(ZorvaEngine::Vector2Int position)
    {
        GridPosition = position;
        if (Journalling())
            NoteGridPosition();
    }
    bool get_IsBusy() { return Leaving || Moving || Animating; }

    // The mover side. World positions stand at z = y, whatever z is given.
    ZorvaEngine::Vector3 get_Position() override;
    void SetPosition(ZorvaEngine::Vector3 position) override;
    using UnitView::MoveTo;
    // A component goes to (x, y, y) over the seconds, sped up by the factor, as the tweened move below.
    void MoveTo(float x, float y, float seconds, float speed) override;
    // Ends at once at (x, y, y); the callback (may be null) runs at the next drain of the main thread.
    void MoveTo(Tarvik::Action<>* done, ZorvaEngine::Vector2 point, float seconds);
    // Queues (seconds, (x, y, y)) unless the queue's last point is the same. Inline within the view's own room:
    // every settle pass queues legs.
    void EnqueueMove(ZorvaEngine::Vector2 point, float seconds)
    {
        const int32_t count = m_MoveCount;
        if (count >= kInlineMoves)
            return EnqueueMorePast(point, seconds);
        const ZorvaEngine::Vector3 target(point.x, point.y, point.y);
        if (count > 0 && m_Moves[count - 1].point == target)
            return;
        NotePlaceWrite();
        m_Filled |= kFilledMoves;
        m_QueuedMillis += static_cast<double>(seconds) * 1000.0;
        m_Moves[count] = MoveLeg{target, seconds};
        m_MoveCount = count + 1;
    }
    // The queued seconds x 1000, truncated.
    int32_t QueuedMillis() const { return static_cast<int32_t>(m_QueuedMillis); }
    // Plays the queue as one path: ends at once at its last point; the queue stays until ClearMoves.
    void PlayMoves();
    void ClearMoves()
    {
        if (m_MoveCount > kInlineMoves)
            ClearMoreMoves();
        m_MoveCount = 0;
        m_QueuedMillis = 0.0;
        NotePlaceWrite();
        m_Filled &= static_cast<uint8_t>(~kFilledMoves);
    }

    // The idle animations the view plays while it stands; ends for good once the view is busy. A headless view
    // has none.
    virtual Tarvik::Task* IdleRoutine();

    // Animation hooks of the element kinds.
    virtual void OnSwapped() {}
    virtual void OnStruck() {}
    virtual void OnSelected() {}

    // Whether the element may play its idle clips: off while it carries a feature of the kind that holds it.
    void SetIdleAllowed(bool allowed);
    // Re-reads the element's view data; a component takes a boxed unit kind.
    void Setup(Tarvik::Object* data) override;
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
    void OnPointerDown(ZorvaEngine::UI::PointerEventData* eventData) override { OnPress(eventData); }
    void OnDrag(ZorvaEngine::UI::PointerEventData* eventData) override;
    // Each direction the tracker raises goes to the board as a UnitSwipedSignal with the view's element.
    void OnSwipe(ZorvaEngine::Vector2Int direction);
    // The view's tracker, made at its first press: a level builds a hundred views or so, and most are never
    // touched.
    SwipeTracker* get_Swipe();

    // The queued moves, one record a leg: the first ones in the view itself, right after its point, which every
    // settle pass reads and most falls fit in; the rest (a fall round a board whose falls go in a circle) in
    // MoreMoves, as (x, y, z, seconds), made on first need and kept with its room. The queued milliseconds are
    // summed as the legs come, in the order QueuedMillis would add them.
    struct MoveLeg
    {
        ZorvaEngine::Vector3 point;
        float seconds;
    };
    static constexpr int32_t kInlineMoves = 12;
    int32_t MoveCount() const { return m_MoveCount; }
    ZorvaEngine::Vector3 MovePointAt(int32_t index) const;
    float MoveSecondsAt(int32_t index) const;
    // Set by the settle passes for every view they ask.
    ZorvaEngine::Vector2Int GridPosition{0, 0};
    int32_t m_MoveCount = 0;
    double m_QueuedMillis = 0.0;
    MoveLeg m_Moves[kInlineMoves] = {};
    Tarvik::List<ZorvaEngine::Vector4>* MoreMoves = nullptr;

    // The element the view shows (set where the view is placed for it); a swipe names it.
    Tarvik::Object* Model = nullptr;
    SwipeTracker* Swipe = nullptr;
    bool IdleAllowed = true;
    bool Leaving = false;
    bool Moving = false;
    bool Animating = false;
    ZorvaEngine::Vector3 Position{0.0f, 0.0f, 0.0f};
    // Every animation request unfreezes and enables the skeleton first.
    bool AutoUnfreeze = false;
    // The board's own slot; the view never reads it.
    int32_t Tag = 0;
    bool Attention = false;
    bool Attacking = false;
    // Set on the prefab; each may be missing.
    ZorvaEngine::GameObject* SelectionMarker = nullptr;
    ZorvaEngine::Material* DefaultMaterial = nullptr;
    ZorvaEngine::Material* AttackMaterial = nullptr;
    // Views attached to this one (markers, bars), released when the unit retires; made on first use (most
    // views never attach any): read it through get_Attached.
    ViewGroup* Attached = nullptr;
    ViewGroup* get_Attached();

    // The state of the view's own routines and moves, public for the class's registration: use the members
    // above.
    Zorva::Kits::Skeletons::Bone* m_AimBone = nullptr;
    Zorva::Kits::Skeletons::Bone* m_EffectBone = nullptr;
    Tarvik::Action<Zorva::Kits::Skeletons::TrackEntry*>* m_TrackComplete = nullptr;
    Tarvik::Action<>* m_MoveEnded = nullptr;
    // Waiting for the end of the current move.
    Tarvik::Action<>* m_MoveDone = nullptr;
    Tarvik::Task* m_Idle = nullptr;
    Tarvik::Task* m_AttentionTask = nullptr;
    // A routine runs while its generation is the current one: starting anew or stopping moves it on.
    int32_t m_IdleGeneration = 0;
    int32_t m_AttentionGeneration = 0;
    bool m_Retired = false;

private:
    // EnqueueMove once the view's own room is full.
    void EnqueueMorePast(ZorvaEngine::Vector2 point, float seconds);
    void ClearMoreMoves();
    void NoteGridPosition();
    void ResumeIdle();
    void ResetAim();
    void SetSkeletonMaterial(ZorvaEngine::Material* material);
    void MoveEnded();
    Tarvik::Async<> BaseIdle(int32_t generation);
    Tarvik::Async<> AttentionRoutine(int32_t generation);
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
