#include "Runtime/Graphics/ScriptableRenderLoop/ScriptableRenderContext.h"

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Shaders/ShaderImpl/FastPropertyName.h"

#include <cstring>

namespace
{
namespace srp
{
struct StandardMember
{
    const char* name;
    int32_t offset;
    uint32_t bit;
};
const StandardMember kStandardMembers[] = {{"zorva_ObjectToWorldArray", 0, kInstancingObjectToWorld},
                                           {"zorva_WorldToObjectArray", 64, kInstancingWorldToObject},
                                           {"zorva_PreviousMatrixArray", 128, kInstancingPreviousMatrix},
                                           {"zorva_PreviousMatrixIArray", 192, kInstancingPreviousMatrixInverse}};

const char* NameOf(int32_t id)
{
    FastPropertyName name;
    name.index = id;
    return name.GetName();
}
} // namespace srp
} // namespace

uint32_t GetInstancingPerDrawLayout(const ConstantBuffer& buffer, int32_t& stride)
{
    stride = 0;
    if (std::strcmp(srp::NameOf(buffer.name), "ZorvaInstancing_PerDraw0") != 0)
        return 0;
    if (buffer.structs.size() != 1 || !buffer.values.empty())
        return kInstancingNonStandard;
    const StructParameter& structure = buffer.structs[0];
    stride = structure.stride;
    uint32_t mask = 0;
    for (const StructMember& member : structure.members)
    {
        uint32_t bit = kInstancingNonStandard;
        const char* name = srp::NameOf(member.name);
        for (const srp::StandardMember& standard : srp::kStandardMembers)
            if (member.index == standard.offset && std::strcmp(name, standard.name) == 0)
                bit = standard.bit;
        mask |= bit;
    }
    return mask;
}

Material* GetRenderPipelineDefaultMaterial(int32_t)
{
    return nullptr;
}
