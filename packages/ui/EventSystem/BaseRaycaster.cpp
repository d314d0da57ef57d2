/*
 * Keeps a raycaster in RaycasterRegistry between OnEnable and OnDisable, and finds the topmost
 * raycaster of its hierarchy on demand. That lookup is cached in m_RootRaycaster, and the two
 * hierarchy callbacks clear it so that the next call searches again. EventSystem::RaycastComparer
 * asks for the root to decide whether the depths of two hits can be compared.
 */
#include "packages/ui/EventSystem/BaseRaycaster.h"

#include "packages/ui/EventSystem/EventData.h"
#include "packages/ui/EventSystem/RaycasterRegistry.h"

#include "Tarvik/Registration.h"
#include "Tarvik/TypeOf.h"

#include <string>

namespace ZorvaEngine::UI
{
BaseRaycaster* BaseRaycaster::get_rootRaycaster()
{
    // An empty search leaves the cache null, so the next call searches again.
    if (m_RootRaycaster == nullptr)
    {
        Tarvik::Array<Component*>* baseRaycasters = GetComponentsInParent(Tarvik::TypeOf<BaseRaycaster>());
        // The last entry of the array is taken as the root, so the result depends on the order in
        // which GetComponentsInParent lists the parents.
        if (baseRaycasters != nullptr && baseRaycasters->Length() > 0)
            m_RootRaycaster = static_cast<BaseRaycaster*>((*baseRaycasters)[baseRaycasters->Length() - 1]);
    }
    return m_RootRaycaster;
}

Tarvik::String* BaseRaycaster::ToString()
{
    Tarvik::String* name = get_gameObject()->get_name();
    Camera* camera = get_eventCamera();
    Tarvik::String* cameraText = camera != nullptr ? camera->ToString() : nullptr;
    return Tarvik::String::New("Raycaster on " + (name != nullptr ? name->ToUtf8() : std::string()) + ", camera " +
                               (cameraText != nullptr ? cameraText->ToUtf8() : std::string("none")) +
                               ", sort-order priority " + std::to_string(get_sortOrderPriority()) +
                               ", render-order priority " + std::to_string(get_renderOrderPriority()));
}

void BaseRaycaster::OnEnable()
{
    UIBehaviour::OnEnable();
    RaycasterRegistry::AddRaycaster(this);
}

void BaseRaycaster::OnDisable()
{
    RaycasterRegistry::RemoveRaycasters(this);
    UIBehaviour::OnDisable();
}

void BaseRaycaster::OnCanvasHierarchyChanged()
{
    UIBehaviour::OnCanvasHierarchyChanged();
    // A new canvas hierarchy may have another topmost raycaster, so a kept pointer could be out of
    // date.
    m_RootRaycaster = nullptr;
}

void BaseRaycaster::OnTransformParentChanged()
{
    UIBehaviour::OnTransformParentChanged();
    m_RootRaycaster = nullptr;
}
} // namespace ZorvaEngine::UI

TARVIK_REGISTER(ZorvaEngine::UI::BaseRaycaster, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "BaseRaycaster")
{
    using ZorvaEngine::UI::BaseRaycaster;
    r.Field("m_RootRaycaster", &BaseRaycaster::m_RootRaycaster).Flags(Tarvik::FieldAttributes::Private);
    // A pointer to a virtual member dispatches to the override of the actual object, so the pure
    // virtual Raycast can be registered on the base.
    r.Method("Raycast", &BaseRaycaster::Raycast);
    r.Method("get_eventCamera", &BaseRaycaster::get_eventCamera);
    r.Method("get_priority", &BaseRaycaster::get_priority);
    r.Method("get_sortOrderPriority", &BaseRaycaster::get_sortOrderPriority);
    r.Method("get_renderOrderPriority", &BaseRaycaster::get_renderOrderPriority);
    r.Method("get_rootRaycaster", &BaseRaycaster::get_rootRaycaster);
    r.Method("ToString", &BaseRaycaster::ToString);
    r.Method("OnEnable", &BaseRaycaster::OnEnable);
    r.Method("OnDisable", &BaseRaycaster::OnDisable);
    r.Method("OnCanvasHierarchyChanged", &BaseRaycaster::OnCanvasHierarchyChanged);
    r.Method("OnTransformParentChanged", &BaseRaycaster::OnTransformParentChanged);
}
