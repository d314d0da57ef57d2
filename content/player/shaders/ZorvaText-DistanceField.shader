# The text package's distance-field text: face, outline, underlay and glow from one atlas, with the scale
# ratios the package writes, the atlas size and spread its font assets write, the stencil of masked texts
# and the clip rectangle of clipped ones. Culling is set by name by the text components; the depth test follows
# the UI's global zorva_GUIZTestMode (always over overlays, less-equal in cameras) unless a material sets its own.
shader Zorva Text/Distance Field
common ZorvaCommon.glsl
common ZorvaTextCommon.glsl
property _MainTex texture white 2
property _FaceColor color 1 1 1 1
property _FaceDilate range 0
property _OutlineColor color 0 0 0 1
property _OutlineWidth range 0
property _OutlineSoftness range 0
property _UnderlayColor color 0 0 0 0.5
property _UnderlayOffsetX range 0
property _UnderlayOffsetY range 0
property _UnderlayDilate range 0
property _UnderlaySoftness range 0
property _GlowColor color 0 1 0 0.5
property _GlowOffset range 0
property _GlowOuter range 0.05
property _WeightRegular float 0
property _WeightBold float 0.5
property _Spread float 5
property _PerspectiveFilter range 0.875
property _AtlasWidth float 512
property _AtlasHeight float 512
property _EnvMap texture white 4
property _EnvMatrix vector 0 0 0 0
property _EnvRotation vector 0 0 0 0
property _RatioFace float 1
property _RatioGlow float 1
property _RatioUnderlay float 1
property _ClipRect vector -32767 -32767 32767 32767
property _ClipSoftnessX float 0
property _ClipSoftnessY float 0
property _StencilComp float 8
property _Stencil float 0
property _StencilOp float 0
property _StencilWriteMask float 255
property _StencilReadMask float 255
property _ColorMask float 15
property _CullMode float 0
subshader
tag Queue Transparent
pass
src 1
dst 10
srcAlpha 1
dstAlpha 10
zwrite 0
ztest [zorva_GUIZTestMode]
cull [_CullMode]
colmask [_ColorMask]
stencilRef [_Stencil]
stencilReadMask [_StencilReadMask]
stencilWriteMask [_StencilWriteMask]
stencilComp [_StencilComp]
stencilPass [_StencilOp]
variant ZorvaText-DistanceField.glsl
variant ZorvaText-DistanceField.glsl ZORVA_TEXT_UNDERLAY
variant ZorvaText-DistanceField.glsl ZORVA_TEXT_GLOW
variant ZorvaText-DistanceField.glsl ZORVA_TEXT_UNDERLAY ZORVA_TEXT_GLOW
variant ZorvaText-DistanceField.glsl ZORVA_TEXT_FIXED_RATIOS
variant ZorvaText-DistanceField.glsl ZORVA_TEXT_CLIP_SOFT
variant ZorvaText-DistanceField.glsl ZORVA_TEXT_CLIP_SOFT ZORVA_TEXT_UNDERLAY
variant ZorvaText-DistanceField.glsl ZORVA_TEXT_CLIP_RECT
variant ZorvaText-DistanceField.glsl ZORVA_TEXT_CLIP_RECT ZORVA_TEXT_UNDERLAY
variant ZorvaText-DistanceField.glsl ZORVA_TEXT_CLIP_ALPHA
