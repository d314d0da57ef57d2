# Sprite renderers' default material: the sprite's texture times its vertex colour (the renderer's colour) and
# the material's _Color, blended over what is behind by alpha; the target's alpha is covered, never cut. Drawn
# instanced for materials that enable it.
shader Sprites/Default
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
variant SpritesDefault.glsl
variant SpritesDefault.glsl INSTANCING_ON
