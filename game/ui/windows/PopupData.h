#pragma once
// What the generic message popup shows: a message, one or two labelled buttons and what each does. The
// labels start as the game's default pair; an action left unset is skipped and the popup closes all the same.

#include "Tarvik/ClassOf.h"
#include "Tarvik/Delegate.h"
#include "Tarvik/Object.h"
#include "Tarvik/String.h"

namespace Game
{
class PopupData final : public Tarvik::Object
{
    TARVIK_CLASS(PopupData, Tarvik::Object)

public:
    static constexpr const char* kDefaultFirstButtonKey = "popup.button.ok";
    static constexpr const char* kDefaultSecondButtonKey = "popup.button.cancel";

    PopupData();

    bool singleButton = true;
    Tarvik::String* message = nullptr;
    Tarvik::String* firstButtonText = nullptr;
    Tarvik::String* secondButtonText = nullptr;
    Tarvik::Action<>* firstAction = nullptr;
    Tarvik::Action<>* secondAction = nullptr;
    bool secondButtonFirst = false;
};
} // namespace Game
