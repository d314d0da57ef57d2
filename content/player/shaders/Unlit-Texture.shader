# An opaque texture without lighting: the quad that shows the board camera's render texture.
shader Zorva/Unlit Texture
common ZorvaCommon.glsl
property _MainTex texture white 2
subshader
tag Queue Geometry
pass
zwrite 1
ztest 4
cull 0
variant UnlitTexture.glsl
