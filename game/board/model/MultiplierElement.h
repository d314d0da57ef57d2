#pragma once
// Element kind 20: a unit whose value the board multiplies once by its factor, with a mode and a state that
// the board advances. Its count is its health and its act the unit's damage rule: an act that would leave it
// with less than 1 does not happen while the multiplier is unapplied (mode 0); the element announces itself
// on the signal bus instead (an ElementSignal carrying it, from which its cell and key are read). Its value is
// the element's first number (ColorId), as the view registry's models hold theirs.

#include "game/board/model/UnitElement.h"

#include <cstdint>

namespace Game
{
class MultiplierElement final : public UnitElement
{
    TARVIK_CLASS(MultiplierElement, UnitElement)

public:
    static constexpr int32_t kKind = 20;
    static constexpr int32_t kCode = 1876;

    MultiplierElement() = default;

    int32_t get_UnitId() override { return kKind; }
    int32_t get_KindValue() override { return 0; }
    int32_t get_Kind() { return kKind; }
    int32_t get_Code() { return kCode; }

    int32_t get_Mode() { return Mode; }
    void set_Mode(int32_t value) { Mode = value; }
    int32_t get_State() { return State; }
    void set_State(int32_t value) { State = value; }
    // The board's step of the state: mode 1 goes to 3 from 2, else to 2; mode 0 to 1 from 0, else to 0.
    // InvalidOperationException for any other mode.
    void AdvanceState();

    // The unit's damage rule for the amount while the count stays at 1 or more, or once the multiplier is
    // applied; otherwise the announcement, answering true.
    bool TryAct(int32_t amount);
    // Mode 1; the value times the factor, truncated toward zero, announced with an ElementValueSignal. A
    // second call multiplies again.
    void ApplyMultiplier();

    int32_t SettingB = 3000;
    float Factor = 2.0f;
    int32_t SettingA = 107;
    int32_t Mode = 0;
    int32_t State = 0;
};
} // namespace Game
