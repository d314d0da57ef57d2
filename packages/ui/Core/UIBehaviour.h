#pragma once
// ZorvaEngine.UI.UIBehaviour: the base of every component of the UI package. It holds no data; it gives the
// engine's messages (enable, size and parent changes, canvas changes) one overridable hook each, and the
// active and destroyed tests its users share. Derived components call the base hook first.

#include "ScriptAPI/Core/MonoBehaviour.h"

#include "Tarvik/ClassOf.h"

namespace ZorvaEngine::UI
{
constexpr const char* kUIImage = "ZorvaEngine.UI.dll";

class UIBehaviour : public MonoBehaviour
{
    TARVIK_CLASS(UIBehaviour, MonoBehaviour)

public:
    UIBehaviour() = default;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // Enabled, on an object active in the hierarchy.
    virtual bool IsActive() { return get_isActiveAndEnabled(); }
    virtual void OnRectTransformDimensionsChange() {}
    virtual void OnBeforeTransformParentChanged() {}
    virtual void OnTransformParentChanged() {}
    virtual void OnDidApplyAnimationProperties() {}
    virtual void OnCanvasGroupChanged() {}
    virtual void OnCanvasHierarchyChanged() {}
    // The native peer is gone.
    bool IsDestroyed() { return !ZorvaEngine::Object::op_Implicit(this); }
};
} // namespace ZorvaEngine::UI
