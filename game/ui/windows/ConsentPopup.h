#pragma once
// The one-time consent popup of the start-up. The player's answer is kept under its preference key, whose
// presence alone means consent was given; Closed tells the waiting start-up that the popup went away.

#include "game/ui/windows/PopupView.h"

#include "Tarvik/Delegate.h"

namespace Game
{
class ConsentPopup final : public PopupView
{
    TARVIK_CLASS(ConsentPopup, PopupView)

public:
    static constexpr int32_t kId = 34;
    static constexpr const char* kPreferenceKey = "consent.given";

    ConsentPopup() = default;

    Tarvik::String* get_Key() const;
    void add_Closed(Tarvik::Action<>* handler) { Tarvik::AddHandler(Closed, handler); }
    void remove_Closed(Tarvik::Action<>* handler) { Tarvik::RemoveHandler(Closed, handler); }
    // The player agrees: the key is stored, then the popup closes.
    void Accept();

    Tarvik::Action<>* Closed = nullptr;

protected:
    void OnHidden() override;
};
} // namespace Game
