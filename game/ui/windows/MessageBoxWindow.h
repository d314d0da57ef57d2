#pragma once
// Window 11: a message with one or two buttons, shown with a MessageBoxArgs. The confirm button runs the
// record's confirm action; the cancel button, the close button and the background (a button here) run its
// cancel action. Either hides the window before its action runs, so an action may show the box again.
// The back key dismisses the box as its close button does: a flow awaiting the answer hears the cancel.

#include "game/ui/windows/WindowBase.h"

#include "ScriptAPI/Core/ListenerCall.h"

#include "Tarvik/ClassOf.h"

namespace ZorvaEngine::UI
{
class Button;
class Text;
} // namespace ZorvaEngine::UI

namespace Game
{
class MessageBoxArgs;

class MessageBoxWindow final : public WindowBase
{
    TARVIK_CLASS(MessageBoxWindow, WindowBase)

public:
    MessageBoxWindow() = default;

    int32_t get_Id() override { return WindowIds::kMessageBoxWindow; }
    bool get_BringToFront() override { return true; }
    void Back() override { OnCancel(); }

    void OnConfirm();
    void OnCancel();

    ZorvaEngine::UI::Button* confirmButton = nullptr;
    ZorvaEngine::UI::Button* cancelButton = nullptr;
    ZorvaEngine::UI::Button* closeButton = nullptr;
    ZorvaEngine::UI::Text* messageText = nullptr;
    ZorvaEngine::UI::Text* confirmLabelText = nullptr;
    ZorvaEngine::UI::Text* secondLabelText = nullptr;
    MessageBoxArgs* args = nullptr;

protected:
    // InvalidCastException for an argument that is not a MessageBoxArgs.
    void OnBeforeShow(Tarvik::Object* argument) override;
    void OnHiding() override;

private:
    void Listen(bool on);

    ZorvaEngine::Events::EventCallback* m_ConfirmCall = nullptr;
    ZorvaEngine::Events::EventCallback* m_CancelCall = nullptr;
    bool m_Listening = false;
};
} // namespace Game
