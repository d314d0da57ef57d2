#pragma once
// The generic message popup without a screen: it keeps what it shows, writes its message and labels to the
// log, and its buttons are pressed by calls. The first button runs the first action; the second button, the
// view's close button and the back key run the second. Each closes the popup before it runs its action, so
// an action may open the popup again. Responders (test tools standing in for the player) hear of each
// opening through Shown.

#include "game/ui/windows/PopupView.h"

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"

#include <cstdint>

namespace Game
{
class MessageBoxArgs;

class MessagePopup final : public PopupView
{
    TARVIK_CLASS(MessagePopup, PopupView)

public:
    MessagePopup() = default;

    MessageBoxArgs* get_Data() const { return m_Data; }
    bool get_SecondButtonVisible() const;
    // 1 when the first button leads, 2 when the second does.
    int32_t get_LeadingButton() const;
    // How often the popup has been opened.
    int32_t get_ShownCount() const { return m_ShownCount; }

    // Nothing when the popup is closed; the second button also while it is hidden.
    void PressFirst();
    void PressSecond();
    // The view's close buttons, shown with one button or two.
    void PressClose();
    void Back() override { PressClose(); }

    void add_Shown(Tarvik::Action<MessagePopup*>* handler) { Tarvik::AddHandler(m_Shown, handler); }
    void remove_Shown(Tarvik::Action<MessagePopup*>* handler) { Tarvik::RemoveHandler(m_Shown, handler); }

protected:
    // InvalidCastException for data that is not a MessageBoxArgs.
    void ReceiveData(Tarvik::Object* data) override;
    void OnShown() override;

private:
    void Answer(Tarvik::Action<>* action);

    MessageBoxArgs* m_Data = nullptr;
    int32_t m_ShownCount = 0;
    Tarvik::Action<MessagePopup*>* m_Shown = nullptr;
};
} // namespace Game
