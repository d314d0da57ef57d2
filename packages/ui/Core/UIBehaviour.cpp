/*
 * Registers UIBehaviour with the runtime as an abstract class and lists its message hooks and
 * state tests by name.
 */
#include "packages/ui/Core/UIBehaviour.h"

#include "Tarvik/Registration.h"

TARVIK_REGISTER(ZorvaEngine::UI::UIBehaviour, ZorvaEngine::UI::kUIImage, "ZorvaEngine.UI", "UIBehaviour")
{
    using ZorvaEngine::UI::UIBehaviour;
    // Only a base: no component is a bare UI behaviour.
    r.Flags(Tarvik::TypeAttributes::Abstract);
    // The registered name is a plain string that the compiler does not compare with the member, so
    // a renamed hook needs its string changed too. The base bodies of these hooks are empty, so a
    // component overrides just the messages it cares about.
    r.Method("Awake", &UIBehaviour::Awake);
    r.Method("OnEnable", &UIBehaviour::OnEnable);
    r.Method("Start", &UIBehaviour::Start);
    r.Method("OnDisable", &UIBehaviour::OnDisable);
    r.Method("OnDestroy", &UIBehaviour::OnDestroy);
    r.Method("IsActive", &UIBehaviour::IsActive);
    r.Method("OnRectTransformDimensionsChange", &UIBehaviour::OnRectTransformDimensionsChange);
    r.Method("OnBeforeTransformParentChanged", &UIBehaviour::OnBeforeTransformParentChanged);
    r.Method("OnTransformParentChanged", &UIBehaviour::OnTransformParentChanged);
    r.Method("OnDidApplyAnimationProperties", &UIBehaviour::OnDidApplyAnimationProperties);
    r.Method("OnCanvasGroupChanged", &UIBehaviour::OnCanvasGroupChanged);
    r.Method("OnCanvasHierarchyChanged", &UIBehaviour::OnCanvasHierarchyChanged);
    r.Method("IsDestroyed", &UIBehaviour::IsDestroyed);
}
