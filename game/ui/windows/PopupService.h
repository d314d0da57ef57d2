#pragma once
// The popups of the game screens by id, and the panels the screens keep beside them. Opening an id that has
// no popup registered does nothing, so flows may ask for screens that a headless run does not have. Which
// popups are open is each popup's own state; the back key goes to the one opened last. One per container:
// the game's parts resolve it there.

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
    // The generic message popup, shown with a PopupData.
    static constexpr int32_t kMessagePopup = 11;

    PopupService() = default;

    void Open(int32_t id);
    // Hands the data to the popup under the id and opens it; without effect when none is registered.
    void Show(int32_t id, Tarvik::Object* data);
    void Close(int32_t id);
    // The back action of the popup opened last; nothing when none is open.
    void Back();
    bool IsOpen(int32_t id);
    bool AnyOpen();

    // The popup under the id, or null when none is registered or the object there is a panel.
    PopupView* FindPopup(int32_t id);
};
} // namespace Game
