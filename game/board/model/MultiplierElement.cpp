/*
 * Steps the element's state, decides whether an act deals damage or is only announced, and
 * multiplies the value. The three meet in Mode: ApplyMultiplier sets it to 1, which moves
 * AdvanceState to its other pair of states and lets TryAct deal damage at any health.
 */
#include "game/board/model/MultiplierElement.h"

#include "game/board/config/GameSignals.h"
#include "game/board/model/BoardCell.h"
#include "game/util/GameImage.h"

#include "Platform/Kits/Signals/SignalBus.h"

#include "Tarvik/Exception.h"
#include "Tarvik/Registration.h"

#include <string>

namespace Game
{
void MultiplierElement::AdvanceState()
{
    // A state of 1 carried into mode 1 goes to 2, then 3, then 2 again.
    if (Mode == 1)
        State = State == 2 ? 3 : 2;
    else if (Mode == 0)
        State = State == 0 ? 1 : 0;
    else
        Tarvik::Throw<Tarvik::InvalidOperationException>(
            ("MultiplierElement: no state step for mode " + std::to_string(Mode)).c_str());
}

bool MultiplierElement::TryAct(int32_t amount)
{
    // With health 3 in mode 0, an amount of 2 leaves 1 and is dealt; an amount of 3 would leave 0,
    // so only the signal goes out.
    if (get_Health() - amount >= 1 || Mode != 0)
        return TakeDamage(amount, false);
    auto* signal = Tarvik::New<ElementSignal>();
    signal->Element = this;
    get_Services()->Fire(signal);
    return true;
}

void MultiplierElement::ApplyMultiplier()
{
    Mode = 1;
    // A value of 5 with a factor of 1.5 gives 7.5, stored as 7.
    ColorId = static_cast<int32_t>(Factor * static_cast<float>(ColorId));
    BoardCell::MarkBoardChanged();
    // Fired last, so a handler that reads the element finds the new mode and value.
    auto* signal = Tarvik::New<ElementValueSignal>();
    signal->Element = this;
    signal->Value = ColorId;
    get_Services()->Fire(signal);
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(MultiplierElement, kGameImage, "Game", "MultiplierElement")
{
    r.Field("SettingB", &MultiplierElement::SettingB);
    r.Field("Factor", &MultiplierElement::Factor);
    r.Field("SettingA", &MultiplierElement::SettingA);
    r.Field("Mode", &MultiplierElement::Mode);
    r.Field("State", &MultiplierElement::State);
    r.Method("get_Kind", &MultiplierElement::get_Kind);
    r.Method("get_Code", &MultiplierElement::get_Code);
    r.Method("get_Mode", &MultiplierElement::get_Mode);
    r.Method("set_Mode", &MultiplierElement::set_Mode);
    r.Method("get_State", &MultiplierElement::get_State);
    r.Method("set_State", &MultiplierElement::set_State);
    r.Method("AdvanceState", &MultiplierElement::AdvanceState);
    r.Method("TryAct", &MultiplierElement::TryAct);
    r.Method("ApplyMultiplier", &MultiplierElement::ApplyMultiplier);
}
