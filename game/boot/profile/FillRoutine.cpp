/*
 * Runs a widget's fill as a resumable state machine. MoveNext does the work of one step, stores
 * the wait that must pass before the next call, and returns. m_Step and m_Elapsed carry the
 * position between calls, and the first false ends the run.
 */
#include "game/boot/profile/FillRoutine.h"

#include "game/util/GameImage.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

namespace Game
{
namespace
{
enum : int32_t
{
    kDelay = 0,
    kFilling = 1,
    kHeld = 2,
    kDone = 3,
};
} // namespace

Tarvik::Object* FillRoutine::Wait(float seconds)
{
    m_Current = Tarvik::New<ZorvaEngine::WaitForSeconds>(seconds);
    return m_Current;
}

bool FillRoutine::MoveNext()
{
    if (m_Target == nullptr)
        Tarvik::Throw<Tarvik::InvalidOperationException>("the fill routine has no widget");
    switch (m_Step)
    {
    case kDelay:
        m_Step = kFilling;
        m_Elapsed = 0.0f;
        Wait(m_Target->FillDelay());
        return true;
    case kFilling:
        // Elapsed time sums the requested waits and reads no clock: with a duration of 1 s the
        // first pass sets 0.01 / 1 = 0.01.
        if (m_Elapsed <= m_Target->FillDuration())
        {
            m_Elapsed += kStepSeconds;
            m_Target->SetFill(m_Elapsed / m_Target->FillDuration());
            Wait(kStepSeconds);
            return true;
        }
        m_Step = kHeld;
        Wait(m_Target->FillDuration());
        return true;
    case kHeld:
        // Closed before the widget is called: should SetFill or the callback raise or re-enter
        // MoveNext, the next call returns false and completion is not announced twice.
        m_Step = kDone;
        m_Current = nullptr;
        m_Target->SetFill(1.0f);
        if (Tarvik::Action<>* completed = m_Target->FillCompleted())
            completed->Invoke();
        return false;
    default:
        return false;
    }
}

// A finished routine cannot be rewound; a second fill needs a new FillRoutine.
void FillRoutine::Reset()
{
    Tarvik::Throw<Tarvik::NotSupportedException>();
}
} // namespace Game

TARVIK_REGISTER(Game::IFillTarget, Game::kGameImage, "Game", "IFillTarget")
{
    r.Method("SetFill", &Game::IFillTarget::SetFill);
    r.Method("FillDelay", &Game::IFillTarget::FillDelay);
    r.Method("FillDuration", &Game::IFillTarget::FillDuration);
    r.Method("FillCompleted", &Game::IFillTarget::FillCompleted);
}
TARVIK_REGISTER(Game::FillRoutine, Game::kGameImage, "Game", "FillRoutine")
{
    r.Implements<Tarvik::IEnumerator>();
    r.Method("Step", &Game::FillRoutine::Step);
    r.Method("MoveNext", &Game::FillRoutine::MoveNext);
    r.Method("get_Current", &Game::FillRoutine::get_Current);
    r.Method("Reset", &Game::FillRoutine::Reset);
}
