# Canvas batches: the vertex colour times the texture (plus _TextureSampleAdd for alpha-only textures),
# clipped to _ClipRect in canvas space with ZORVA_UI_CLIP_RECT, alpha-tested with ZORVA_UI_ALPHACLIP.
# The depth test follows the global zorva_GUIZTestMode (8 for overlays, 4 in cameras); the stencil and
# colour mask come from the material so masks can drive them.
shader UI/Default
common ZorvaCommon.glsl
property _MainTex texture white 2
property _Color color 1 1 1 1
property _StencilComp float 8
property _Stencil float 0
property _StencilOp float 0
property _StencilWriteMask float 255
property _StencilReadMask float 255
property _ColorMask float 15
property _UseUIAlphaClip float 0
property _ClipRect vector -100000 -100000 100000 100000
subshader
tag Queue Transparent
pass
src 5
dst 10
zwrite 0
ztest [zorva_GUIZTestMode]
cull 0
colmask [_ColorMask]
stencilRef [_Stencil]
stencilReadMask [_StencilReadMask]
stencilWriteMask [_StencilWriteMask]
stencilComp [_StencilComp]
stencilPass [_StencilOp]
variant UI-Default.glsl
variant UI-Default.glsl ZORVA_UI_CLIP_RECT
variant UI-Default.glsl ZORVA_UI_ALPHACLIP
variant UI-Default.glsl ZORVA_UI_CLIP_RECT ZORVA_UI_ALPHACLIP
