# Sprites/Default's look for renderers with no mask interaction of their own (the board's skeleton pieces):
# drawn only where a sprite mask has raised the stencil, as a sprite renderer set to show inside masks is
# (reference 1, less-equal, the stencil kept).
shader Sprites/InsideMask
common ZorvaCommon.glsl
property _MainTex texture white 2
property _AlphaTex texture white 2
property _EnableExternalAlpha float 0
property _Color color 1 1 1 1
property _RendererColor color 1 1 1 1
property _Flip vector 1 1 1 1
subshader
tag Queue Transparent
pass
src 5
dst 10
srcAlpha 1
dstAlpha 10
zwrite 0
cull 0
stencilRef 1
stencilReadMask 255
stencilWriteMask 0
stencilComp 4
variant SpritesDefault.glsl
variant SpritesDefault.glsl INSTANCING_ON
