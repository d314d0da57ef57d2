/*
 * Stores the player's consent and reports the popup's closing to whoever waits on Closed.
 */
#include "game/ui/windows/ConsentPopup.h"

#include "game/util/GameImage.h"

#include "ScriptAPI/Core/PlayerPrefs.h"

#include "Tarvik/Registration.h"

namespace Game
{
Tarvik::String* ConsentPopup::get_Key() const
{
    return Tarvik::String::New(kPreferenceKey);
}

void ConsentPopup::Accept()
{
    // The key is set and saved before Hide, so code that runs on closing already finds the answer.
    ZorvaEngine::PlayerPrefs::SetInt(get_Key(), 1);
    ZorvaEngine::PlayerPrefs::Save();
    Hide();
}

void ConsentPopup::OnHidden()
{
    // Closed carries no answer: a handler learns whether consent was given from the stored key.
    if (Closed != nullptr)
        Closed->Invoke();
}
} // namespace Game

using namespace Game;

TARVIK_REGISTER(ConsentPopup, kGameImage, "Game", "ConsentPopup")
{
    r.Field("Closed", &ConsentPopup::Closed);
    r.Method("get_Key", &ConsentPopup::get_Key);
    r.Method("add_Closed", &ConsentPopup::add_Closed);
    r.Method("remove_Closed", &ConsentPopup::remove_Closed);
    r.Method("Accept", &ConsentPopup::Accept);
}
