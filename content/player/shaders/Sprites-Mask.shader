# Sprite masks: the sprite's shape where its alpha is above _Cutoff, writing neither colour nor depth; the
# mask's render nodes set the stencil state that raises or lowers the stencil there.
shader Sprites/Mask
common ZorvaCommon.glsl
property _MainTex texture white 2
property _Cutoff float 0.2
property _AlphaTex texture white 2
property _EnableExternalAlpha float 0
subshader
tag Queue Transparent
pass
colmask 0
zwrite 0
cull 0
variant SpritesMask.glsl
