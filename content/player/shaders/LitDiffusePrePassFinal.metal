// The lit shader's pre-pass final: the surface colour times the light the light buffer gathered under the pixel
// (exp2-encoded unless ZORVA_HDR_ON).
struct PrePassFinalVertexIn
{
    float4 position [[attribute(0)]];
};
struct PrePassFinalValues
{
    float4 _Color;
};
vertex float4 vertexMain(PrePassFinalVertexIn in [[stage_in]], constant ZorvaDrawMatrices& draw [[buffer(0)]])
{
    return ZorvaObjectToClip(draw, in.position);
}
fragment float4 fragmentMain(float4 position [[position]], constant PrePassFinalValues& values [[buffer(0)]],
                             texture2d<float> _LightBuffer [[texture(0)]], sampler sampler_LightBuffer [[sampler(0)]])
{
    float2 size = float2(_LightBuffer.get_width(), _LightBuffer.get_height());
    float4 gathered = _LightBuffer.sample(sampler_LightBuffer, position.xy / size);
#ifdef ZORVA_HDR_ON
    float3 light = gathered.rgb;
#else
    float3 light = -log2(max(gathered.rgb, float3(1.0 / 65536.0)));
#endif
    return float4(values._Color.rgb * light, 1.0);
}
