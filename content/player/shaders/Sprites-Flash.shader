# Sprites that can flash: the default sprite drawing, then mixed towards _FlashColor by _FlashAmount (0 none,
# 1 the flash colour alone), which a renderer's property block sets per sprite. Not instanced: the flash is a
# per-renderer value.
shader Sprites/Flash
common ZorvaCommon.glsl
common SpritesFlash.glsl
property _MainTex texture white 2
property _AlphaTex texture white 2
property _EnableExternalAlpha float 0
property _Color color 1 1 1 1
property _RendererColor color 1 1 1 1
property _Flip vector 1 1 1 1
property _FlashColor color 1 1 1 1
property _FlashAmount float 0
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
