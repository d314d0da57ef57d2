#pragma once
// ZorvaEngine.UI.BaseRaycaster: the base of the components that turn a pointer position into hits on what one
// camera sees. Hits are appended to the caller's list; the priorities order the hits of several raycasters
// (a larger value first; the base gives the lowest).

#include "packages/ui/Core/UIBehaviour.h"
#include "packages/ui/EventSystem/RaycastResult.h"

#include "ScriptAPI/Core/Camera.h"

#include "Tarvik/List.h"

#include <climits>
#include <cstdint>

namespace ZorvaEngine::UI
{
class PointerEventData;

class BaseRaycaster : public UIBehaviour
{
    TARVIK_CLASS(BaseRaycaster, UIBehaviour)

public:
    virtual void Raycast(PointerEventData* eventData, Tarvik::List<RaycastResult>* resultAppendList) = 0;
    // The camera whose view the raycaster tests; may be null.
    virtual Camera* get_eventCamera() = 0;
    virtual int32_t get_sortOrderPriority() { return INT32_MIN; }
    virtual int32_t get_renderOrderPriority() { return INT32_MIN; }
};
} // namespace ZorvaEngine::UI
