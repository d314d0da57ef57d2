#pragma once
// A sprite's mesh drawn on a device after a pass was applied, through the references a recorded draw takes.
// For tests and fuzz targets (no test framework needed).

#include "Runtime/2D/Common/SpriteDataAccess.h"
#include "Runtime/2D/Common/SpriteRenderData.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshBuffers.h"

// False when the geometry is not ready or incomplete.
inline bool DrawSpriteMesh(GfxDevice& device, const SpriteRenderData& renderData, uint32_t channels)
{
    SharedMeshData* data = renderData.AcquireSharedData();
    MeshBuffers* buffers = renderData.GetGPUBuffers();
    bool drawn = false;
    if (buffers != nullptr)
    {
        buffers->AddRef();
        MeshDrawBuffers draw;
        MeshDrawRange range;
        if (GetSpriteMeshDrawBuffers(*data, *buffers, channels, draw, range, false))
        {
            const DrawRange drawRange = {uint32_t(range.topology),
                                         range.firstByte,
                                         range.indexCount,
                                         range.baseVertex,
                                         range.firstVertex,
                                         range.vertexCount,
                                         0};
            device.DrawBuffers(draw.indexBuffer, data->GetIndexSize(), draw.streams, draw.strides,
                               int32_t(draw.streamCount), &drawRange, 1, draw.declaration);
            drawn = true;
        }
        buffers->Release();
    }
    data->Release();
    return drawn;
}
