#pragma once
// An animation module for tests, installed for its lifetime: it records the bindings classes register, and
// binds attribute names on targets through a registered binding as the animation runtime binds curves.

#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/Interfaces/IAnimationBinding.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"

#include <cstdint>
#include <vector>

namespace testanimation
{
class TestAnimation final : public IAnimation
{
public:
    struct Registration
    {
        const RuntimeType* type;
        int32_t kind;
        IAnimationBinding* binding;
    };

    TestAnimation() : m_Previous(GetIAnimation()) { SetIAnimation(this); }
    ~TestAnimation() override { SetIAnimation(m_Previous); }

    void RegisterAnimationBinding(const RuntimeType* type, int32_t kind, IAnimationBinding* binding) override
    {
        registrations.push_back({type, kind, binding});
    }
    IAnimatedPropertyEvaluator* CreateAnimatedPropertyEvaluator(Object&, ScriptingObject*) override { return nullptr; }
    void DestroyAnimatedPropertyEvaluator(IAnimatedPropertyEvaluator** evaluator) override { *evaluator = nullptr; }

    // The curve of the attribute bound on the target as a custom binding; bindType 0 when it does not bind.
    static BoundCurve Bind(const IAnimationBinding& binding, Object& target, const char* attribute, bool pptr = false)
    {
        BoundCurve bound;
        bound.targetObject = &target;
        bound.customBinding = const_cast<IAnimationBinding*>(&binding);
        GenericBinding generic;
        generic.isPPtrCurve = pptr ? 1 : 0;
        if (binding.GenerateBinding(attribute, pptr, generic) && binding.BindValue(target, generic, bound) != nullptr)
            bound.bindType = 25;
        return bound;
    }

    std::vector<Registration> registrations;

private:
    IAnimation* m_Previous;
};
} // namespace testanimation
