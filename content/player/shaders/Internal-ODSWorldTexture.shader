# The world position of each opaque surface a 360 capture draws, drawn as a replacement by render type.
shader Hidden/Internal-ODSWorldTexture
common ZorvaCommon.glsl
subshader
tag RenderType Opaque
pass
zwrite 1
ztest 4
cull 0
variant ODSWorldTexture.glsl
