// Lens-flare sprites: the flare texture times the vertex colour, added to what is there.
fragment float4 fragmentMain(TexturedColorVertexOut in [[stage_in]], texture2d<float> _FlareTexture [[texture(0)]],
                             sampler sampler_FlareTexture [[sampler(0)]])
{
    return _FlareTexture.sample(sampler_FlareTexture, in.uv) * in.color;
}
