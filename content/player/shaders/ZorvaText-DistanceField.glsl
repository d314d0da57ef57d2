// Text from a distance-field atlas, written premultiplied: the atlas's alpha is 0.5 on the glyph's edge and
// falls off over the spread. The face grows with _FaceDilate and the weight (_WeightBold for the characters the
// layout marked bold, _WeightRegular for the others), the outline is a band around the
// edge, the underlay (ZORVA_TEXT_UNDERLAY) and glow (ZORVA_TEXT_GLOW) lie behind the face; each effect is scaled
// by its ratio so it stays inside the spread. With a clip keyword fragments outside _ClipRect (canvas space)
// fade out (ZORVA_TEXT_CLIP_ALPHA also drops them).
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
uniform lowp vec4 _FaceColor;
uniform highp float _FaceDilate;
uniform lowp vec4 _OutlineColor;
uniform highp float _OutlineWidth;
uniform highp float _OutlineSoftness;
uniform highp float _WeightRegular;
uniform highp float _WeightBold;
uniform highp float _Spread;
uniform highp float _RatioFace;
uniform highp float _RatioGlow;
uniform highp float _RatioUnderlay;
uniform lowp vec4 _UnderlayColor;
uniform highp float _UnderlayOffsetX;
uniform highp float _UnderlayOffsetY;
uniform highp float _UnderlayDilate;
uniform highp float _UnderlaySoftness;
uniform lowp vec4 _GlowColor;
uniform highp float _GlowOffset;
uniform highp float _GlowOuter;
uniform highp float _AtlasWidth;
uniform highp float _AtlasHeight;

// Coverage of a distance `d` (0..1, 0.5 on the edge) grown by `grow` with an edge `soft` wide.
highp float Cover(highp float d, highp float grow, highp float soft)
{
    highp float edge = 0.5 - grow * 0.5;
    return clamp((d - edge) / max(soft, 0.0001) + 0.5, 0.0, 1.0);
}

void main()
{
    highp float spread = max(_Spread, 1.0);
    highp float soft = 1.0 / spread;
    highp float d = ZORVA_SAMPLE_2D(_MainTex, uv).a;
    highp float weight = mix(_WeightRegular, _WeightBold, bold);
    highp float grow = (_FaceDilate + weight * 0.25) * _RatioFace;
    highp float outline = _OutlineWidth * _RatioFace;
    highp float outer = Cover(d, grow + outline, soft + _OutlineSoftness * _RatioFace);
    highp float inner = min(Cover(d, grow - outline, soft), outer);
    // Premultiplied from here on: the face inside, the outline in the band between the two edges.
    lowp vec4 face = _FaceColor * color;
    lowp vec4 c = vec4(face.rgb * face.a, face.a) * inner +
                  vec4(_OutlineColor.rgb * _OutlineColor.a, _OutlineColor.a) * (outer - inner);
#ifdef ZORVA_TEXT_GLOW
    highp float glow = Cover(d, grow + (_GlowOffset + _GlowOuter) * _RatioGlow, soft + _GlowOuter * _RatioGlow);
    c += vec4(_GlowColor.rgb * _GlowColor.a, _GlowColor.a) * glow * (1.0 - c.a);
#endif
#ifdef ZORVA_TEXT_UNDERLAY
    highp vec2 shift = vec2(_UnderlayOffsetX, _UnderlayOffsetY) * _RatioUnderlay /
                       vec2(max(_AtlasWidth, 1.0), max(_AtlasHeight, 1.0)) * spread;
    highp float under = Cover(ZORVA_SAMPLE_2D(_MainTex, uv - shift).a, grow + _UnderlayDilate * _RatioUnderlay,
                              soft + _UnderlaySoftness * _RatioUnderlay);
    c += vec4(_UnderlayColor.rgb * _UnderlayColor.a, _UnderlayColor.a) * under * (1.0 - c.a);
#endif
    c *= ClipCoverage();
#ifdef ZORVA_TEXT_CLIP_ALPHA
    if (c.a < 0.001)
        discard;
#endif
    ZORVA_FRAG_COLOR = c;
}
#endif
