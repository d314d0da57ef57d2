#include "packages/ui/EventSystem/BaseRaycaster.h"

#include "packages/ui/EventSystem/EventData.h"

#include "Tarvik/Registration.h"

TARVIK_REGISTER(ZorvaEngine::UI::BaseRaycaster, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "BaseRaycaster")
{
    using ZorvaEngine::UI::BaseRaycaster;
    r.Method("Raycast", &BaseRaycaster::Raycast);
    r.Method("get_eventCamera", &BaseRaycaster::get_eventCamera);
    r.Method("get_sortOrderPriority", &BaseRaycaster::get_sortOrderPriority);
    r.Method("get_renderOrderPriority", &BaseRaycaster::get_renderOrderPriority);
}
