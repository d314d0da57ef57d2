#pragma once
// The rate-the-game popup without a screen: its rate button is pressed by a call and tells RateClicked.

#include "game/ui/windows/PopupView.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"

namespace Game
{
class RatingPopup final : public PopupView
{
    TARVIK_CLASS(RatingPopup, PopupView)

public:
    RatingPopup() = default;

    static constexpr int32_t kPopupId = 31;

    // Nothing while the popup is closed.
    void PressRate();

    void add_RateClicked(Tarvik::Action<>* handler) { Tarvik::AddHandler(m_RateClicked, handler); }
    void remove_RateClicked(Tarvik::Action<>* handler) { Tarvik::RemoveHandler(m_RateClicked, handler); }

private:
    Tarvik::Action<>* m_RateClicked = nullptr;
};
} // namespace Game
