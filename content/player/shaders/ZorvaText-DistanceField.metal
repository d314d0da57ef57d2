// Text from a distance-field atlas, written premultiplied: the atlas's alpha is 0.5 on the glyph's edge and
// falls off over the spread. The face grows with _FaceDilate and the weight (_WeightBold for the characters the
// layout marked bold, _WeightRegular for the others), the outline is a band around the edge, the underlay
// (ZORVA_TEXT_UNDERLAY) and glow (ZORVA_TEXT_GLOW) lie behind the face; each effect is scaled by its ratio so it
// stays inside the spread. With a clip keyword fragments outside _ClipRect (canvas space) fade out
// (ZORVA_TEXT_CLIP_ALPHA also drops them).
struct DistanceFieldValues
{
    float4 _FaceColor;
    float4 _OutlineColor;
    float4 _UnderlayColor;
    float4 _GlowColor;
    float _FaceDilate;
    float _OutlineWidth;
    float _OutlineSoftness;
    float _WeightRegular;
    float _WeightBold;
    float _Spread;
    float _RatioFace;
    float _RatioGlow;
    float _RatioUnderlay;
    float _UnderlayOffsetX;
    float _UnderlayOffsetY;
    float _UnderlayDilate;
    float _UnderlaySoftness;
    float _GlowOffset;
    float _GlowOuter;
    float _AtlasWidth;
    float _AtlasHeight;
};
// Coverage of a distance `d` (0..1, 0.5 on the edge) grown by `grow` with an edge `soft` wide.
float Cover(float d, float grow, float soft)
{
    float edge = 0.5 - grow * 0.5;
    return clamp((d - edge) / max(soft, 0.0001) + 0.5, 0.0, 1.0);
}
fragment float4 fragmentMain(TextVertexOut in [[stage_in]], constant DistanceFieldValues& v [[buffer(0)]],
                             constant ZorvaTextClip& clip [[buffer(1)]], texture2d<float> _MainTex [[texture(0)]],
                             sampler sampler_MainTex [[sampler(0)]])
{
    float spread = max(v._Spread, 1.0);
    float soft = 1.0 / spread;
    float d = _MainTex.sample(sampler_MainTex, in.uv).a;
    float weight = mix(v._WeightRegular, v._WeightBold, in.bold);
    float grow = (v._FaceDilate + weight * 0.25) * v._RatioFace;
    float outline = v._OutlineWidth * v._RatioFace;
    float outer = Cover(d, grow + outline, soft + v._OutlineSoftness * v._RatioFace);
    float inner = min(Cover(d, grow - outline, soft), outer);
    // Premultiplied from here on: the face inside, the outline in the band between the two edges.
    float4 face = v._FaceColor * in.color;
    float4 c = float4(face.rgb * face.a, face.a) * inner +
               float4(v._OutlineColor.rgb * v._OutlineColor.a, v._OutlineColor.a) * (outer - inner);
#ifdef ZORVA_TEXT_GLOW
    float glow = Cover(d, grow + (v._GlowOffset + v._GlowOuter) * v._RatioGlow, soft + v._GlowOuter * v._RatioGlow);
    c += float4(v._GlowColor.rgb * v._GlowColor.a, v._GlowColor.a) * glow * (1.0 - c.a);
#endif
#ifdef ZORVA_TEXT_UNDERLAY
    float2 shift = float2(v._UnderlayOffsetX, v._UnderlayOffsetY) * v._RatioUnderlay /
                   float2(max(v._AtlasWidth, 1.0), max(v._AtlasHeight, 1.0)) * spread;
    float under = Cover(_MainTex.sample(sampler_MainTex, in.uv - shift).a, grow + v._UnderlayDilate * v._RatioUnderlay,
                        soft + v._UnderlaySoftness * v._RatioUnderlay);
    c += float4(v._UnderlayColor.rgb * v._UnderlayColor.a, v._UnderlayColor.a) * under * (1.0 - c.a);
#endif
    c *= ClipCoverage(clip, in.canvasPosition);
#ifdef ZORVA_TEXT_CLIP_ALPHA
    if (c.a < 0.001)
        discard_fragment();
#endif
    return c;
}
