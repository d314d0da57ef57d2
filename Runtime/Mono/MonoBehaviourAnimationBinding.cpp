/*
 * Lets animation curves switch script components on and off by treating the enabled flag as a
 * float. Registration creates one shared binding object and hands it to the animation module under
 * the MonoBehaviour type and kind; unregistration replaces that entry with null before the object
 * is freed. The pointer to the object also serves as the "already registered" mark, so repeating
 * either call does nothing.
 */
#include "Runtime/Mono/MonoBehaviourAnimationBinding.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/Interfaces/IAnimationBinding.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Mono/MonoBehaviour.h"

#include <cstring>

namespace
{
class MonoBehaviourPropertyBinding final : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundCurve& bound) const override
    {
        const Behaviour* behaviour = dynamic_cast<const Behaviour*>(bound.targetObject);
        return behaviour != nullptr && behaviour->GetEnabled() ? 1.0f : 0.0f;
    }
    void SetFloatValue(const BoundCurve& bound, float value) const override
    {
        // Values within 0.001 of zero count as off: 0.5 and -1 enable the component, 0.0005
        // disables it. A target that is not a Behaviour is left untouched.
        if (Behaviour* behaviour = dynamic_cast<Behaviour*>(bound.targetObject))
            behaviour->SetEnabled(value > 0.001f || value < -0.001f);
    }
    void SetPPtrValue(const BoundCurve&, InstanceID) const override {}
    InstanceID GetPPtrValue(const BoundCurve&) const override { return 0; }
    bool GenerateBinding(const core::string& attribute, bool pptrCurve, GenericBinding&) const override
    {
        // Object reference curves are refused even when the name matches.
        return !pptrCurve && std::strcmp(attribute.c_str(), "m_Enabled") == 0;
    }
    const RuntimeType* BindValue(Object&, const GenericBinding&, BoundCurve&) const override { return TypeOf<bool>(); }
    core::string SerializedPropertyPathToCurveAttribute(Object&, const char*) const override { return core::string(); }
    core::string CurveAttributeToSerializedPropertyPath(const BoundCurve&) const override { return core::string(); }
};

MonoBehaviourPropertyBinding* s_Binding = nullptr;
} // namespace

void RegisterMonoBehaviourAnimationBinding()
{
    IAnimation* animation = GetIAnimation();
    if (animation == nullptr || s_Binding != nullptr)
        return;
    s_Binding = ZORVA_NEW(MonoBehaviourPropertyBinding, kMemAnimation)();
    animation->RegisterAnimationBinding(TypeOf<MonoBehaviour>(), kMonoBehaviourBindingKind, s_Binding);
}

void UnregisterMonoBehaviourAnimationBinding()
{
    if (s_Binding == nullptr)
        return;
    // The module can be absent at this point; the binding is freed either way.
    if (IAnimation* animation = GetIAnimation())
        animation->RegisterAnimationBinding(TypeOf<MonoBehaviour>(), kMonoBehaviourBindingKind, nullptr);
    ZORVA_DELETE(s_Binding, kMemAnimation);
    // Without this reset a later registration would return early and leave a dangling pointer in
    // use.
    s_Binding = nullptr;
}

IAnimationBinding* GetMonoBehaviourAnimationBinding()
{
    return s_Binding;
}
