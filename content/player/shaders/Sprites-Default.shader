# Sprite renderers' default material: the sprite's texture times its vertex colour (the renderer's colour) and
# the material's _Color, blended over what is behind by alpha.
shader Sprites/Default
common ZorvaCommon.glsl
property _MainTex texture white 2
property _Color color 1 1 1 1
subshader
tag Queue Transparent
pass
src 5
dst 10
zwrite 0
cull 0
variant SpritesDefault.glsl
