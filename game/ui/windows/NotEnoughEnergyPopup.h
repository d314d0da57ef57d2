#pragma once
// The popup that tells the player a level costs more energy than the meter holds, without a screen: it is
// shown with the cost (a boxed integer) and tells Closed when it closes.

#include "game/ui/windows/PopupView.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"

#include <cstdint>

namespace Game
{
class NotEnoughEnergyPopup final : public PopupView
{
    TARVIK_CLASS(NotEnoughEnergyPopup, PopupView)

public:
    static constexpr int32_t kPopupId = 23;

    NotEnoughEnergyPopup() = default;

    int32_t get_Cost() const { return m_Cost; }

    void add_Closed(Tarvik::Action<>* handler) { Tarvik::AddHandler(m_Closed, handler); }
    void remove_Closed(Tarvik::Action<>* handler) { Tarvik::RemoveHandler(m_Closed, handler); }

protected:
    // InvalidCastException for data that is not a boxed integer.
    void ReceiveData(Tarvik::Object* data) override;
    void OnShown() override;
    void OnHidden() override;

private:
    int32_t m_Cost = 0;
    Tarvik::Action<>* m_Closed = nullptr;
};
} // namespace Game
