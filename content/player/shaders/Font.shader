# Text drawn from a font atlas: the vertex colour times _Color, its alpha times the atlas's coverage.
shader Font/Text
common ZorvaCommon.glsl
property _MainTex texture white 2
property _Color color 1 1 1 1
subshader
tag Queue Transparent
pass
src 5
dst 10
zwrite 0
ztest 4
cull 0
variant Font.glsl
