// A billboard vertex (see Billboard.glsl): the instance's world position, the asset vertex in the first texture
// coordinates and the instance's scale x, scale y and yaw in the second. With BILLBOARD_FACE_CAMERA_POS it turns
// to the camera's position instead of its view direction; the image is the one whose angle lies nearest to the
// view's angle relative to the instance's yaw (of at most 16 images); a negative size marks a rotated image.
struct BillboardVertexIn
{
    float4 position [[attribute(0)]];
    float2 texcoord0 [[attribute(4)]];
    float4 texcoord1 [[attribute(5)]];
};
struct BillboardVertexOut
{
    float4 position [[position]];
    float2 uv;
};
struct BillboardVertexValues
{
    float4x4 zorva_MatrixVP;
    float4 zorva_BillboardTangent;
    float4 zorva_BillboardCameraParams;
    float4 zorva_BillboardInfo;
    float4 zorva_BillboardSize;
    float4 zorva_BillboardImageTexCoords[16];
};
// GLSL's mod: the remainder towards minus infinity.
float FlooredMod(float x, float y)
{
    return x - y * floor(x / y);
}
vertex BillboardVertexOut vertexMain(BillboardVertexIn in [[stage_in]], constant BillboardVertexValues& v [[buffer(0)]])
{
    float3 center = in.position.xyz;
    float3 tangent = v.zorva_BillboardTangent.xyz;
    float viewYaw = v.zorva_BillboardCameraParams.w;
#ifdef BILLBOARD_FACE_CAMERA_POS
    float3 toBillboard = center - v.zorva_BillboardCameraParams.xyz;
    toBillboard.y = 0.0;
    if (dot(toBillboard, toBillboard) > 1e-6)
    {
        toBillboard = normalize(toBillboard);
        tangent = float3(toBillboard.z, 0.0, -toBillboard.x);
        viewYaw = atan2(-tangent.x, tangent.z);
        if (viewYaw < 0.0)
            viewYaw += 6.28318530718;
    }
#endif
    float2 corner = in.texcoord0;
    float2 size = v.zorva_BillboardSize.xy * in.texcoord1.xy;
    float3 world = center + tangent * ((corner.x - 0.5) * size.x) +
                   float3(0.0, corner.y * size.y + v.zorva_BillboardSize.z * in.texcoord1.y, 0.0);
    float count = clamp(v.zorva_BillboardInfo.x, 1.0, 16.0);
    float relative = FlooredMod(viewYaw - in.texcoord1.z, 6.28318530718);
    float image = FlooredMod(floor(relative * v.zorva_BillboardInfo.y + 0.5), count);
    float4 rect = v.zorva_BillboardImageTexCoords[int(image)];
    BillboardVertexOut out;
    out.uv = rect.z < 0.0 ? rect.xy - float2(corner.y, corner.x) * rect.zw : rect.xy + corner * rect.zw;
    out.position = v.zorva_MatrixVP * float4(world, 1.0);
    return out;
}
fragment float4 fragmentMain(BillboardVertexOut in [[stage_in]], texture2d<float> _MainTex [[texture(0)]],
                             sampler sampler_MainTex [[sampler(0)]])
{
    float4 color = _MainTex.sample(sampler_MainTex, in.uv);
    if (color.a < 0.5)
        discard_fragment();
    return float4(color.rgb, 1.0);
}
