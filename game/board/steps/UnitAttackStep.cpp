#include "game/board/steps/UnitAttackStep.h"

#include "game/board/config/BattleRecords.h"
#include "game/board/model/Barricade.h"
#include "game/board/model/BoardRandom.h"
#include "game/board/model/Bosses.h"
#include "game/board/model/CellEffects.h"
#include "game/board/model/ElementBase.h"
#include "game/board/model/LevelData.h"
#include "game/board/model/TargetFinder.h"
#include "game/board/model/UnitElement.h"
#include "game/board/steps/BoardDelay.h"
#include "game/boot/profile/UnitColors.h"
#include "game/meta/MetaSignals.h"
#include "game/util/GameImage.h"
#include "game/util/ViewRegistry.h"
#include "game/views/BoardElementBase.h"
#include "game/views/UnitViews.h"
#include "game/views/units/BoardUnitContract.h"

#include "Platform/Kits/Signals/SignalBus.h"

#include "Tarvik/Exception.h"
#include "Tarvik/GC.h"
#include "Tarvik/Registration.h"
#include "Tarvik/Threading.h"

#include <coroutine>
#include <cstring>
#include <limits>

using namespace Game;

namespace
{
constexpr float kFastSpeed = 1.5f;

int32_t DrawCountdown()
{
    return BoardRandom::Range(2, 4);
}

void Release(Tarvik::Object* view)
{
    if (IPooledView* pooled = ViewRegistry::AsPooled(view))
        ViewRegistry::Register(pooled);
}

enum Phase : int32_t
{
    kLaunch = 0,
    kHit = 1,
    kFinish = 2,
};

Tarvik::List<Tarvik::Action<>*>* ActionsOf(AttackTrack* track, int32_t phase)
{
    return phase == kLaunch ? track->Launch : phase == kHit ? track->Hit : track->Finish;
}
} // namespace

namespace Game
{
struct QueuedCall
{
    enum Call : int32_t
    {
        kMove,        // the attacker's view to (x, y) over the seconds at the speed
        kCountedHit,  // the hit on any head, and the count left
        kUnitHit,     // the hit on a unit view
        kRelease,     // the view back to the pool
        kOverlayDown, // the subject, an overlay of the owner, leaves it; the view drops its part
        kLayerDown,   // a cell effect of the kind (amount) and tier (left) fell
    };

    AttackTrack* track;
    Tarvik::Object* view;
    Tarvik::Object* subject;
    ElementBase* owner;
    Zorva::Kits::SignalBus* bus;
    float x;
    float y;
    float seconds;
    float speed;
    float ratio;
    int32_t amount;
    int32_t left;
    // How many actions others added to the phase came before this call.
    int32_t at;
    // The track's next call in the block; -1 for its last.
    int32_t next;
    int32_t phase;
    int32_t call;
    bool critical;
};

struct QueuedCalls
{
    int32_t live; // replays reading the block
    int32_t count;
    int32_t room;
    int32_t unused;

    QueuedCall* Calls() { return reinterpret_cast<QueuedCall*>(this + 1); }
    const QueuedCall* Calls() const { return reinterpret_cast<const QueuedCall*>(this + 1); }
};
static_assert(sizeof(QueuedCalls) % alignof(QueuedCall) == 0);

// What a place's routine plays next, and how its last replay ended.
struct ReplayPlace
{
    // The routine waiting for its next replay; null before its first and while it plays one.
    void* idle;
    AttackTrack* track;
    const QueuedCalls* calls;
    Tarvik::Exception* failure;
    int32_t first;
};

struct ReplayPlaces
{
    int32_t room;
    int32_t unused;

    ReplayPlace* Places() { return reinterpret_cast<ReplayPlace*>(this + 1); }
};
static_assert(sizeof(ReplayPlaces) % alignof(ReplayPlace) == 0);
} // namespace Game

namespace
{
void QueueUnitHit(QueuedCall& hit, UnitView* view, int32_t amount, bool critical, float ratio)
{
    hit.view = view;
    hit.amount = amount;
    hit.critical = critical;
    hit.ratio = ratio;
}
} // namespace

Tarvik::List<AttackTrack*>* UnitAttackStep::NewTrackList()
{
    return Tarvik::New<Tarvik::List<AttackTrack*>>();
}

UnitAttackStep::UnitAttackStep(LevelData* board) : Board(board)
{
    CritCountdown = DrawCountdown();
}

void UnitAttackStep::BeginLevel(LevelData* board)
{
    BoardStep::BeginLevel(board);
    Board = board;
    // The last level's tracks serve this one unless a replay of it still waits (a level torn down under it): that
    // replay runs its tracks' own actions when its wait ends.
    if (m_LiveRuns == 0)
        for (AttackTrack* track : *Tracks)
            SpareTracks->Add(track);
    else
        SpareTracks->Clear();
    Tracks->Clear();
    CritCountdown = DrawCountdown();
    GroupSize = 0;
    CritCount = -1;
    Attacked = false;
    m_Targets.Forget();
    RestartCalls();
}

BattleProgress* UnitAttackStep::Progress()
{
    return Tarvik::Ref<BattleProgress>(Tarvik::Ref<LevelData>(Board)->get_Runtime()).operator->();
}

Tarvik::Task* UnitAttackStep::Execute()
{
    BattleProgress* progress = Progress();
    for (MatchGroup* group : *progress->AttackGroups)
        SignalBus->Fire<AttackGroupSignal>([group](AttackGroupSignal* signal)
                                           { signal->set_Count(group->get_Count()); });
    return AttackPass();
}

Tarvik::Task* UnitAttackStep::AttackPass()
{
    Attacked = false;
    // The last pass's replay is over (the step awaited it): its tracks serve this one.
    for (AttackTrack* track : *Tracks)
        SpareTracks->Add(track);
    Tracks->Clear();
    RestartCalls();
    BattleProgress* progress = Progress();
    int32_t index = 0;
    for (MatchGroup* group : *progress->AttackGroups)
    {
        CritCount = group->NoCrits ? group->get_Count() : 0;
        GroupSize = group->get_Count();
        for (BoardCell* cell : *group->Cells)
        {
            Tracks->Add(NewTrack());
            TryAttack(cell, index, group->Power);
            QueueRelease(cell, index);
            ++index;
        }
    }
    if (!Attacked)
        return Tarvik::Task::get_CompletedTask();
    return RunAttacks();
}

void UnitAttackStep::TryAttack(BoardCell* cell, int32_t index, int32_t power)
{
    ElementBase* element = Tarvik::Ref<BoardCell>(cell)->Element;
    if (element == nullptr)
        return;
    const int32_t unit = element->get_UnitId();
    if (unit != 1 && unit != 9)
        return;
    Attacked = true;
    PrepareAttack(cell, index, power);
}

void UnitAttackStep::QueueRelease(BoardCell* cell, int32_t index)
{
    BoardCell* c = Tarvik::Ref<BoardCell>(cell).operator->();
    if (c->Element != nullptr)
    {
        UnitView* view = Tarvik::Ref<LevelData>(Board)->GetElementView<UnitView>(c->Element->get_Uid());
        Queue((*Tracks)[index], kFinish, QueuedCall::kRelease).view = view;
        TakeElement(c);
    }
}

void UnitAttackStep::Followed(uint64_t before, BoardCell*)
{
    m_Targets.Follow(before);
}

void UnitAttackStep::TakeElement(BoardCell* cell)
{
    ElementBase* taken = cell->Element;
    const uint64_t before = BoardCell::BoardStamp();
    cell->SetElement(nullptr);
    Followed(before, cell);
    // Whoever hears of it may change the board: that moves the stamp past the index.
    taken->ReportTaken();
}

void UnitAttackStep::PrepareAttack(BoardCell* cell, int32_t index, int32_t power)
{
    const ZorvaEngine::Vector2Int position = Tarvik::Ref<LevelData>(Board)->ToStageLocal(cell);
    ComputeAttack(position, cell, power, cell->Element->ColorId, index);
}

void UnitAttackStep::ComputeAttack(ZorvaEngine::Vector2Int position, BoardCell* cell, int32_t power, int32_t colour,
                                   int32_t index)
{
    // The first target as the search found it: no record is made for it.
    FoundTarget first;
    const bool found = TargetFinder::FindFirst(Board, position, colour, false, &m_Targets, first);

    bool critical = false;
    int32_t damage = power;
    ElementBase* attacker = Tarvik::Ref<BoardCell>(cell)->Element;
    if (attacker != nullptr && !UnitColors::IsSecondGroup(attacker->ColorId))
    {
        const int32_t countdown = CritCountdown;
        CritCountdown = countdown - 1;
        const float share = static_cast<float>(CritCount + 1) / static_cast<float>(GroupSize);
        if (countdown <= 1 && !Progress()->FastMode && share < 0.5f)
        {
            ++CritCount;
            CritCountdown = DrawCountdown();
            damage *= 2;
            critical = true;
        }
    }
    ApplyAttackOn(damage, colour, cell, found ? &first : nullptr, index, critical);
}

bool UnitAttackStep::ApplyAttack(int32_t damage, int32_t colour, BoardCell* cell, AttackTarget* target, int32_t index,
                                 bool critical)
{
    if (target == nullptr)
        return ApplyAttackOn(damage, colour, cell, nullptr, index, critical);
    const FoundTarget found{target->Subject, target->Cell, target->Distance, target->Kind};
    return ApplyAttackOn(damage, colour, cell, &found, index, critical);
}

bool UnitAttackStep::ApplyAttackOn(int32_t damage, int32_t colour, BoardCell* cell, const FoundTarget* target,
                                   int32_t index, bool critical)
{
    AttackInfo info{damage, critical};
    if (index >= Tracks->Count())
        Tracks->Add(NewTrack());
    if (target == nullptr)
        return false;

    LevelData* board = Tarvik::Ref<LevelData>(Board).operator->();
    AttackTrack* track = (*Tracks)[index];
    IDamageable* subject = TargetFinder::DamageableOf(target->Subject);
    if (subject->get_Health() >= 1 && subject->get_ColorId() == colour)
        info.Damage *= 3;
    const int32_t amount = info.Damage;
    BoardCell* targetCell = target->Cell;
    const float cellX = static_cast<float>(targetCell->Position.m_X);
    const float cellY = static_cast<float>(targetCell->Position.m_Y);

    // A hit that fells its subject and takes it off the board at once leaves nothing fallen behind, unless the
    // subject's health is shared with parts or a whole in other cells, or the hit felled others too.
    const uint64_t falls = HealthFalls::Count();
    switch (target->Kind)
    {
    case AttackTarget::kElement:
    {
        if (!subject->TakeDamage(amount, false))
            return false;
        auto* element = Tarvik::As<ElementBase>(target->Subject);
        Tarvik::Object* view = board->GetElementView<Tarvik::Object>(element->get_Uid());
        // A part's hit shows on its whole, which draws the part's cell too.
        Tarvik::Object* shown = view;
        if (auto* part = Tarvik::As<ElementKind6>(element); part != nullptr && part->Owner != nullptr)
            shown = board->GetElementView<Tarvik::Object>(part->Owner->get_Uid());
        QueuedCall& hit = Queue(track, kHit, QueuedCall::kCountedHit);
        hit.view = shown;
        hit.amount = amount;
        hit.critical = critical;
        hit.ratio = subject->get_HealthRatio();
        hit.left = subject->get_Health();
        if (subject->get_Health() > 0)
            SignalBus->Fire<UnitHitSignal>(
                [cell, element](UnitHitSignal* hit)
                {
                    hit->Attacker = cell->Element;
                    hit->Target = element;
                });
        else
        {
            const uint64_t before = BoardCell::BoardStamp();
            const bool standsAlone = targetCell->Element == element && Tarvik::As<UnitElement>(element) != nullptr &&
                                     Tarvik::As<ElementKind6>(element) == nullptr &&
                                     Tarvik::As<ElementKind16>(element) == nullptr &&
                                     Tarvik::As<BossBase>(element) == nullptr;
            targetCell->SetElement(nullptr);
            if (standsAlone)
                HealthFalls::NoteTakenOff(falls);
            Followed(before, targetCell);
            Queue(track, kFinish, QueuedCall::kRelease).view = view;
        }
        const ZorvaEngine::Vector2 at = BoardUnitContract::PointOf(view, ZorvaEngine::Vector2(cellX, cellY));
        QueueLaunch(cell, index, at.x, at.y);
        return true;
    }
    case AttackTarget::kOverlay:
    {
        if (!subject->TakeDamage(amount, false))
            return false;
        auto* overlay = Tarvik::As<BoardElementBase>(target->Subject);
        ElementBase* owner = targetCell->Element;
        UnitView* view = owner != nullptr ? board->GetElementView<UnitView>(owner->get_Uid()) : nullptr;
        QueueUnitHit(Queue(track, kHit, QueuedCall::kUnitHit), view, amount, critical, subject->get_HealthRatio());
        if (subject->get_Health() <= 0)
        {
            QueuedCall& down = Queue(track, kFinish, QueuedCall::kOverlayDown);
            down.bus = SignalBus;
            down.subject = overlay;
            down.owner = owner;
            down.view = view;
        }
        QueueLaunch(cell, index, cellX, cellY);
        return true;
    }
    case AttackTarget::kEffect:
    {
        if (!subject->TakeDamage(amount, false))
            return false;
        auto* effect = Tarvik::As<CellEffectBase>(target->Subject);
        UnitView* view = board->GetCellView<UnitView>(targetCell->get_Id());
        QueueUnitHit(Queue(track, kHit, QueuedCall::kUnitHit), view, amount, critical, subject->get_HealthRatio());
        if (subject->get_Health() <= 0)
        {
            const uint64_t before = BoardCell::BoardStamp();
            // A whole effect's parts share its health: only an effect of its own cell is taken off with its fall.
            if (targetCell->get_Effects()->Remove(effect) && Tarvik::As<DamageableEffect>(effect) != nullptr &&
                Tarvik::As<BigEffectBase>(effect) == nullptr)
                HealthFalls::NoteTakenOff(falls);
            BoardCell::MarkBoardChanged();
            Followed(before, nullptr);
            QueuedCall& down = Queue(track, kFinish, QueuedCall::kLayerDown);
            down.bus = SignalBus;
            down.amount = effect->get_TypeId();
            down.left = effect->Tier;
        }
        QueueLaunch(cell, index, cellX, cellY);
        return true;
    }
    case AttackTarget::kBarricade:
    {
        if (!subject->TakeDamage(amount, false))
            return false;
        auto* barricade = Tarvik::As<Barricade>(target->Subject);
        QueueLaunch(cell, index,
                    (static_cast<float>(barricade->From.m_X) + static_cast<float>(barricade->To.m_X)) * 0.5f,
                    (static_cast<float>(barricade->From.m_Y) + static_cast<float>(barricade->To.m_Y)) * 0.5f);
        auto* view = Tarvik::As<UnitView>(board->GetBarricadeView(barricade->get_Id()));
        QueueUnitHit(Queue(track, kHit, QueuedCall::kUnitHit), view, amount, critical, subject->get_HealthRatio());
        if (subject->get_Health() <= 0)
        {
            Queue(track, kFinish, QueuedCall::kRelease).view = view;
            const uint64_t before = BoardCell::BoardStamp();
            board->Barricades->Remove(barricade);
            BoardCell::MarkBoardChanged();
            Followed(before, nullptr);
        }
        return true;
    }
    default:
        return false;
    }
}

void UnitAttackStep::QueueLaunch(BoardCell* cell, int32_t index, float x, float y)
{
    ElementBase* attacker = Tarvik::Ref<BoardCell>(cell)->Element;
    UnitView* view =
        attacker != nullptr ? Tarvik::Ref<LevelData>(Board)->GetElementView<UnitView>(attacker->get_Uid()) : nullptr;
    const float seconds = static_cast<float>(AttackDurationMs()) / 1000.0f;
    const float speed = Progress()->FastMode ? kFastSpeed : 1.0f;
    QueuedCall& move = Queue((*Tracks)[index], kLaunch, QueuedCall::kMove);
    move.view = view;
    move.x = x;
    move.y = y;
    move.seconds = seconds;
    move.speed = speed;
}

QueuedCall& UnitAttackStep::Queue(AttackTrack* track, int32_t phase, int32_t call)
{
    QueuedCalls* block = m_Calls;
    if (block == nullptr || block->count == block->room)
    {
        // A new block twice as large; a replay that reads the old one keeps it as it was.
        const int32_t room = block == nullptr ? 32 : block->room * 2;
        auto* grown = static_cast<QueuedCalls*>(
            Tarvik::GC::Alloc(sizeof(QueuedCalls) + sizeof(QueuedCall) * static_cast<std::size_t>(room)));
        grown->room = room;
        if (block != nullptr)
        {
            grown->count = block->count;
            std::memcpy(static_cast<void*>(grown->Calls()), static_cast<const void*>(block->Calls()),
                        sizeof(QueuedCall) * static_cast<std::size_t>(block->count));
        }
        m_Calls = block = grown;
    }
    QueuedCall* calls = block->Calls();
    const int32_t at = block->count++;
    // Linked from the track's last call, most often the one before: a replay walks its own calls alone.
    for (int32_t before = at - 1; before >= 0; --before)
        if (calls[before].track == track)
        {
            calls[before].next = at;
            break;
        }
    QueuedCall& queued = calls[at];
    queued = QueuedCall{};
    queued.track = track;
    queued.phase = phase;
    queued.call = call;
    queued.at = ActionsOf(track, phase)->Count();
    queued.next = -1;
    return queued;
}

void UnitAttackStep::RestartCalls()
{
    if (m_Calls == nullptr)
        return;
    // A replay left waiting (a level torn down under it) keeps the block it reads; the next calls take a new one.
    if (m_Calls->live == 0)
        m_Calls->count = 0;
    else
        m_Calls = nullptr;
}

void UnitAttackStep::RunCall(const QueuedCall& call)
{
    switch (call.call)
    {
    case QueuedCall::kMove:
        if (call.view != nullptr)
            static_cast<UnitView*>(call.view)->MoveTo(call.x, call.y, call.seconds, call.speed);
        return;
    case QueuedCall::kCountedHit:
        BoardUnitContract::ShowHit(call.view, call.amount, call.critical, call.ratio);
        BoardUnitContract::ShowCount(call.view, call.left);
        return;
    case QueuedCall::kUnitHit:
        if (call.view != nullptr)
            static_cast<UnitView*>(call.view)->ShowHit(call.amount, call.critical, call.ratio);
        return;
    case QueuedCall::kRelease:
        Release(call.view);
        return;
    case QueuedCall::kOverlayDown:
    {
        auto* overlay = static_cast<BoardElementBase*>(call.subject);
        auto* signal = Tarvik::New<OverlayDestroyedSignal>();
        signal->Kind = overlay->get_TypeId();
        signal->Value = overlay->get_Level();
        call.bus->Fire(signal);
        const uint64_t before = BoardCell::BoardStamp();
        if (call.owner != nullptr)
            call.owner->Overlays->Remove(overlay);
        BoardCell::MarkBoardChanged();
        Followed(before, nullptr);
        if (call.view != nullptr)
            static_cast<UnitView*>(call.view)->RemovePart(signal->Kind);
        return;
    }
    case QueuedCall::kLayerDown:
    {
        auto* signal = Tarvik::New<LayerDestroyedSignal>();
        signal->Kind = call.amount;
        signal->Value = call.left;
        call.bus->Fire(signal);
        return;
    }
    default:
        return;
    }
}

void UnitAttackStep::RunPhase(const QueuedCalls* calls, int32_t first, AttackTrack* track, int32_t phase)
{
    const QueuedCall* queued = calls != nullptr ? calls->Calls() : nullptr;
    int32_t next = first;
    // The queued calls of the phase that came before the track's own action at the position.
    const auto runUpTo = [&](int32_t position)
    {
        for (; next >= 0; next = queued[next].next)
        {
            const QueuedCall& call = queued[next];
            if (call.phase != phase)
                continue;
            if (call.at > position)
                return;
            RunCall(call);
        }
    };
    int32_t position = 0;
    for (Tarvik::Action<>* action : *ActionsOf(track, phase))
    {
        runUpTo(position++);
        action->Invoke();
    }
    runUpTo(std::numeric_limits<int32_t>::max());
}

AttackTrack* UnitAttackStep::NewTrack()
{
    const int32_t spares = SpareTracks->Count();
    if (spares == 0)
        return Tarvik::New<AttackTrack>();
    AttackTrack* track = (*SpareTracks)[spares - 1];
    SpareTracks->RemoveAt(spares - 1);
    // The step's own calls are queued apart: only a track that others added actions to has any to clear.
    if (track->Launch->Count() != 0 || track->Hit->Count() != 0 || track->Finish->Count() != 0)
        track->Clear();
    return track;
}

Tarvik::Task* UnitAttackStep::RunAttacks()
{
    return RunAll();
}

namespace
{
// The track's first call in the block; -1 without any.
int32_t FirstOf(const QueuedCalls* calls, const AttackTrack* track)
{
    if (calls == nullptr)
        return -1;
    const QueuedCall* queued = calls->Calls();
    for (int32_t i = 0; i < calls->count; ++i)
        if (queued[i].track == track)
            return i;
    return -1;
}

bool AnyQueued(const QueuedCalls* calls, int32_t first, int32_t phase)
{
    for (int32_t i = first; i >= 0; i = calls->Calls()[i].next)
        if (calls->Calls()[i].phase == phase)
            return true;
    return false;
}

bool Launches(AttackTrack* track, const QueuedCalls* calls, int32_t first)
{
    return track->Launch->Count() > 0 || AnyQueued(calls, first, kLaunch);
}

bool Hits(AttackTrack* track, const QueuedCalls* calls, int32_t first)
{
    return track->Hit->Count() > 0 || AnyQueued(calls, first, kHit);
}

// The pass routine waits here for its replays: the last to finish resumes it through the context it waited on
// (the calling thread's), as a task resumes its waiter; it goes on with the pass's failure raised, if any.
struct ReplaysOver
{
    void** waiter;
    Tarvik::SynchronizationContext** context;
    Tarvik::Exception** failure;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> routine) const noexcept
    {
        *waiter = routine.address();
        *context = Tarvik::SynchronizationContext::get_Current();
    }
    void await_resume() const
    {
        Tarvik::Exception* raised = *failure;
        *failure = nullptr;
        if (raised != nullptr)
            Tarvik::Raise(raised);
    }
};

// The pass routine waits here for its next pass, which RunAll hands it.
struct NextPass
{
    void** idle;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> routine) const noexcept { *idle = routine.address(); }
    void await_resume() const noexcept {}
};

// A place's routine waits here for its next replay, which ReplayInPlace hands it.
struct NextReplay
{
    ReplayPlaces* const* places;
    int32_t place;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> routine) const noexcept
    {
        (*places)->Places()[place].idle = routine.address();
    }
    void await_resume() const noexcept {}
};
} // namespace

Tarvik::Task* UnitAttackStep::RunAll()
{
    // Another run is still live (one left waiting by a teardown): it keeps the places and the pass routine.
    if (m_LiveRuns != 0)
        return RunBeside();
    Tarvik::Task* pass = Tarvik::New<Tarvik::Task>();
    m_NextPass = pass;
    // The step's last own pass is over: its routine waits for this one, if it has one.
    void* routine = m_PassRoutine;
    m_PassRoutine = nullptr;
    if (routine == nullptr)
        PassRoutine();
    else
        std::coroutine_handle<>::from_address(routine).resume();
    return pass;
}

Tarvik::Async<> UnitAttackStep::PassRoutine()
{
    for (;;)
    {
        Tarvik::Task* pass = m_NextPass;
        m_NextPass = nullptr;
        // The replays read the calls queued so far; nothing is queued until they are over.
        QueuedCalls* calls = m_Calls;
        Tarvik::Exception* failure = nullptr;
        // A pass that fails leaves the run live and the calls read, as a routine of its own left them.
        bool played = false;
        try
        {
            if (calls != nullptr)
                ++calls->live;
            ++m_LiveRuns;
            // The pass ends as a wait for all its replays would end: when the last finish has played, or at once
            // when none is playing any more; with the failure of the first track whose replay failed. Each wait is
            // over before the next begins, and each replay's before it waits again: their delays serve again.
            m_PassCount = 0;
            m_PassLeft = 0;
            int32_t place = 0;
            for (AttackTrack* track : *Tracks)
            {
                ReplayInPlace(place++, track, calls);
                co_await WaitIn(0, TrackStartMs());
            }
            m_PassCount = place;
            if (m_PassLeft > 0)
                co_await ReplaysOver{&m_PassWaiter, &m_PassContext, &m_PassFailure};
            else if (Tarvik::Exception* first = FirstFailure())
                Tarvik::Raise(first);
            played = true;
        }
        catch (...)
        {
            failure = Tarvik::detail::CurrentExceptionAsScript();
        }
        if (played)
        {
            --m_LiveRuns;
            // Played: the next attacks of the step queue from the start of the block.
            if (calls != nullptr && --calls->live == 0 && calls == m_Calls)
                calls->count = 0;
        }
        pass->TryBeginCompletion();
        pass->FinishCompletion(failure);
        co_await NextPass{&m_PassRoutine};
    }
}

Tarvik::Async<> UnitAttackStep::RunBeside()
{
    QueuedCalls* calls = m_Calls;
    if (calls != nullptr)
        ++calls->live;
    ++m_LiveRuns;
    Tarvik::List<Tarvik::Task*>* running = Tarvik::New<Tarvik::List<Tarvik::Task*>>();
    int32_t slot = 0;
    for (AttackTrack* track : *Tracks)
    {
        running->Add(StartReplay(track, calls, ++slot));
        co_await WaitIn(0, TrackStartMs());
    }
    co_await Tarvik::Task::WhenAll(running->ToArray());
    --m_LiveRuns;
    if (calls != nullptr && --calls->live == 0 && calls == m_Calls)
        calls->count = 0;
}

Tarvik::Task* UnitAttackStep::RunTrack(AttackTrack* track)
{
    return StartReplay(track, m_Calls, -1);
}

Tarvik::Task* UnitAttackStep::WaitIn(int32_t slot, int32_t milliseconds)
{
    if (slot < 0)
        return BoardDelay::Wait(milliseconds);
    while (m_Delays->Count() <= slot)
        m_Delays->Add(nullptr);
    Tarvik::Task* delay = (*m_Delays)[slot];
    Tarvik::Task* wait = BoardDelay::WaitAgain(delay, milliseconds);
    (*m_Delays)[slot] = delay;
    return wait;
}

Tarvik::Task* UnitAttackStep::StartReplay(AttackTrack* track, const QueuedCalls* calls, int32_t slot)
{
    const int32_t first = FirstOf(calls, track);
    if (Launches(track, calls, first) || Hits(track, calls, first))
        return Replay(track, calls, first, slot);
    // Nothing to show at launch or hit (no target, or no attacker): the finish plays at once, as the routine
    // would play it before it returned, without a routine of its own.
    try
    {
        RunPhase(calls, first, track, kFinish);
    }
    catch (...)
    {
        return Tarvik::Task::FromException(Tarvik::detail::CurrentExceptionAsScript());
    }
    return Tarvik::Task::get_CompletedTask();
}

Tarvik::Async<> UnitAttackStep::Replay(AttackTrack* track, const QueuedCalls* calls, int32_t first, int32_t slot)
{
    if (Launches(track, calls, first))
    {
        RunPhase(calls, first, track, kLaunch);
        co_await WaitIn(slot, AttackDurationMs() / (Progress()->FastMode ? 2 : 1));
    }
    if (Hits(track, calls, first))
    {
        RunPhase(calls, first, track, kHit);
        co_await WaitIn(slot, AttackDurationMs());
    }
    RunPhase(calls, first, track, kFinish);
}

void UnitAttackStep::ReplayInPlace(int32_t place, AttackTrack* track, const QueuedCalls* calls)
{
    if (m_Places == nullptr || place >= m_Places->room)
    {
        // Room for twice as many places (or more); the routines waiting in the old block move with their places.
        int32_t room = m_Places == nullptr ? 8 : m_Places->room * 2;
        while (room <= place)
            room *= 2;
        auto* grown = static_cast<ReplayPlaces*>(
            Tarvik::GC::Alloc(sizeof(ReplayPlaces) + sizeof(ReplayPlace) * static_cast<std::size_t>(room)));
        std::memset(static_cast<void*>(grown), 0,
                    sizeof(ReplayPlaces) + sizeof(ReplayPlace) * static_cast<std::size_t>(room));
        grown->room = room;
        if (m_Places != nullptr)
            std::memcpy(static_cast<void*>(grown->Places()), static_cast<const void*>(m_Places->Places()),
                        sizeof(ReplayPlace) * static_cast<std::size_t>(m_Places->room));
        m_Places = grown;
    }
    ReplayPlace& at = m_Places->Places()[place];
    at.failure = nullptr;
    const int32_t first = FirstOf(calls, track);
    if (!Launches(track, calls, first) && !Hits(track, calls, first))
    {
        // As StartReplay plays it: the finish at once, without the routine.
        try
        {
            RunPhase(calls, first, track, kFinish);
        }
        catch (...)
        {
            m_Places->Places()[place].failure = Tarvik::detail::CurrentExceptionAsScript();
        }
        return;
    }
    at.track = track;
    at.calls = calls;
    at.first = first;
    ++m_PassLeft;
    // Every replay of the step's last own pass is over: the place's routine waits for this one, if it has one.
    void* routine = at.idle;
    at.idle = nullptr;
    if (routine == nullptr)
        PlaceRoutine(place);
    else
        std::coroutine_handle<>::from_address(routine).resume();
}

Tarvik::Async<> UnitAttackStep::PlaceRoutine(int32_t place)
{
    for (;;)
    {
        // The place is read again after every wait: the block moves when it grows.
        const ReplayPlace replay = m_Places->Places()[place];
        Tarvik::Exception* failure = nullptr;
        try
        {
            if (Launches(replay.track, replay.calls, replay.first))
            {
                RunPhase(replay.calls, replay.first, replay.track, kLaunch);
                co_await WaitIn(place + 1, AttackDurationMs() / (Progress()->FastMode ? 2 : 1));
            }
            if (Hits(replay.track, replay.calls, replay.first))
            {
                RunPhase(replay.calls, replay.first, replay.track, kHit);
                co_await WaitIn(place + 1, AttackDurationMs());
            }
            RunPhase(replay.calls, replay.first, replay.track, kFinish);
        }
        catch (...)
        {
            failure = Tarvik::detail::CurrentExceptionAsScript();
        }
        m_Places->Places()[place].failure = failure;
        // The pass's last replay to finish, once every track has started, ends the pass routine's wait.
        if (--m_PassLeft == 0 && m_PassWaiter != nullptr)
        {
            m_PassFailure = FirstFailure();
            if (m_PassContext != nullptr)
                m_PassContext->Post(PassCallback(), this);
            else
                ResumePass(this);
        }
        co_await NextReplay{&m_Places, place};
    }
}

Tarvik::SendOrPostCallback* UnitAttackStep::PassCallback()
{
    // Made once and kept by a static, which the collector scans.
    static Tarvik::SendOrPostCallback* const s_Callback =
        Tarvik::SendOrPostCallbackBase::Create<Tarvik::SendOrPostCallback>(&UnitAttackStep::ResumePass);
    return s_Callback;
}

void UnitAttackStep::ResumePass(Tarvik::Object* state)
{
    auto* step = static_cast<UnitAttackStep*>(state);
    void* routine = step->m_PassWaiter;
    step->m_PassWaiter = nullptr;
    step->m_PassContext = nullptr;
    std::coroutine_handle<>::from_address(routine).resume();
}

Tarvik::Exception* UnitAttackStep::FirstFailure() const
{
    for (int32_t i = 0; i < m_PassCount; ++i)
        if (Tarvik::Exception* failure = m_Places->Places()[i].failure)
            return failure;
    return nullptr;
}

TARVIK_REGISTER(UnitAttackStep, kGameImage, "Game", "UnitAttackStep")
{
    r.Field("Board", &UnitAttackStep::Board);
    r.Field("Tracks", &UnitAttackStep::Tracks);
    r.Field("CritCountdown", &UnitAttackStep::CritCountdown);
    r.Field("GroupSize", &UnitAttackStep::GroupSize);
    r.Field("CritCount", &UnitAttackStep::CritCount);
    r.Field("Attacked", &UnitAttackStep::Attacked);
    r.Field("SpareTracks", &UnitAttackStep::SpareTracks);
    r.Method("Execute", &UnitAttackStep::Execute);
    r.Method("AttackDurationMs", &UnitAttackStep::AttackDurationMs);
    r.Method("RunAttacks", &UnitAttackStep::RunAttacks);
}
