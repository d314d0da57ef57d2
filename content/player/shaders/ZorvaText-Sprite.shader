# The text package's inline sprites: the sprite sheet's colour times the vertex colour, with the stencil of masked
# texts and the clip rectangle of clipped ones.
# The depth test follows the UI's global zorva_GUIZTestMode unless a material sets its own.
shader Zorva Text/Sprite
common ZorvaCommon.glsl
common ZorvaTextCommon.glsl
property _MainTex texture white 2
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
src 5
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
variant ZorvaText-Sprite.glsl
variant ZorvaText-Sprite.glsl ZORVA_TEXT_CLIP_SOFT
variant ZorvaText-Sprite.glsl ZORVA_TEXT_CLIP_RECT
variant ZorvaText-Sprite.glsl ZORVA_TEXT_CLIP_ALPHA
