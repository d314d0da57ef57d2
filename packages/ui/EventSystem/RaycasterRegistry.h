#pragma once
// ZorvaEngine.UI.RaycasterRegistry: the enabled raycasters in the order they were enabled. The event system
// reads the live list; only the raycasters themselves add and remove.

#include "packages/ui/EventSystem/BaseRaycaster.h"

#include "Tarvik/List.h"

namespace ZorvaEngine::UI
{
class RaycasterRegistry final : public Tarvik::Object
{
    TARVIK_CLASS(RaycasterRegistry, Tarvik::Object)

public:
    // Appends when not yet listed.
    static void AddRaycaster(BaseRaycaster* baseRaycaster);
    static Tarvik::List<BaseRaycaster*>* GetRaycasters();
    static void RemoveRaycasters(BaseRaycaster* baseRaycaster);

    static Tarvik::List<BaseRaycaster*>* s_Raycasters;
};
} // namespace ZorvaEngine::UI
