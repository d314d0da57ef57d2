// Shared by the terrain detail shaders (see TerrainDetail.glsl): positions are terrain-local, as are the camera
// values of the detail renderer. Objects wave by their weight, fade towards the detail distance and vanish beyond
// it; both stages' inputs and outputs are the same for every mode.
struct DetailVertexIn
{
    float4 position [[attribute(0)]];
    float3 normal [[attribute(1)]];
    float4 tangent [[attribute(2)]];
    float4 color [[attribute(3)]];
    float2 texcoord0 [[attribute(4)]];
};
struct DetailVertexOut
{
    float4 position [[position]];
    float2 uv;
    float4 tint;
};
struct DetailVertexValues
{
    float4x4 zorva_ObjectToWorld;
    float4x4 zorva_MatrixVP;
    float4 _WaveAndDistance;
    float4 _WavingTint;
    float4 _CameraPosition;
    float4 _CameraRight;
    float4 _CameraUp;
    float4 _WorldSpaceLightPos0;
    float4 _LightColor0;
    float _maxDistanceSqr;
};
struct DetailFragmentValues
{
    float _Cutoff;
};
// The tips sway with the waving time; the amount is 0 for objects that never wave.
float3 DetailWave(constant DetailVertexValues& v, float3 position, float weight)
{
    float phase = v._WaveAndDistance.x * 20.0 + (position.x + position.z) * v._WaveAndDistance.y;
    float2 sway = float2(sin(phase), cos(phase * 0.7)) * v._WaveAndDistance.z * 0.02 * weight;
    return position + float3(sway.x, 0.0, sway.y);
}
// The outputs of a vertex drawn at `position`, faded by where its object stands (`faded`): 1 near the camera, 0
// at the detail distance; beyond it the vertex collapses, so that its triangle draws nothing.
DetailVertexOut DetailVertex(constant DetailVertexValues& v, DetailVertexIn in, float3 position, float3 faded)
{
    float3 away = faded - v._CameraPosition.xyz;
    float squared = dot(away, away);
    float fade = squared > v._maxDistanceSqr ? -1.0 : clamp(2.0 * (1.0 - squared * v._CameraPosition.w), 0.0, 1.0);
    float3 toLight = normalize(v._WorldSpaceLightPos0.xyz + float3(0.0, 1e-4, 0.0));
    float light = 0.5 + 0.5 * max(0.0, dot(normalize(in.normal), toLight));
    DetailVertexOut out;
    out.uv = in.texcoord0;
    out.tint = float4(in.color.rgb * light, fade);
    out.position = fade < 0.0 ? float4(0.0, 0.0, 2.0, 1.0)
                              : v.zorva_MatrixVP * (v.zorva_ObjectToWorld * float4(position, 1.0));
    return out;
}
