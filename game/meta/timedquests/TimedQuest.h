#pragma once
// A saved timed quest at run time: it listens to game signals while subscribed, adds progress while active,
// completes once at its target and carries the status changes the quest board asks for. Every change is
// saved with the profile. LevelTimedQuest holds the counts of a level back and books them only when the
// level is won. Main thread only.

#include "game/meta/timedquests/TimedQuestState.h"

#include "Tarvik/Delegate.h"

#include <cstdint>

namespace Zorva::Kits
{
class SignalBus;
}

namespace Game
{
class LevelResultSignal;
class LevelStartedSignal;
class PlayerProfile;

class TimedQuest : public Tarvik::Object
{
    TARVIK_CLASS(TimedQuest, Tarvik::Object)

public:
    // Categories.
    static constexpr int32_t kHourly = 1;
    static constexpr int32_t kDaily = 2;
    static constexpr int32_t kWeekly = 3;

    virtual TimedQuestState* get_State() { return State; }
    virtual int32_t get_Category() { return Category; }
    virtual int32_t get_SecondaryCode() { return 0; }
    // Of the state; NullReferenceException without one.
    virtual int32_t get_Progress();
    virtual int32_t get_Target();
    virtual int32_t get_QuestType();
    virtual int32_t get_Status();
    virtual int32_t get_KindCode() = 0;
    // Kept for whoever shows the quest; nothing here reads it.
    virtual Tarvik::Object* get_Tag() { return Tag; }
    virtual void set_Tag(Tarvik::Object* value) { Tag = value; }
    virtual void add_Completed(Tarvik::Action<TimedQuest*>* handler) { Tarvik::AddHandler(Completed, handler); }
    virtual void remove_Completed(Tarvik::Action<TimedQuest*>* handler) { Tarvik::RemoveHandler(Completed, handler); }
    // Keeps the bus; the kinds subscribe their handler to it as well.
    virtual void Subscribe(Zorva::Kits::SignalBus* signalBus) { bus = signalBus; }
    // Only while active: progress grows up to the target, then the quest completes or is saved.
    virtual void AddProgress(int32_t amount);
    // Active with no progress, saved; the previous status is not checked.
    virtual void Activate();
    // Claimed, saved; the previous status is not checked.
    virtual void Claim();
    // Nothing before Subscribe. The kinds unsubscribe their own handler after this one's.
    virtual void Unsubscribe() = 0;
    // At the target and neither completed nor claimed: completed and saved (true).
    virtual bool CheckComplete();

    PlayerProfile* profile = nullptr;
    Zorva::Kits::SignalBus* bus = nullptr;
    TimedQuestState* State = nullptr;
    int32_t Category = 0;
    Tarvik::Object* Tag = nullptr;
    Tarvik::Action<TimedQuest*>* Completed = nullptr;

protected:
    TimedQuest(PlayerProfile* playerProfile, TimedQuestState* state, int32_t category)
        : profile(playerProfile), State(state), Category(category)
    {
    }
    // Completed (Completed is raised) or saved.
    void OnProgressChanged();
    TimedQuestState* StateRef() { return Tarvik::Ref<TimedQuestState>(State).operator->(); }
};

class LevelTimedQuest : public TimedQuest
{
    TARVIK_CLASS(LevelTimedQuest, TimedQuest)

public:
    int32_t get_KindCode() override { return 0; }
    // Also follows the level's start and result.
    void Subscribe(Zorva::Kits::SignalBus* signalBus) override;
    void Unsubscribe() override;
    // Only while active: held back for the running level; nothing is saved.
    void AddProgress(int32_t amount) override;
    // A won level books what was held back; a lost one keeps it.
    void OnLevelResult(LevelResultSignal* signal);
    // A new level drops what was held back.
    void OnLevelStarted(LevelStartedSignal* signal);

    int32_t pending = 0;

protected:
    LevelTimedQuest(PlayerProfile* playerProfile, TimedQuestState* state, int32_t category)
        : TimedQuest(playerProfile, state, category)
    {
    }

private:
    Tarvik::Action<LevelResultSignal*>* m_LevelResult = nullptr;
    Tarvik::Action<LevelStartedSignal*>* m_LevelStarted = nullptr;
};
} // namespace Game
