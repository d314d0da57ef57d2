# An opaque flat colour: the board tiles and the loop's opaque test objects.
shader Zorva/Unlit Color
common ZorvaCommon.glsl
property _Color color 1 1 1 1
subshader
tag Queue Geometry
pass
zwrite 1
ztest 4
cull 0
variant Clear.glsl
