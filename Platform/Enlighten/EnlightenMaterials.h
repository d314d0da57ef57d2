#pragma once
// The albedo and emission the kit bounces light with. Per system the kit's user keeps three blocks, sized and
// laid out by the kit: a dynamic material workspace (per material, whether its emission is set at run time and
// to what), an albedo buffer and an emissive buffer (per input sample point a colour staged from a texture and the
// colour the solve reads). The user fills the staged colours from small textures of the system's atlas, sets
// dynamic emission per material, then updates the buffers, which makes the staged colours, or a material's
// dynamic emission, the ones the solve reads.
//
// The user allocates each block (16-byte aligned) at the size that the matching Calc function answers; 0 means
// the data it is made from is damaged, and the Create function then answers null as well.

#include "Platform/Enlighten/EnlightenData.h"

#include <cstdint>

namespace Enlighten
{
struct DynamicMaterialWorkspace;
struct AlbedoBuffer;
struct EmissiveBuffer;

uint32_t CalcDynamicMaterialWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData* materialData);
DynamicMaterialWorkspace* CreateDynamicMaterialWorkspace(const ClusterAlbedoWorkspaceMaterialData* materialData,
                                                         void* memory);
uint32_t CalcAlbedoBufferSize(const InputWorkspace* workspace);
AlbedoBuffer* CreateAlbedoBuffer(const InputWorkspace* workspace, void* memory);
uint32_t CalcEmissiveBufferSize(const InputWorkspace* workspace);
EmissiveBuffer* CreateEmissiveBuffer(const InputWorkspace* workspace, void* memory);

// A scratch block for the two material calls below, which find a material by its identifier.
uint32_t CalcMaterialGuidsLookupWorkspaceSize(const ClusterAlbedoWorkspaceMaterialData* materialData);
// The material of `instance` takes its emission from SetMaterialEmissiveColour from now on. `mesh` and `material`
// narrow the match to one mesh or material of the instance; this kit keeps one material per instance, so only
// all-ones identifiers (any) match. False when no material matches.
bool InitialiseMaterialEmissiveAsDynamic(DynamicMaterialWorkspace* workspace,
                                         const ClusterAlbedoWorkspaceMaterialData* materialData,
                                         const Geo::GeoGuid& instance, const Geo::GeoGuid& mesh,
                                         const Geo::GeoGuid& material, void* lookupWorkspace);
// Linear RGBA; false unless the material was made dynamic first.
bool SetMaterialEmissiveColour(DynamicMaterialWorkspace* workspace,
                               const ClusterAlbedoWorkspaceMaterialData* materialData, const Geo::GeoGuid& instance,
                               const Geo::GeoGuid& mesh, const Geo::GeoGuid& material, const float colour[4],
                               void* lookupWorkspace);

// A texture of the system's atlas: `reduction` halvings of the system's output size (each point reads the texel
// at its output texel shifted right by it, clamped into the texture).
struct InputTexture
{
    const void* data;
    int32_t width;
    int32_t height;
    int32_t rowBytes;
};
// Albedo texels are 8-bit RGBA.
bool InitialiseAlbedoBufferFromTexture(DynamicMaterialWorkspace* workspace,
                                       const ClusterAlbedoWorkspaceMaterialData* materialData,
                                       const InputTexture& texture, int32_t reduction, AlbedoBuffer* buffer);
// Emission texels are 16-bit float RGBA.
bool InitialiseEmissiveBufferFromTexture(DynamicMaterialWorkspace* workspace,
                                         const ClusterAlbedoWorkspaceMaterialData* materialData,
                                         const InputTexture& texture, int32_t reduction, EmissiveBuffer* buffer);

bool UpdateAlbedoBuffer(const DynamicMaterialWorkspace* workspace,
                        const ClusterAlbedoWorkspaceMaterialData* materialData, AlbedoBuffer* buffer);
bool UpdateEmissiveBuffer(const DynamicMaterialWorkspace* workspace,
                          const ClusterAlbedoWorkspaceMaterialData* materialData, EmissiveBuffer* buffer);

// What the solve reads: RGBA per point, and how many updates made it.
struct BufferColours
{
    int32_t pointCount;
    uint32_t updateCount;
    const float (*colours)[4];
};
bool GetAlbedoColours(const AlbedoBuffer* buffer, BufferColours& colours);
bool GetEmissiveColours(const EmissiveBuffer* buffer, BufferColours& colours);
} // namespace Enlighten
