/*
 * Fills the message box from its argument record and routes button presses to the record's
 * actions. OnBeforeShow keeps the record in args, since OnConfirm and OnCancel read their action
 * from it later. Listen attaches two shared calls, one for confirming and one for every kind of
 * dismissal, and OnHiding takes them off again.
 */
#include "game/ui/windows/MessageBoxWindow.h"

#include "game/ui/windows/MessageBoxArgs.h"
#include "game/util/GameImage.h"

#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Transform.h"
#include "packages/ui/Button.h"
#include "packages/ui/Core/Text.h"

#include "Tarvik/Registration.h"

namespace Game
{
using ZorvaEngine::Events::EventCallback;
using ZorvaEngine::UI::Button;

namespace
{
void Attach(Button* button, EventCallback* call, bool on)
{
    // A missing button is skipped, so a layout without a close button still works.
    if (!ZorvaEngine::Object::op_Implicit(button))
        return;
    if (on)
        button->get_onClick()->AddListener(call);
    else
        button->get_onClick()->RemoveListener(call);
}
} // namespace

void MessageBoxWindow::OnBeforeShow(Tarvik::Object* argument)
{
    // The cast comes first, so an argument of the wrong type fails before any text or button has
    // changed.
    args = Tarvik::Cast<MessageBoxArgs>(argument);
    Tarvik::Ref<MessageBoxArgs> shown(args);
    Tarvik::Ref<Button>(cancelButton)->get_gameObject()->SetActive(!shown->singleButton);
    Tarvik::Ref<ZorvaEngine::UI::Text>(messageText)->set_text(shown->message);
    Tarvik::Ref<ZorvaEngine::UI::Text>(confirmLabelText)->set_text(shown->confirmLabel);
    Tarvik::Ref<ZorvaEngine::UI::Text>(secondLabelText)->set_text(shown->secondLabel);
    // One of the two is moved to the front on every show, not only when cancelFirst is set;
    // otherwise the order left by an earlier cancelFirst show would remain.
    Tarvik::Ref<Button>(shown->cancelFirst ? cancelButton : confirmButton)->get_transform()->SetAsFirstSibling();
    Listen(true);
}

void MessageBoxWindow::OnHiding()
{
    Listen(false);
}

// Once per show however often the box is shown: a second set of listeners would run an action twice.
void MessageBoxWindow::Listen(bool on)
{
    if (m_Listening == on)
        return;
    // Created once and reused, because removal must be given the same call objects that were
    // added.
    if (m_ConfirmCall == nullptr)
    {
        m_ConfirmCall = EventCallback::Create<EventCallback>(this, &MessageBoxWindow::OnConfirm);
        m_CancelCall = EventCallback::Create<EventCallback>(this, &MessageBoxWindow::OnCancel);
    }
    m_Listening = on;
    Attach(confirmButton, m_ConfirmCall, on);
    Attach(cancelButton, m_CancelCall, on);
    Attach(closeButton, m_CancelCall, on);
    // A background that is not a Button comes out of As as null, and Attach leaves it alone.
    Attach(Tarvik::As<Button>(background), m_CancelCall, on);
}

void MessageBoxWindow::OnConfirm()
{
    // The action is taken out before Hide and held locally, so a new show that replaces args
    // cannot change which action this press runs.
    Tarvik::Action<>* action = args != nullptr ? args->onConfirm : nullptr;
    Hide();
    if (action != nullptr)
        action->Invoke();
}

void MessageBoxWindow::OnCancel()
{
    // Same order as in OnConfirm. Back also ends here, so without an onCancel the back key just
    // hides the box.
    Tarvik::Action<>* action = args != nullptr ? args->onCancel : nullptr;
    Hide();
    if (action != nullptr)
        action->Invoke();
}
} // namespace Game

TARVIK_REGISTER(Game::MessageBoxWindow, Game::kGameImage, "Game", "MessageBoxWindow")
{
    using Game::MessageBoxWindow;
    r.Field("confirmButton", &MessageBoxWindow::confirmButton);
    r.Field("cancelButton", &MessageBoxWindow::cancelButton);
    r.Field("closeButton", &MessageBoxWindow::closeButton);
    r.Field("messageText", &MessageBoxWindow::messageText);
    r.Field("confirmLabelText", &MessageBoxWindow::confirmLabelText);
    r.Field("secondLabelText", &MessageBoxWindow::secondLabelText);
    r.Field("args", &MessageBoxWindow::args);
    r.Method("get_Id", &MessageBoxWindow::get_Id);
    r.Method("get_BringToFront", &MessageBoxWindow::get_BringToFront);
    r.Method("OnConfirm", &MessageBoxWindow::OnConfirm);
    r.Method("OnCancel", &MessageBoxWindow::OnCancel);
    r.Method("Back", &MessageBoxWindow::Back);
}
