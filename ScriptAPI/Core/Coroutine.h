#pragma once
// What a script coroutine may yield to tell the engine when to continue it: the yield instructions the
// engine recognises by class, and the handle of a running coroutine (another coroutine can wait for it).
// The engine reads their fields directly; scripts only construct them.

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/Enumerator.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

namespace ZorvaEngine
{
class YieldInstruction : public Tarvik::Object
{
    TARVIK_CLASS(YieldInstruction, Tarvik::Object)
};

// The engine creates these without a constructor and stores its coroutine record; the finalizer hands the
// record back.
class Coroutine final : public YieldInstruction
{
    TARVIK_CLASS(Coroutine, YieldInstruction)

public:
    void Finalize() override;

    void* m_Ptr = nullptr;
};

class WaitForSeconds final : public YieldInstruction
{
    TARVIK_CLASS(WaitForSeconds, YieldInstruction)

public:
    WaitForSeconds() = default;
    explicit WaitForSeconds(float seconds) : m_Seconds(seconds) {}

    float m_Seconds = 0.0f;
};

class WaitForFixedUpdate final : public YieldInstruction
{
    TARVIK_CLASS(WaitForFixedUpdate, YieldInstruction)
};

class WaitForEndOfFrame final : public YieldInstruction
{
    TARVIK_CLASS(WaitForEndOfFrame, YieldInstruction)
};

// The base of yield instructions that the engine polls: an enumerator that stays on its first element while
// stillWaiting holds, run by the scheduler as a nested coroutine. Not a YieldInstruction.
class PollingYieldInstruction : public Tarvik::Object, public Tarvik::IEnumerator
{
    TARVIK_CLASS(PollingYieldInstruction, Tarvik::Object)

public:
    virtual bool get_stillWaiting() = 0;
    bool MoveNext() override { return get_stillWaiting(); }
    Tarvik::Object* get_Current() override { return nullptr; }
    void Reset() override {}
};

// Waits in real time, unaffected by the time scale. The end time is set at the first poll and cleared when
// the wait is over, so that one instruction can be yielded again.
class WaitForSecondsRealtime final : public PollingYieldInstruction
{
    TARVIK_CLASS(WaitForSecondsRealtime, PollingYieldInstruction)

public:
    WaitForSecondsRealtime() = default;
    explicit WaitForSecondsRealtime(float time) : m_WaitTime(time) {}

    float get_waitTime() const { return m_WaitTime; }
    void set_waitTime(float value) { m_WaitTime = value; }
    bool get_stillWaiting() override;

    float m_WaitTime = 0.0f;
    float m_WaitUntilTime = -1.0f;
};

// Waits while the predicate answers true.
class WaitWhileTrue final : public PollingYieldInstruction
{
    TARVIK_CLASS(WaitWhileTrue, PollingYieldInstruction)

public:
    using Predicate = Tarvik::Func<bool>;

    WaitWhileTrue() = default;
    explicit WaitWhileTrue(Predicate* predicate) : m_Predicate(predicate) {}

    bool get_stillWaiting() override;

    Predicate* m_Predicate = nullptr;
};

// Entry points the engine calls to step a coroutine and to call a method by name with a value it could not
// fit to the parameter itself.
struct SetupCoroutine
{
    TARVIK_STRUCT(SetupCoroutine)

    static void InvokeMoveNext(Tarvik::IEnumerator* enumerator, void* result);
    static Tarvik::Object* InvokeMember(Tarvik::Object* behaviour, Tarvik::String* name, Tarvik::Object* value);
};
} // namespace ZorvaEngine
