#pragma once
// The game's message box (window 11) for tests that run the game's flows without its screens: a
// MessageBoxWindow with its buttons and texts, woken into the flow's window registry, and a responder in the
// place of its background. The responder hears each show, as the background switches on last of the box, and
// when told to answers it at once with the confirm or the close button, as a player would.

#include "ScriptAPI/Core/MonoBehaviour.h"

#include "Tarvik/ClassOf.h"

#include <cstdint>

namespace Game
{
class KeyedObjectMap;
class MessageBoxArgs;
class MessageBoxWindow;
} // namespace Game

namespace gametest
{
class MessageBoxResponder final : public ZorvaEngine::MonoBehaviour
{
    TARVIK_CLASS(MessageBoxResponder, ZorvaEngine::MonoBehaviour)

public:
    enum Answer : int32_t
    {
        kLeaveOpen = 0,
        kConfirm = 1,
        kCancel = 2,
    };

    MessageBoxResponder() = default;

    // A box on a new root game object, registered in the registry; DestroyBox takes it away again.
    static MessageBoxResponder* Create(Game::KeyedObjectMap* registry);
    void DestroyBox();

    void OnEnable();

    // The player's clicks: the confirm button, and the close button (the cancel action).
    void Confirm();
    void Cancel();

    bool IsShown();
    // What the box shows now, or showed last.
    Game::MessageBoxArgs* Args();

    Game::MessageBoxWindow* box = nullptr;
    // How each show is answered.
    int32_t answer = kLeaveOpen;
    int32_t shownCount = 0;
};
} // namespace gametest
