# A flat colour blended over what is behind by its alpha; drawn back to front after the opaque objects.
shader Zorva/Transparent Color
common ZorvaCommon.glsl
property _Color color 1 1 1 0.5
subshader
tag Queue Transparent
pass
src 5
dst 10
srcAlpha 5
dstAlpha 10
zwrite 0
ztest 4
cull 0
variant Clear.glsl
