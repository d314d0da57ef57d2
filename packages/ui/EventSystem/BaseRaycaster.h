#pragma once
// ZorvaEngine.UI.BaseRaycaster: the base of the components that turn a pointer position into hits on what one
// camera sees. An enabled raycaster is in the registry; hits are appended to the caller's list; the priorities
// order the hits of several raycasters (a larger value first; the base gives the lowest).

#include "packages/ui/Core/UIBehaviour.h"
#include "packages/ui/EventSystem/RaycastResult.h"

#include "ScriptAPI/Core/Camera.h"

#include "Tarvik/List.h"
#include "Tarvik/String.h"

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
    // An older priority that nothing orders by any more.
    virtual int32_t get_priority() { return 0; }
    virtual int32_t get_sortOrderPriority() { return INT32_MIN; }
    virtual int32_t get_renderOrderPriority() { return INT32_MIN; }
    // The active raycaster nearest the top of this object's hierarchy (this one when it is the only one).
    BaseRaycaster* get_rootRaycaster();
    Tarvik::String* ToString() override;

    void OnEnable() override;
    void OnDisable() override;
    void OnCanvasHierarchyChanged() override;
    void OnTransformParentChanged() override;

    BaseRaycaster* m_RootRaycaster = nullptr;
};
} // namespace ZorvaEngine::UI
