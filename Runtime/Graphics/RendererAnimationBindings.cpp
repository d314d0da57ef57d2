/*
 * Lets animation curves drive renderers: a sprite, the width of a line or trail, material slots,
 * single shader properties, shadow receiving and sorting order. GenerateBinding turns a curve's
 * attribute path into a number, BindValue then checks or resolves that number for a target and
 * names the value type, and the getters and setters work from the bound curve alone. The
 * shader-property binding is the one class here with state of its own, a map that GenerateBinding
 * fills and BindValue reads. Registration hands each binding kind a factory and a static slot, and
 * the matching cleanup must name the same type, kind and slot.
 */
#include "Runtime/Graphics/RendererAnimationBindings.h"

#include "Runtime/Interfaces/IEnlighten.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"

#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Camera/GenericPropertyBinding.h"
#include "Runtime/Graphics/LineRenderer.h"
#include "Runtime/Graphics/Mesh/SpriteRenderer.h"
#include "Runtime/Graphics/TrailRenderer.h"
#include "Runtime/Interfaces/AnimationBindingSlot.h"
#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/Interfaces/IAnimationBinding.h"
#include "Runtime/Interfaces/IEnlighten.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <cstdlib>
#include <cstring>
#include <map>

namespace
{
// Swaps the sprite of a sprite renderer from an object-reference curve. It keeps no state: each
// call casts the bound target again, so one instance can serve curves on many renderers.
class SpriteRendererAnimationBinding final : public IAnimationBinding
{
public:
    // No float of the sprite renderer is animated.
    float GetFloatValue(const BoundCurve&) const override { return 0.0f; }
    void SetFloatValue(const BoundCurve&, float) const override {}
    void SetPPtrValue(const BoundCurve& bound, InstanceID value) const override
    {
        // The cast gives null for a null target as well as for another type, so in both cases the
        // write is dropped.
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
        // A float curve on the same path is refused too, since the value is an object reference.
        if (!pptrCurve || std::strcmp(attribute.c_str(), "m_Sprite") != 0)
            return false;
        // One property is accepted, so the number has nothing to tell apart and BindValue ignores
        // it.
        output.attribute = 0;
        return true;
    }
    // Null refuses the binding when the target is not a sprite renderer; otherwise the returned
    // type tells the caller that the curve holds sprites.
    const RuntimeType* BindValue(Object& target, const GenericBinding&, BoundCurve&) const override
    {
        return dynamic_cast<SpriteRenderer*>(&target) != nullptr ? TypeOf<Sprite>() : nullptr;
    }
    core::string SerializedPropertyPathToCurveAttribute(Object&, const char*) const override { return core::string(); }
    core::string CurveAttributeToSerializedPropertyPath(const BoundCurve&) const override { return core::string(); }
};

// The width multiplier of a line or a trail; the setter makes the shared parameters private first.
template <class R> class WidthMultiplierBinding final : public IAnimationBinding
{
public:
    // Reads 0 when the target is not an R, the same value a real multiplier of 0 gives, so the
    // result alone does not show that the target was wrong.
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
    // The path is the serialized one and must match in full. The same text serves lines and
    // trails; which of them is meant is settled by R when BindValue casts the target.
    bool GenerateBinding(const core::string& attribute, bool pptrCurve, GenericBinding& output) const override
    {
        if (pptrCurve || std::strcmp(attribute.c_str(), "m_Parameters.widthMultiplier") != 0)
            return false;
        output.attribute = 0;
        return true;
    }
    // This is where a trail offered to the line binding, or the reverse, is turned away with null.
    const RuntimeType* BindValue(Object& target, const GenericBinding&, BoundCurve&) const override
    {
        return dynamic_cast<R*>(&target) != nullptr ? TypeOf<float>() : nullptr;
    }
    core::string SerializedPropertyPathToCurveAttribute(Object&, const char*) const override { return core::string(); }
    core::string CurveAttributeToSerializedPropertyPath(const BoundCurve&) const override { return core::string(); }
};

// Null for a null target or one that is not a renderer. The two material bindings do not test the
// target's type in BindValue, so their getters and setters rely on this check at each call.
Renderer* AsRenderer(Object* target)
{
    return dynamic_cast<Renderer*>(target);
}

// Swaps a renderer's materials from object-reference curves; the attribute is the material index.
class RendererMaterialsBinding final : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundCurve&) const override { return 0.0f; }
    void SetFloatValue(const BoundCurve&, float) const override {}
    void SetPPtrValue(const BoundCurve& bound, InstanceID value) const override
    {
        Renderer* renderer = AsRenderer(bound.targetObject);
        // The slot number that BindValue stored in the bound curve.
        const uint32_t index = GetBoundCurveIndex(bound);
        // Checked at each write, because the material list can change size after binding and
        // SetMaterial needs an index below the count. With two materials, a curve bound to slot 2
        // does nothing; the list is not grown for it.
        if (renderer != nullptr && index < uint32_t(renderer->GetMaterialCount()))
            renderer->SetMaterial(value, int32_t(index));
    }
    InstanceID GetPPtrValue(const BoundCurve& bound) const override
    {
        const Renderer* renderer = AsRenderer(bound.targetObject);
        const uint32_t index = GetBoundCurveIndex(bound);
        // GetMaterial indexes the list without a check of its own, so the range has to be tested
        // first.
        if (renderer == nullptr || index >= uint32_t(renderer->GetMaterialCount()))
            return kInstanceIDNone;
        return renderer->GetMaterial(int32_t(index));
    }
    bool GenerateBinding(const core::string& attribute, bool pptrCurve, GenericBinding& output) const override
    {
        static const char kPrefix[] = "m_Materials.Array.data[";
        const char* text = attribute.c_str();
        // The length leaves out the terminating zero, which makes this a prefix test. The prefix
        // ends in '[', so the search for that character below cannot fail once this has passed.
        if (!pptrCurve || std::strncmp(text, kPrefix, sizeof(kPrefix) - 1) != 0 || std::strchr(text, ']') == nullptr)
            return false;
        // Parsing stops at the first character that is not a digit, here the bracket:
        // "m_Materials.Array.data[2]" gives 2.
        const long index = std::strtol(std::strchr(text, '[') + 1, nullptr, 10);
        if (index == -1)
            return false;
        output.attribute = uint32_t(index);
        return true;
    }
    // Stores the slot without looking at the target or its material count; both are tested when a
    // value is read or written.
    const RuntimeType* BindValue(Object&, const GenericBinding& binding, BoundCurve& bound) const override
    {
        SetBoundCurveIndex(bound, binding.attribute);
        return TypeOf<Material>();
    }
    core::string SerializedPropertyPathToCurveAttribute(Object&, const char*) const override { return core::string(); }
    core::string CurveAttributeToSerializedPropertyPath(const BoundCurve&) const override { return core::string(); }
};

// Shader properties of a renderer's materials, written into the renderer's property overrides.
class RendererMaterialPropertyBinding final : public IAnimationBinding
{
public:
    // Looks first in the renderer's overrides, where SetFloatValue writes, so an animated value
    // reads back as last written. Without an override the value comes from the materials, and
    // without a material that has the property it is 0.
    float GetFloatValue(const BoundCurve& bound) const override
    {
        const Renderer* renderer = AsRenderer(bound.targetObject);
        if (renderer == nullptr)
            return 0.0f;
        // After BindValue the low 28 bits hold the property ID, no longer the name hash; the
        // component and the kind sit above them.
        const uint32_t attribute = GetBoundCurveIndex(bound);
        const int32_t property = int32_t(attribute & kMaterialPropertyNameMask);
        const uint32_t component = MaterialPropertyComponent(attribute);
        const bool plain = MaterialPropertyKind(attribute) == kMaterialPropertyFloat;
        const ShaderPropertySheet* overrides = renderer->GetCustomProperties();
        if (overrides != nullptr && overrides->GetPropertyCount() > 0)
        {
            // The type has to match how SetFloatValue stored the value: plain floats as floats,
            // colours and vectors both as four-component vectors.
            const int32_t index = overrides->FindPropertyIndex(property, plain ? kShaderPropFloat : kShaderPropVector);
            if (index >= 0)
            {
                if (plain)
                    return overrides->GetFloat(index);
                float vector[4];
                overrides->GetVector(index, vector);
                return vector[component];
            }
        }
        // The first material in slot order that has the property decides, even if later slots hold
        // another value. Slots whose material cannot be resolved are passed over.
        for (int32_t i = 0; i < renderer->GetMaterialCount(); ++i)
        {
            Material* material = dynamic_cast<Material*>(Object::IDToPointer(renderer->GetMaterial(i)));
            if (material == nullptr || !material->HasProperty(property))
                continue;
            // Vectors are read through GetColor as well, so component 0 is x or r and component 3
            // is w or a.
            return plain ? material->GetFloat(property) : material->GetColor(property).GetPtr()[component];
        }
        return 0.0f;
    }
    void SetFloatValue(const BoundCurve& bound, float value) const override
    {
        Renderer* renderer = AsRenderer(bound.targetObject);
        if (renderer == nullptr)
            return;
        const uint32_t attribute = GetBoundCurveIndex(bound);
        const int32_t property = int32_t(attribute & kMaterialPropertyNameMask);
        // Writes go to the renderer's own sheet and leave the materials alone, so other renderers
        // that use the same materials keep their values.
        ShaderPropertySheet* sheet = renderer->GetWritableCustomProperties();
        if (sheet == nullptr)
            return;
        static const float kZero[4] = {0, 0, 0, 0};
        // Colour and vector writes differ in the gamma flag and in the emission notice; both
        // change one component of the four.
        switch (MaterialPropertyKind(attribute))
        {
        case kMaterialPropertyFloat:
            sheet->SetFloat(property, value);
            break;
        case kMaterialPropertyColor:
            sheet->SetVectorComponent(property, int32_t(MaterialPropertyComponent(attribute)), kZero,
                                      kShaderPropFlagGamma, value);
            // The blue channel is the colour's last one a curve writes: the whole emission colour reaches real-time
            // GI then, for a renderer in a GI system.
            if (MaterialPropertyComponent(attribute) == 2)
                NotifyEmission(*renderer, *sheet, property);
            break;
        default:
            sheet->SetVectorComponent(property, int32_t(MaterialPropertyComponent(attribute)), kZero, 0, value);
            break;
        }
        // Has to follow the write: SetCustomProperties compares sheets by content hash, and an old
        // hash would stand for values the sheet no longer holds.
        sheet->ComputeHash();
    }
    void SetPPtrValue(const BoundCurve&, InstanceID) const override {}
    InstanceID GetPPtrValue(const BoundCurve&) const override { return kInstanceIDNone; }
    // Accepts "material.<name>" for a float and "material.<name>.<letter>" for one component,
    // where a letter of xyzw means a vector and one of rgba a colour. Besides filling the output
    // it records the property ID, which BindValue needs later.
    bool GenerateBinding(const core::string& attribute, bool pptrCurve, GenericBinding& output) const override
    {
        static const char kPrefix[] = "material.";
        const char* text = attribute.c_str();
        if (pptrCurve || std::strncmp(text, kPrefix, sizeof(kPrefix) - 1) != 0)
            return false;
        // "material._Color.g" leaves "_Color.g" here.
        core::string name(text + sizeof(kPrefix) - 1);
        uint32_t kind = kMaterialPropertyFloat, component = 0;
        // Splits at the first dot. No dot means a plain float with component 0, as in
        // "material._Cutoff".
        const size_t dot = name.find('.');
        if (dot != core::string::npos)
        {
            const core::string suffix = name.substr(dot + 1);
            name = name.substr(0, dot);
            static const char kVector[] = "xyzw";
            static const char kColor[] = "rgba";
            // A suffix must be a single letter, so "_Color.rg" is refused, and so is a name with a
            // second dot, whose suffix is then longer.
            if (suffix.size() != 1)
                return false;
            if (const char* at = std::strchr(kVector, suffix[0]))
            {
                kind = kMaterialPropertyVector;
                component = uint32_t(at - kVector);
            }
            else if (const char* at = std::strchr(kColor, suffix[0]))
            {
                kind = kMaterialPropertyColor;
                component = uint32_t(at - kColor);
            }
            else
                return false;
        }
        // Cut to 28 bits to leave room for the component in bits 28 and 29 and the kind from bit
        // 30 up.
        const uint32_t hash = GenericPropertyBinding::HashOf(name.c_str()) & kMaterialPropertyNameMask;
        // Naming the same property again, for instance for its next component, rewrites the entry
        // with the same ID.
        m_PropertyIDs[hash] = GetPropertyID(name.c_str());
        // For "material._Color.g" this is the hash of "_Color", with 1 << 28 for the component and
        // the colour kind above it. The shifts bind tighter than the ors.
        output.attribute = hash | component << 28 | kind << 30;
        return true;
    }
    // Exchanges the name hash for the property ID, so that reads and writes need no map lookup.
    // GenerateBinding must have run for the name on this same instance before; a hash missing from
    // the map gives null.
    const RuntimeType* BindValue(Object&, const GenericBinding& binding, BoundCurve& bound) const override
    {
        const auto found = m_PropertyIDs.find(binding.attribute & kMaterialPropertyNameMask);
        if (found == m_PropertyIDs.end())
            return nullptr;
        // The four top bits, component and kind, pass through unchanged; the ID takes the place of
        // the hash below them.
        SetBoundCurveIndex(bound, (binding.attribute & ~kMaterialPropertyNameMask) |
                                      (uint32_t(found->second) & kMaterialPropertyNameMask));
        return TypeOf<float>();
    }
    core::string SerializedPropertyPathToCurveAttribute(Object&, const char*) const override { return core::string(); }
    core::string CurveAttributeToSerializedPropertyPath(const BoundCurve&) const override { return core::string(); }

private:
    // Sends the full emission colour to the GI system. It does nothing for another property,
    // without a GI system, or for a renderer that has no dynamic lightmap.
    static void NotifyEmission(Renderer& renderer, const ShaderPropertySheet& sheet, int32_t property)
    {
        // Looked up once, at the first call, and kept, since this can run for each blue write of
        // an animated colour.
        static const int32_t kEmissionColor = GetPropertyID("_EmissionColor");
        IEnlighten* enlighten = GetIEnlighten();
        if (property != kEmissionColor || enlighten == nullptr ||
            renderer.GetRendererData().dynamicLightmapIndex == BaseRenderer::kNoLightmap)
            return;
        // Reads the colour back from the sheet, so the caller must store the new component first;
        // red and green come from earlier writes.
        const int32_t index = sheet.FindPropertyIndex(property, kShaderPropVector);
        if (index < 0)
            return;
        float colour[4];
        sheet.GetVector(index, colour);
        enlighten->SetEmissive(&renderer, ColorRGBAf(colour[0], colour[1], colour[2], colour[3]));
    }

    // The property names the curves named, by their 28-bit hash.
    mutable std::map<uint32_t, int32_t> m_PropertyIDs;
};

// The fields binding passes booleans and integers as floats. These four accessors cast without a
// check, so the target must really be a Renderer.
float GetReceiveShadows(Object& target)
{
    return static_cast<Renderer&>(target).GetReceiveShadows() ? 1.0f : 0.0f;
}

void SetReceiveShadows(Object& target, float value)
{
    // Whatever lies more than 0.001 from zero counts as on, negative values included. A curve
    // blending from 0 to 1 therefore switches shadows on almost at its start, not halfway.
    static_cast<Renderer&>(target).SetReceiveShadows(value > 0.001f || value < -0.001f);
}

float GetSortingOrder(Object& target)
{
    return float(static_cast<Renderer&>(target).GetSortingOrder());
}

// Rounded half up (truncated after the shift), cut to 16 bits. The shift is in double: in float a whole
// negative value minus 0.99999994 would round to the next integer down.
void SetSortingOrder(Object& target, float value)
{
    // 2.5 becomes 3.0 and gives 3. -1.0 becomes -0.5, then -1.49999994, and truncates to -1; -1.6
    // becomes -1.1, then -2.09999994, and gives -2.
    double shifted = double(value) + 0.5;
    if (shifted < 0.0)
        shifted -= 0.99999994;
    // Values beyond 16 bits wrap and are not clamped: 40000 ends as -25536.
    static_cast<Renderer&>(target).SetSortingOrder(int16_t(uint16_t(uint32_t(int32_t(shifted)))));
}

// One slot per binding kind, null at start. The register and unregister calls of a kind must pass
// the same one.
IAnimationBinding* s_MaterialsBinding = nullptr;
IAnimationBinding* s_MaterialPropertyBinding = nullptr;
IAnimationBinding* s_FieldsBinding = nullptr;
IAnimationBinding* s_SpriteBinding = nullptr;
IAnimationBinding* s_LineBinding = nullptr;
IAnimationBinding* s_TrailBinding = nullptr;

} // namespace

IAnimationBinding* CreateRendererMaterialsAnimationBinding()
{
    return ZORVA_NEW(RendererMaterialsBinding, kMemAnimation)();
}

IAnimationBinding* CreateRendererMaterialPropertyAnimationBinding()
{
    return ZORVA_NEW(RendererMaterialPropertyBinding, kMemAnimation)();
}

IAnimationBinding* CreateRendererFieldsAnimationBinding()
{
    GenericPropertyBinding* binding = ZORVA_NEW(GenericPropertyBinding, kMemAnimation)();
    binding->AddProperty("m_ReceiveShadows", TypeOf<bool>(), &GetReceiveShadows, &SetReceiveShadows);
    binding->AddProperty("m_SortingOrder", TypeOf<int>(), &GetSortingOrder, &SetSortingOrder, true);
    return binding;
}

// The three kinds share the type Renderer and differ by their kind number alone. The sprite, line
// and trail bindings are not covered here; they have register functions of their own.
void RegisterRendererAnimationBindings()
{
    RegisterAnimationBindingSlot(TypeOf<Renderer>(), kRendererMaterialsBindingKind, s_MaterialsBinding,
                                 &CreateRendererMaterialsAnimationBinding);
    RegisterAnimationBindingSlot(TypeOf<Renderer>(), kRendererMaterialPropertyBindingKind, s_MaterialPropertyBinding,
                                 &CreateRendererMaterialPropertyAnimationBinding);
    RegisterAnimationBindingSlot(TypeOf<Renderer>(), kRendererFieldsBindingKind, s_FieldsBinding,
                                 &CreateRendererFieldsAnimationBinding);
}

// Mirrors the registration; a kind added there needs its line here too.
void CleanupRendererAnimationBindings()
{
    UnregisterAnimationBindingSlot(TypeOf<Renderer>(), kRendererMaterialsBindingKind, s_MaterialsBinding);
    UnregisterAnimationBindingSlot(TypeOf<Renderer>(), kRendererMaterialPropertyBindingKind, s_MaterialPropertyBinding);
    UnregisterAnimationBindingSlot(TypeOf<Renderer>(), kRendererFieldsBindingKind, s_FieldsBinding);
}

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

// Bound to the type SpriteRenderer, not Renderer, and separate from the general bindings, so it
// can be registered and removed without touching them.
void RegisterSpriteRendererAnimationBinding()
{
    RegisterAnimationBindingSlot(TypeOf<SpriteRenderer>(), kSpriteRendererBindingKind, s_SpriteBinding,
                                 &CreateSpriteRendererAnimationBinding);
}

void UnregisterSpriteRendererAnimationBinding()
{
    UnregisterAnimationBindingSlot(TypeOf<SpriteRenderer>(), kSpriteRendererBindingKind, s_SpriteBinding);
}

void RegisterLineWidthAnimationBinding()
{
    RegisterAnimationBindingSlot(TypeOf<LineRenderer>(), kLineWidthBindingKind, s_LineBinding,
                                 &CreateLineWidthAnimationBinding);
}

void UnregisterLineWidthAnimationBinding()
{
    UnregisterAnimationBindingSlot(TypeOf<LineRenderer>(), kLineWidthBindingKind, s_LineBinding);
}

void RegisterTrailWidthAnimationBinding()
{
    RegisterAnimationBindingSlot(TypeOf<TrailRenderer>(), kTrailWidthBindingKind, s_TrailBinding,
                                 &CreateTrailWidthAnimationBinding);
}

void UnregisterTrailWidthAnimationBinding()
{
    UnregisterAnimationBindingSlot(TypeOf<TrailRenderer>(), kTrailWidthBindingKind, s_TrailBinding);
}
