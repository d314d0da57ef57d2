// Grass quads facing the camera: every vertex of a quad stands at its object's root and spreads along the
// camera's right and up axes by its corner offset; the top edge waves.
vertex DetailVertexOut vertexMain(DetailVertexIn in [[stage_in]], constant DetailVertexValues& v [[buffer(0)]])
{
    float3 position = in.position.xyz + v._CameraRight.xyz * in.tangent.x + v._CameraUp.xyz * in.tangent.y;
    return DetailVertex(v, in, DetailWave(v, position, in.tangent.y > 0.0 ? 1.0 : 0.0), in.position.xyz);
}
fragment float4 fragmentMain(DetailVertexOut in [[stage_in]], constant DetailFragmentValues& values [[buffer(0)]],
                             texture2d<float> _MainTex [[texture(0)]], sampler sampler_MainTex [[sampler(0)]])
{
    float4 color = _MainTex.sample(sampler_MainTex, in.uv);
    if (color.a * in.tint.a < values._Cutoff)
        discard_fragment();
    return float4(color.rgb * in.tint.rgb, 1.0);
}
