// Detail meshes: lit by their own normals (the vertex-lit mode) or by the terrain's (the grass mode, whose
// vertices wave by their colour's alpha; the vertex-lit mode gets a waving amount of 0).
vertex DetailVertexOut vertexMain(DetailVertexIn in [[stage_in]], constant DetailVertexValues& v [[buffer(0)]])
{
    return DetailVertex(v, in, DetailWave(v, in.position.xyz, in.color.a), in.position.xyz);
}
fragment float4 fragmentMain(DetailVertexOut in [[stage_in]], constant DetailFragmentValues& values [[buffer(0)]],
                             texture2d<float> _MainTex [[texture(0)]], sampler sampler_MainTex [[sampler(0)]])
{
    float4 color = _MainTex.sample(sampler_MainTex, in.uv);
    if (color.a < values._Cutoff || in.tint.a <= 0.0)
        discard_fragment();
    return float4(color.rgb * in.tint.rgb, 1.0);
}
