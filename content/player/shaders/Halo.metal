// Halos: the vertex colour weighted by the falloff texture's alpha, added to what is there.
fragment float4 fragmentMain(TexturedColorVertexOut in [[stage_in]], texture2d<float> _HaloFalloff [[texture(0)]],
                             sampler sampler_HaloFalloff [[sampler(0)]])
{
    return in.color * _HaloFalloff.sample(sampler_HaloFalloff, in.uv).a;
}
