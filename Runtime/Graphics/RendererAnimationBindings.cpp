#include "Runtime/Graphics/RendererAnimationBindings.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/LineRenderer.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Graphics/TrailRenderer.h"
#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/Interfaces/IAnimationBinding.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"

#include <cstring>

namespace
{
class SpriteRendererAnimationBinding final : public IAnimationBinding
{
public:
    // No float of the sprite renderer is animated.
    float GetFloatValue(const BoundCurve&) const override { return 0.0f; }
    void SetFloatValue(const BoundCurve&, float) const override {}
    void SetPPtrValue(const BoundCurve& bound, InstanceID value) const override
    {
        if (SpriteRenderer* renderer = dynamic_cast<SpriteRenderer*>(bound.targetObject))
            renderer->SetSprite(value);
    }
    InstanceID GetPPtrValue(const BoundCurve& bound) const override
    {
        const SpriteRenderer* renderer = dynamic_cast<const SpriteRenderer*>(bound.targetObject);
        return renderer != nullptr ? renderer->GetSpriteID() : kInstanceIDNone;
    }
    bool GenerateBinding(const core::string& attribute, bool pptrCurve, GenericBinding& output) const override
    {
        if (!pptrCurve || std::strcmp(attribute.c_str(), "m_Sprite") != 0)
            return false;
        output.attribute = 0;
        return true;
    }
    AnimationBindingValueType BindValue(Object& target, const GenericBinding&, int32_t& outBoundIndex) const override
    {
        outBoundIndex = -1;
        return dynamic_cast<SpriteRenderer*>(&target) != nullptr ? kAnimationValuePPtr : kAnimationValueNone;
    }
    core::string SerializedPropertyPathToCurveAttribute(Object&, const char*) const override { return core::string(); }
    core::string CurveAttributeToSerializedPropertyPath(const BoundCurve&) const override { return core::string(); }
};

// The width multiplier of a line or a trail; the setter makes the shared parameters private first.
template <class R> class WidthMultiplierBinding final : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundCurve& bound) const override
    {
        const R* renderer = dynamic_cast<const R*>(bound.targetObject);
        return renderer != nullptr ? renderer->GetWidthMultiplier() : 0.0f;
    }
    void SetFloatValue(const BoundCurve& bound, float value) const override
    {
        if (R* renderer = dynamic_cast<R*>(bound.targetObject))
            renderer->SetWidthMultiplier(value);
    }
    void SetPPtrValue(const BoundCurve&, InstanceID) const override {}
    InstanceID GetPPtrValue(const BoundCurve&) const override { return kInstanceIDNone; }
    bool GenerateBinding(const core::string& attribute, bool pptrCurve, GenericBinding& output) const override
    {
        if (pptrCurve || std::strcmp(attribute.c_str(), "m_Parameters.widthMultiplier") != 0)
            return false;
        output.attribute = 0;
        return true;
    }
    AnimationBindingValueType BindValue(Object& target, const GenericBinding&, int32_t& outBoundIndex) const override
    {
        outBoundIndex = -1;
        return dynamic_cast<R*>(&target) != nullptr ? kAnimationValueFloat : kAnimationValueNone;
    }
    core::string SerializedPropertyPathToCurveAttribute(Object&, const char*) const override { return core::string(); }
    core::string CurveAttributeToSerializedPropertyPath(const BoundCurve&) const override { return core::string(); }
};

IAnimationBinding* s_SpriteBinding = nullptr;
IAnimationBinding* s_LineBinding = nullptr;
IAnimationBinding* s_TrailBinding = nullptr;

void Register(const RuntimeType* type, int32_t kind, IAnimationBinding*& slot, IAnimationBinding* (*create)())
{
    IAnimation* animation = GetIAnimation();
    if (animation == nullptr || slot != nullptr)
        return;
    slot = create();
    animation->RegisterAnimationBinding(type, kind, slot);
}

void Unregister(const RuntimeType* type, int32_t kind, IAnimationBinding*& slot)
{
    if (slot == nullptr)
        return;
    if (IAnimation* animation = GetIAnimation())
        animation->RegisterAnimationBinding(type, kind, nullptr);
    ZORVA_DELETE(slot, kMemAnimation);
    slot = nullptr;
}
} // namespace

IAnimationBinding* CreateSpriteRendererAnimationBinding()
{
    return ZORVA_NEW(SpriteRendererAnimationBinding, kMemAnimation)();
}

IAnimationBinding* CreateLineWidthAnimationBinding()
{
    return ZORVA_NEW(WidthMultiplierBinding<LineRenderer>, kMemAnimation)();
}

IAnimationBinding* CreateTrailWidthAnimationBinding()
{
    return ZORVA_NEW(WidthMultiplierBinding<TrailRenderer>, kMemAnimation)();
}

void RegisterSpriteRendererAnimationBinding()
{
    Register(TypeOf<SpriteRenderer>(), kSpriteRendererBindingKind, s_SpriteBinding,
             &CreateSpriteRendererAnimationBinding);
}

void UnregisterSpriteRendererAnimationBinding()
{
    Unregister(TypeOf<SpriteRenderer>(), kSpriteRendererBindingKind, s_SpriteBinding);
}

void RegisterLineWidthAnimationBinding()
{
    Register(TypeOf<LineRenderer>(), kLineWidthBindingKind, s_LineBinding, &CreateLineWidthAnimationBinding);
}

void UnregisterLineWidthAnimationBinding()
{
    Unregister(TypeOf<LineRenderer>(), kLineWidthBindingKind, s_LineBinding);
}

void RegisterTrailWidthAnimationBinding()
{
    Register(TypeOf<TrailRenderer>(), kTrailWidthBindingKind, s_TrailBinding, &CreateTrailWidthAnimationBinding);
}

void UnregisterTrailWidthAnimationBinding()
{
    Unregister(TypeOf<TrailRenderer>(), kTrailWidthBindingKind, s_TrailBinding);
}
