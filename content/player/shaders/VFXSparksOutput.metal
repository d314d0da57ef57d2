// The sample effect's particles on Metal (the twin of VFXSparksOutput.glsl): camera-facing quads of the shared
// quad index buffer, the index being the vertex, 2048 quads to an instance. The effect's buffers reach the
// vertex function whole, each buffer's counter word first and its data after it. Dead particles and quads past
// the capacity fall outside the view.
struct VFXSparksVertexValues
{
    float4x4 zorva_MatrixVP;
    float4x4 zorva_MatrixV;
    float4 sizeOverLife;
    // The capacity, which lays the attributes out (the buffers bound to a draw may be longer); its bits come as a
    // float's.
    float nbMax;
    float colorOverLife;
};
struct VFXSparksVertexOut
{
    float4 position [[position]];
    float4 color;
};
vertex VFXSparksVertexOut vertexMain(uint vertexID [[vertex_id]], uint instanceID [[instance_id]],
                                     constant VFXSparksVertexValues& v [[buffer(0)]],
                                     device const uint* attributeBuffer [[buffer(1)]],
#ifndef VFX_DIRECT
                                     device const uint* indirectBuffer [[buffer(2)]],
#endif
                                     texture2d<float> bakedTexture [[texture(0)]],
                                     sampler samplerbakedTexture [[sampler(0)]])
{
    uint quad = vertexID / 4u + instanceID * 2048u;
    uint corner = vertexID % 4u;
    uint capacity = as_type<uint>(v.nbMax);
    device const uint* attributes = attributeBuffer + 1;
#ifdef VFX_DIRECT
    uint index = quad;
#else
    uint index = quad < capacity ? indirectBuffer[1 + quad] : capacity;
#endif
    VFXSparksVertexOut out;
    out.color = float4(0.0);
    if (index >= capacity || attributes[8u * capacity + index] == 0u)
    {
        out.position = float4(2.0, 2.0, 2.0, 1.0);
        return out;
    }
    float3 position = float3(as_type<float>(attributes[index * 3u]), as_type<float>(attributes[index * 3u + 1u]),
                             as_type<float>(attributes[index * 3u + 2u]));
    float age = as_type<float>(attributes[6u * capacity + index * 2u]);
    float lifetime = as_type<float>(attributes[6u * capacity + index * 2u + 1u]);
    float t = lifetime > 0.0 ? clamp(age / lifetime, 0.0, 1.0) : 1.0;
    out.color = bakedTexture.sample(samplerbakedTexture, float2((t * 127.0 + 0.5) / 128.0, v.colorOverLife), level(0.0));
    float4 sizes = bakedTexture.sample(samplerbakedTexture,
                                       float2(clamp(t * v.sizeOverLife.x + v.sizeOverLife.y, 0.0, 1.0), v.sizeOverLife.z),
                                       level(0.0));
    uint channel = as_type<uint>(v.sizeOverLife.w) & 3u;
    float size = channel == 0u ? sizes.x : channel == 1u ? sizes.y : channel == 2u ? sizes.z : sizes.w;
    // The view matrix's rows: the camera's right and up in the world.
    float3 right = float3(v.zorva_MatrixV[0][0], v.zorva_MatrixV[1][0], v.zorva_MatrixV[2][0]);
    float3 up = float3(v.zorva_MatrixV[0][1], v.zorva_MatrixV[1][1], v.zorva_MatrixV[2][1]);
    float2 offset = float2(float(corner & 1u), float(corner >> 1)) - 0.5;
    out.position = v.zorva_MatrixVP * float4(position + (right * offset.x + up * offset.y) * size, 1.0);
    return out;
}
fragment float4 fragmentMain(VFXSparksVertexOut in [[stage_in]])
{
    return in.color;
}
