#pragma once
// The show argument of the message box (window 11): a message, one or two labelled buttons and what each
// does. The labels start as the game's localised default pair; an action left unset is skipped and the box
// hides all the same. The cancel action runs for every dismissal (cancel, close, background, back).

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

namespace Game
{
class MessageBoxArgs final : public Tarvik::Object
{
    TARVIK_CLASS(MessageBoxArgs, Tarvik::Object)

public:
    static constexpr const char* kDefaultFirstButtonKey = "popup.button.ok";
    static constexpr const char* kDefaultSecondButtonKey = "popup.button.cancel";

    MessageBoxArgs();

    bool singleButton = true;
    Tarvik::String* message = nullptr;
    Tarvik::String* confirmLabel = nullptr;
    Tarvik::String* secondLabel = nullptr;
    Tarvik::Action<>* onConfirm = nullptr;
    Tarvik::Action<>* onCancel = nullptr;
    bool cancelFirst = false;
};
} // namespace Game
