/*
 * Turns animation curves, each named by path, type and attribute, into bound targets and writes
 * sampled values to them. Curve IDs first go into a lookup that gives each a slot number;
 * BindCurves then resolves them below a root transform and fills the slot of that number in the
 * bound array, so lookup and array must stay in step. The common transform, active-flag and
 * material curves are bound directly, the others through the generic binding cache. The two
 * setters at the end write floats or object references; they refuse position, rotation, scale and
 * Euler curves.
 */
#include "Modules/Animation/AnimationBinder.h"

#include "Modules/Animation/Animator.h"
#include "Runtime/2D/Common/Sprite.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Containers/HashFunctions.h"
#include "Runtime/Core/Containers/hash_set.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"
#include "Runtime/Transform/Transform.h"

#include <cstdlib>
#include <cstring>

namespace
{
constexpr int32_t kTransformClassID = 4;

// Compares the type objects by address, so a derived type does not match and a null type matches
// nothing.
bool IsClassExactly(const RuntimeType* type, const RuntimeType* other)
{
    return type != nullptr && type == other;
}

// The same four names get transform kinds in BindProperty. A name added there but not here would
// move a transform that BindCurves does not list as animated.
bool IsTransformVector(const core::string& attribute)
{
    return attribute == "m_LocalPosition" || attribute == "m_LocalRotation" || attribute == "m_LocalScale" ||
           attribute == "m_LocalEuler";
}

void Store(LegacyBoundCurve& bound, void* targetPtr, uint32_t bindType, Object* target)
{
    bound.targetPtr = targetPtr;
    bound.bindType = bindType;
    // SetBoundCurveValue takes its material path only when this is null, so a value left over from
    // an earlier binding would send the write elsewhere.
    bound.customBinding = nullptr;
    bound.targetObject = target;
    bound.targetInstanceID = target != nullptr ? target->GetInstanceID() : kInstanceIDNone;
}

// "[n]." selects the material, then the property name and an optional ".component" selector.
bool BindMaterialProperty(Renderer& renderer, const core::string& attribute, LegacyBoundCurve& bound)
{
    const char* text = attribute.c_str();
    uint32_t materialIndex = 0;
    if (text[0] == '[')
    {
        char* end = nullptr;
        const unsigned long index = std::strtoul(text + 1, &end, 10);
        // Text without digits, or without "]." after them, fails the bind. "[2]._Color.g" gives
        // index 2 and leaves "_Color.g". The index is not compared with the renderer's material
        // count here; SetBoundCurveValue does that on each write.
        if (end == text + 1 || *end != ']' || end[1] != '.')
            return false;
        materialIndex = uint32_t(index);
        text = end + 2;
    }
    const char* dot = std::strchr(text, '.');
    const core::string name = dot != nullptr ? core::string(text, size_t(dot - text)) : core::string(text);
    if (name.empty())
        return false;
    uint32_t kind = kBindMaterialFloat;
    uint32_t component = 0;
    if (dot != nullptr)
    {
        const char selector = dot[1];
        const size_t length = std::strlen(text);
        const char last = length > 0 ? text[length - 1] : '\0';
        const bool selectorIsLast = dot[1] != '\0' && dot[2] == '\0';
        kind = kBindMaterialColorOrVector;
        switch (selector)
        {
        case 'x':
            component = 0;
            break;
        case 'r':
            // Unlike 'x', which is accepted whatever follows it, 'r' must be the whole selector:
            // "_Color.r" binds, "_Color.red" does not.
            if (!selectorIsLast)
                return false;
            component = 0;
            break;
        case 'g':
        case 'y':
            component = 1;
            break;
        case 'b':
        case 'z':
            component = 2;
            break;
        case 'a':
        case 'w':
            component = 3;
            break;
        case 's':
            kind = kBindMaterialScaleOffset;
            // Scale takes components 0 and 1, offset 2 and 3, chosen by the last character of the
            // whole text: "_MainTex.scale.x" gives 0 and "_MainTex.offset.y" gives 3. Any ending
            // other than 'x' counts as y.
            component = last == 'x' ? 0 : 1;
            break;
        case 'o':
            kind = kBindMaterialScaleOffset;
            component = last == 'x' ? 2 : 3;
            break;
        default:
            return false;
        }
    }
    // The property ID is cut to 24 bits so that it fits between the kind in the low 5 bits and the
    // component from bit 29 up. Property 10 with component 2 adds 320 and 2 << 29 to the kind; a
    // wider ID would spill into the component.
    const uint32_t propertyID = uint32_t(GetPropertyID(name.c_str())) & 0xFFFFFFu;
    Store(bound, nullptr, kind + (propertyID << 5) + (component << 29), &renderer);
    SetBoundCurveIndex(bound, materialIndex);
    return true;
}

// The path goes only into the binding's description; the transform passed in is the one already
// found for it. The output is untouched on failure.
bool BindSerializedField(GenericAnimationBindingCache& cache, const RuntimeType* type, Transform& transform,
                         const CurveID& id, LegacyBoundCurve& bound)
{
    GenericBinding binding;
    cache.CreateGenericBinding(id.path, type, id.script, id.attribute, false, binding);
    BoundCurve generic;
    if (cache.BindGeneric(binding, transform, generic) == nullptr || generic.bindType == kUnbound)
        return false;
    // Only the base part is assigned, so the instance ID, which belongs to the derived struct, has
    // to be filled in separately.
    static_cast<BoundCurve&>(bound) = generic;
    bound.targetInstanceID = generic.targetObject != nullptr ? generic.targetObject->GetInstanceID() : kInstanceIDNone;
    return true;
}
// Object-reference curves go through the cache's reference bindings (a renderer's materials, a sprite
// renderer's sprite), which also write them; the kind says which object the curve swaps.
bool BindReference(GenericAnimationBindingCache& cache, Transform& transform, const CurveID& id,
                   LegacyBoundCurve& bound)
{
    GenericBinding binding;
    cache.CreateGenericBinding(id.path, id.type, id.script, id.attribute, true, binding);
    BoundCurve generic;
    const RuntimeType* value = cache.BindPPtrGeneric(binding, transform, generic);
    if (value == nullptr || generic.targetObject == nullptr || generic.customBinding == nullptr)
        return false;
    uint32_t kind = kUnbound;
    if (value->IsDerivedFrom(TypeOf<Material>()))
        kind = kBindMaterialReference;
    else if (value->IsDerivedFrom(TypeOf<Sprite>()))
        kind = kBindSpriteReference;
    if (kind == kUnbound)
        return false;
    static_cast<BoundCurve&>(bound) = generic;
    // Replaces the cache's bind type with the bare kind, with nothing packed above it, which is
    // why the setters can compare the whole bind type with these two kinds. The custom binding
    // stays, as the reference is read and written through it.
    bound.bindType = kind;
    bound.targetInstanceID = generic.targetObject->GetInstanceID();
    return true;
}
} // namespace

// Type and script do not enter the hash, and the class number is the same for every curve. Curves
// that differ only in type or script therefore share a hash, and only the lookup's key comparison
// can tell them apart.
uint32_t MakeCurveIDHash(const core::string& path, const core::string& attribute)
{
    uint32_t hash = core::HashBytes32(path.data(), path.size()) ^ core::HashBytes32(attribute.data(), attribute.size()) ^
                    uint32_t(kTransformClassID);
    // The low values mark empty and removed buckets.
    return hash <= 2 ? 2 : hash;
}

CurveID MakeCurveID(const core::string& path, const RuntimeType* type, const core::string& attribute,
                    InstanceID script)
{
    CurveID id;
    id.path = path;
    id.type = type;
    id.attribute = attribute;
    id.script = script;
    id.hash = MakeCurveIDHash(path, attribute);
    return id;
}

// Returns the slot of the curve. An ID already present keeps its first number, as insert leaves
// the existing entry alone: adding A, B, A returns 0, 1, 0. With no removals in between, the
// numbers run from 0 without gaps, which BindCurves relies on when it indexes its array.
int32_t AddCurveID(CurveIDLookup& lookup, const CurveID& id)
{
    const int32_t next = int32_t(lookup.size());
    return lookup.insert(id, next).first->second;
}

void ReserveCurveIDs(CurveIDLookup& lookup)
{
    // Starts at half the wanted bucket count and doubles the request until the table has grown far
    // enough, so the result does not depend on how many elements the table allows per bucket.
    size_t count = kCurveIDMinBuckets / 2;
    while (lookup.bucket_count() < kCurveIDMinBuckets)
    {
        lookup.reserve(count);
        count *= 2;
    }
}

// The target must fit the type: a transform for transform types, a game object for GameObject, a
// renderer for Material, otherwise a component. The first two are cast without a check, while the
// others return false on a mismatch.
bool BindProperty(GenericAnimationBindingCache& cache, const RuntimeType* type, Object& target, const CurveID& id,
                  LegacyBoundCurve& bound)
{
    if (type != nullptr && type->IsDerivedFrom(TypeOf<Transform>()))
    {
        Transform& transform = static_cast<Transform&>(target);
        uint32_t kind = kUnbound;
        if (id.attribute == "m_LocalPosition")
            kind = kBindTransformPosition;
        else if (id.attribute == "m_LocalScale")
            kind = kBindTransformScale;
        else if (id.attribute == "m_LocalRotation")
            kind = kBindTransformRotation;
        else if (id.attribute == "m_LocalEuler")
            kind = kBindTransformEuler;
        if (kind != kUnbound)
        {
            // The transform's values live in its hierarchy block: the component writes them through its setters.
            Store(bound, &transform, kind, &transform);
            return true;
        }
        // Other attributes of a transform are bound as ordinary serialized fields.
        return BindSerializedField(cache, type, transform, id, bound);
    }
    if (IsClassExactly(type, TypeOf<GameObject>()))
    {
        GameObject& gameObject = static_cast<GameObject&>(target);
        if (id.attribute == "m_IsActive")
        {
            Store(bound, &gameObject, kBindGameObjectActive, &gameObject);
            return true;
        }
        Transform* transform = gameObject.GetTransformPtr();
        return transform != nullptr && BindSerializedField(cache, type, *transform, id, bound);
    }
    if (IsClassExactly(type, TypeOf<Material>()))
        return target.Is<Renderer>() && BindMaterialProperty(static_cast<Renderer&>(target), id.attribute, bound);
    if (!target.Is<Component>())
        return false;
    Transform* transform = static_cast<Component&>(target).GetGameObject().GetTransformPtr();
    return transform != nullptr && BindSerializedField(cache, type, *transform, id, bound);
}

void BindCurves(GenericAnimationBindingCache& cache, const CurveIDLookup& lookup, Transform& root,
                dynamic_array<LegacyBoundCurve>& bound, dynamic_array<Transform*>& animatedTransforms)
{
    bound.clear();
    // One slot per lookup entry, reset to the default, so a curve skipped below keeps its place
    // and the numbers in the lookup stay valid.
    bound.resize_initialized(lookup.size(), LegacyBoundCurve());
    animatedTransforms.clear();
    core::hash_set<Transform*> animated;
    for (const auto& entry : lookup)
    {
        const CurveID& id = entry.first;
        LegacyBoundCurve& out = bound[size_t(entry.second)];
        Transform* transform =
            id.path.empty() ? &root : Transform::FindRelativeTransformWithPath(root, id.path.c_str(), false);
        if (transform == nullptr || id.type == nullptr)
            continue;
        bool ok = false;
        // References are tested before the type, since an object swap on any type has to go
        // through the cache's reference bindings.
        if (id.reference)
            ok = BindReference(cache, *transform, id, out);
        else if (IsClassExactly(id.type, TypeOf<GameObject>()))
            ok = BindProperty(cache, id.type, transform->GetGameObject(), id, out);
        else if (id.type->IsDerivedFrom(TypeOf<Animator>()))
            ok = false;
        else if (id.type->IsDerivedFrom(TypeOf<Transform>()))
            ok = BindProperty(cache, id.type, *transform, id, out);
        else if (IsClassExactly(id.type, TypeOf<Material>()))
        {
            // A material is not a component, so the curve's path names the object whose renderer
            // holds it.
            Renderer* renderer = transform->GetGameObject().QueryComponent<Renderer>();
            ok = renderer != nullptr && BindProperty(cache, id.type, *renderer, id, out);
        }
        else
            ok = BindSerializedField(cache, id.type, *transform, id, out);
        if (!ok)
        {
            out = LegacyBoundCurve();
            continue;
        }
        // The set drops repeats: position and rotation curves on one transform list it once.
        if (id.type->IsDerivedFrom(TypeOf<Transform>()) && IsTransformVector(id.attribute))
            animated.insert(transform);
    }
    // Depth first: a listed transform stands for its descendants.
    dynamic_array<Transform*> pending(kMemTempAlloc);
    pending.push_back(&root);
    while (!pending.empty())
    {
        Transform* transform = pending.back();
        pending.pop_back();
        if (animated.find(transform) != animated.end())
        {
            animatedTransforms.push_back(transform);
            continue;
        }
        const dynamic_array<Transform*>& children = transform->GetChildrenInternal();
        // Children are pushed last to first so that they are popped in sibling order. If both A
        // and its child B are animated, only A is listed, because the walk does not go below it.
        for (size_t i = children.size(); i-- > 0;)
            pending.push_back(children[i]);
    }
}

void RemoveUnboundCurves(CurveIDLookup& lookup, dynamic_array<LegacyBoundCurve>& bound)
{
    if (lookup.empty())
    {
        bound.clear();
        return;
    }
    if (bound.size() == lookup.size())
        return;
    dynamic_array<int32_t> remap(kMemTempAlloc);
    remap.resize_initialized(bound.size(), -1);
    size_t kept = 0;
    for (size_t i = 0; i < bound.size(); ++i)
        if (bound[i].bindType != kUnbound)
        {
            remap[i] = int32_t(kept);
            // Compacts in place: the write position never passes the read position, so no unread
            // slot is overwritten.
            bound[kept++] = bound[i];
        }
    bound.resize_uninitialized(kept);
    // IDs are copied out and erased after the loop, because erasing during the walk could disturb
    // the iteration.
    dynamic_array<CurveID> dropped(kMemTempAlloc);
    for (auto& entry : lookup)
    {
        const int32_t index = entry.second;
        if (index < 0 || size_t(index) >= remap.size() || remap[size_t(index)] < 0)
            dropped.push_back(entry.first);
        else
            entry.second = remap[size_t(index)];
    }
    for (const CurveID& id : dropped)
        lookup.erase(id);
}

// Returns false when nothing was written by the material path or the kind takes no float here; the
// remaining kinds return the result of the generic float write.
bool SetBoundCurveValue(const LegacyBoundCurve& bound, float value)
{
    const uint32_t kind = GetBindKind(bound.bindType);
    if (bound.bindType >= kBindMaterialFloat && bound.customBinding == nullptr &&
        (kind == kBindMaterialFloat || kind == kBindMaterialColorOrVector || kind == kBindMaterialScaleOffset))
    {
        Renderer* renderer = static_cast<Renderer*>(bound.targetObject);
        const int32_t index = int32_t(GetBoundCurveIndex(bound));
        // Checked on each write, since the renderer's material count can change after binding.
        if (renderer == nullptr || index >= renderer->GetMaterialCount())
            return false;
        Material* material = renderer->GetMaterialInstance(index, true);
        if (material == nullptr)
            return false;
        const int32_t property = GetBindPropertyID(bound.bindType);
        if (kind == kBindMaterialFloat)
            material->SetFloat(property, value);
        else if (kind == kBindMaterialColorOrVector)
            material->SetColorComponent(property, GetBindComponent(bound.bindType), value);
        else
            material->SetTextureScaleOrOffsetComponent(property, GetBindComponent(bound.bindType), value);
        return true;
    }
    if (bound.bindType == kBindMaterialReference || bound.bindType == kBindSpriteReference ||
        bound.bindType <= kBindTransformEuler)
        return false;
    return SetBoundCurveFloatValue(bound, value);
}

// Returns true only when the reference changed. Writing the value already in place is skipped, so
// a curve that holds one sprite over many frames sets it once.
bool SetBoundCurveReference(const LegacyBoundCurve& bound, InstanceID value)
{
    if ((bound.bindType != kBindMaterialReference && bound.bindType != kBindSpriteReference) ||
        GetBoundCurvePPtrValue(bound) == value)
        return false;
    SetBoundCurvePPtrValue(bound, value);
    return true;
}
