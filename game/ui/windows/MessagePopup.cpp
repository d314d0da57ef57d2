/*
 * Acts out a message box in the log and through method calls. ReceiveData stores the record,
 * OnShown logs it and then raises Shown, and the press methods each pick an action and pass it to
 * Answer, which closes the popup and runs it. Without a record the texts are empty and the actions
 * null.
 */
#include "game/ui/windows/MessagePopup.h"

#include "game/ui/windows/MessageBoxArgs.h"
#include "game/util/GameImage.h"

#include "ScriptAPI/Core/Debug.h"

#include "Tarvik/Registration.h"

#include <string>

namespace Game
{
namespace
{
std::string Utf8(const Tarvik::String* text)
{
    return text != nullptr ? text->ToUtf8() : std::string();
}
} // namespace

bool MessagePopup::get_SecondButtonVisible() const
{
    return m_Data != nullptr && !m_Data->singleButton;
}

int32_t MessagePopup::get_LeadingButton() const
{
    // The condition groups as (record present and cancelFirst) ? 2 : 1, so no record means 1. It
    // can return 2 while the second button is hidden, which is why OnShown asks for visibility
    // first.
    return m_Data != nullptr && m_Data->cancelFirst ? 2 : 1;
}

void MessagePopup::ReceiveData(Tarvik::Object* data)
{
    m_Data = Tarvik::Cast<MessageBoxArgs>(data);
}

void MessagePopup::OnShown()
{
    ++m_ShownCount;
    std::string line = "Message popup: " + Utf8(m_Data != nullptr ? m_Data->message : nullptr);
    std::string first = "[" + Utf8(m_Data != nullptr ? m_Data->confirmLabel : nullptr) + "]";
    if (get_SecondButtonVisible())
    {
        // m_Data needs no null test here: the second button counts as visible only when there is a
        // record.
        std::string second = "[" + Utf8(m_Data->secondLabel) + "]";
        // For the message "Quit?" with labels Yes and No the line ends "Quit? [Yes] [No]", or
        // "Quit? [No] [Yes]" with cancelFirst.
        line += get_LeadingButton() == 2 ? " " + second + " " + first : " " + first + " " + second;
    }
    else
        line += " " + first;
    ZorvaEngine::Debug::Log(Tarvik::String::New(line));
    // Raised last, with the count and log done, because a handler may press a button at once.
    if (m_Shown != nullptr)
        m_Shown->Invoke(this);
}

void MessagePopup::PressFirst()
{
    Answer(m_Data != nullptr ? m_Data->onConfirm : nullptr);
}

void MessagePopup::PressSecond()
{
    if (get_SecondButtonVisible())
        PressClose();
}

void MessagePopup::PressClose()
{
    Answer(m_Data != nullptr ? m_Data->onCancel : nullptr);
}

void MessagePopup::Answer(Tarvik::Action<>* action)
{
    // Stops a second press from running an action after the first has closed the popup.
    if (!get_IsOpen())
        return;
    Hide();
    if (action != nullptr)
        action->Invoke();
}
} // namespace Game

TARVIK_REGISTER(Game::MessagePopup, Game::kGameImage, "Game", "MessagePopup")
{
    r.Method("PressFirst", &Game::MessagePopup::PressFirst);
    r.Method("PressSecond", &Game::MessagePopup::PressSecond);
    r.Method("PressClose", &Game::MessagePopup::PressClose);
    r.Method("add_Shown", &Game::MessagePopup::add_Shown);
    r.Method("remove_Shown", &Game::MessagePopup::remove_Shown);
}
