#pragma once
// The routine that fades and fills a widget over time: after the widget's delay it raises the fill in
// steps of 0.01 s until the duration has passed, holds for the duration once more, sets the full fill and
// calls the widget's completion callback when it has one. Run it as a coroutine: each step's wait is its
// current value.

#include "ScriptAPI/Core/Coroutine.h"

#include "Tarvik/Delegate.h"
#include "Tarvik/Enumerator.h"

#include <cstdint>

namespace Game
{
// The widget the routine fills: its colour's alpha and, when it has an image, the image's fill amount.
class IFillTarget
{
    TARVIK_INTERFACE(IFillTarget)

public:
    virtual void SetFill(float fraction) = 0;
    virtual float FillDelay() = 0;
    virtual float FillDuration() = 0;
    // Null when nothing waits for the end.
    virtual Tarvik::Action<>* FillCompleted() = 0;

protected:
    ~IFillTarget() = default;
};

class FillRoutine final : public Tarvik::Object, public Tarvik::IEnumerator
{
    TARVIK_CLASS(FillRoutine, Tarvik::Object)

public:
    static constexpr float kStepSeconds = 0.01f;

    FillRoutine() = default;
    explicit FillRoutine(IFillTarget* target) : m_Target(target) {}

    // True while running; the wait is then the current value.
    bool Step() { return MoveNext(); }
    bool MoveNext() override;
    Tarvik::Object* get_Current() override { return m_Current; }
    void Reset() override;

private:
    Tarvik::Object* Wait(float seconds);

    IFillTarget* m_Target = nullptr;
    int32_t m_Step = 0;
    float m_Elapsed = 0.0f;
    Tarvik::Object* m_Current = nullptr;
};
} // namespace Game
