#pragma once
// What a script coroutine may yield to tell the engine when to continue it: the yield instructions the
// engine recognises by class, and the handle of a running coroutine (another coroutine can wait for it).
// The engine reads their fields directly; scripts only construct them.

#include "Tarvik/ClassOf.h"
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

// A native long-running operation handed to scripts; the engine creates the object and stores the pointer.
class AsyncOperation : public YieldInstruction
{
    TARVIK_CLASS(AsyncOperation, YieldInstruction)

public:
    void* m_OperationPtr = nullptr;
    Tarvik::Object* m_CompletedHandlers = nullptr;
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
