#pragma once
// The window registry as the game flow's states use it: besides the registry's own operations, lenient
// calls for windows that a run may not have (a headless run has no screens). One per container: the game's
// parts resolve it there, and the windows take it from there when they wake.

#include "game/util/KeyedObjectMap.h"

#include "Tarvik/ClassOf.h"

#include <cstdint>

namespace Game
{
class PopupView;

class PopupService final : public KeyedObjectMap
{
    TARVIK_CLASS(PopupService, KeyedObjectMap)

public:
    // The message box, shown with a MessageBoxArgs.
    static constexpr int32_t kMessagePopup = WindowIds::kMessageBoxWindow;

    PopupService() = default;

    // As KeyedObjectMap's; a headless popup also learns the id it stands under.
    void Register(int32_t id, Tarvik::Object* object) override;
    using KeyedObjectMap::Register;

    void Open(int32_t id) { Show(id); }
    // Hides the window under the id; nothing when none is registered.
    void Close(int32_t id);
    // False also when no window is registered under the id.
    bool IsOpen(int32_t id);
    // The back key: the topmost back-navigable window goes back; nothing when none is shown.
    void Back();
};
} // namespace Game
