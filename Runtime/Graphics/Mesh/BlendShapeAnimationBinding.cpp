/*
 * Lets animation curves read and write blend-shape weights through one stateless binding object.
 * GenerateBinding reduces a curve's attribute name to a hash; BindValue looks that hash up in the
 * target's mesh and stores the channel index in the bound curve, and the float getter and setter
 * then use only that index. Two further methods translate between property paths and attributes. A
 * flag guards registration, so both calls can be repeated.
 */
#include "Runtime/Graphics/Mesh/BlendShapeAnimationBinding.h"

#include "Runtime/Allocator/MemoryMacros.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Interfaces/IAnimation.h"
#include "Runtime/Interfaces/IAnimationBinding.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Utilities/CRC32.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
const char kAttributePrefix[] = "blendShape.";
const char kPathPrefix[] = "m_BlendShapeWeights.Array.data[";

// Null for a missing target or one of another type; the getter then returns 0 and the setter does
// nothing.
SkinnedMeshRenderer* RendererOf(const BoundCurve& bound)
{
    return bound.targetObject != nullptr && bound.targetObject->Is<SkinnedMeshRenderer>()
               ? static_cast<SkinnedMeshRenderer*>(bound.targetObject)
               : nullptr;
}

class BlendshapePropertyBinding final : public IAnimationBinding
{
public:
    float GetFloatValue(const BoundCurve& bound) const override
    {
        const SkinnedMeshRenderer* renderer = RendererOf(bound);
        return renderer != nullptr ? renderer->GetBlendShapeWeight(GetBoundCurveIndex(bound)) : 0.0f;
    }
    void SetFloatValue(const BoundCurve& bound, float value) const override
    {
        if (SkinnedMeshRenderer* renderer = RendererOf(bound))
            renderer->SetBlendShapeWeight(GetBoundCurveIndex(bound), value);
    }
    void SetPPtrValue(const BoundCurve&, InstanceID) const override {}
    InstanceID GetPPtrValue(const BoundCurve&) const override { return 0; }
    bool GenerateBinding(const core::string& attribute, bool pptrCurve, GenericBinding& outputBinding) const override
    {
        const size_t prefix = sizeof(kAttributePrefix) - 1;
        if (pptrCurve || std::strncmp(attribute.c_str(), kAttributePrefix, prefix) != 0)
            return false;
        const char* name = attribute.c_str() + prefix;
        // Only the part after the prefix is hashed: "blendShape.Smile" gives the CRC of "Smile",
        // which must equal a channel's nameHash, so case counts.
        outputBinding.attribute = Crc32Compute(name, std::strlen(name));
        return true;
    }
    const RuntimeType* BindValue(Object& target, const GenericBinding& binding, BoundCurve& bound) const override
    {
        if (!target.Is<SkinnedMeshRenderer>())
            return nullptr;
        Mesh* mesh = static_cast<SkinnedMeshRenderer&>(target).GetMesh();
        if (mesh == nullptr)
            return nullptr;
        const dynamic_array<MeshBlendShapeChannel>& channels = mesh->GetBlendShapeData().channels;
        for (size_t i = 0; i < channels.size(); ++i)
            if (channels[i].nameHash == binding.attribute)
            {
                // The first channel with the hash wins. The index is fixed here, so a mesh with
                // another channel order needs a new bind.
                SetBoundCurveIndex(bound, uint32_t(i));
                return TypeOf<float>();
            }
        return nullptr;
    }
    core::string SerializedPropertyPathToCurveAttribute(Object& target, const char* propertyPath) const override
    {
        const size_t prefix = sizeof(kPathPrefix) - 1;
        if (propertyPath == nullptr || std::strncmp(propertyPath, kPathPrefix, prefix) != 0 ||
            !target.Is<SkinnedMeshRenderer>())
            return core::string();
        // Parsing stops at the closing bracket: "m_BlendShapeWeights.Array.data[3]" gives 3.
        const long index = std::strtol(propertyPath + prefix, nullptr, 10);
        Mesh* mesh = static_cast<SkinnedMeshRenderer&>(target).GetMesh();
        if (mesh == nullptr)
            return core::string();
        const dynamic_array<MeshBlendShapeChannel>& channels = mesh->GetBlendShapeData().channels;
        if (index >= long(channels.size()))
            return core::string();
        core::string attribute(kAttributePrefix);
        // A negative index passes the signed comparison above, so this check keeps it from reading
        // the array.
        if (index >= 0)
            attribute += channels[size_t(index)].name.c_str();
        return attribute;
    }
    core::string CurveAttributeToSerializedPropertyPath(const BoundCurve& bound) const override
    {
        char path[64];
        // The 31-character prefix, at most ten digits, the bracket and the terminating zero take
        // 43 of the 64 bytes.
        std::snprintf(path, sizeof(path), "%s%u]", kPathPrefix, unsigned(GetBoundCurveIndex(bound)));
        return core::string(path);
    }
};

BlendshapePropertyBinding s_Binding;
bool s_Registered = false;
} // namespace

void RegisterBlendShapeAnimationBinding()
{
    IAnimation* animation = GetIAnimation();
    if (animation == nullptr || s_Registered)
        return;
    animation->RegisterAnimationBinding(TypeOf<SkinnedMeshRenderer>(), kBlendShapeBindingKind, &s_Binding);
    // Set only once a module has been given the binding, so a call made before there is one can be
    // repeated.
    s_Registered = true;
}

void UnregisterBlendShapeAnimationBinding()
{
    if (!s_Registered)
        return;
    // Null under the same type and kind withdraws the binding; the flag is cleared even when the
    // module is already gone.
    if (IAnimation* animation = GetIAnimation())
        animation->RegisterAnimationBinding(TypeOf<SkinnedMeshRenderer>(), kBlendShapeBindingKind, nullptr);
    s_Registered = false;
}

IAnimationBinding* GetBlendShapeAnimationBinding()
{
    return &s_Binding;
}
