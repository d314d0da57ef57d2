# Copies mip _Level of a cube into the current cube face.
shader Hidden/CubeCopy
common ZorvaCommon.glsl
common CubeFace.glsl
property _MainTex texture black 4
property _Level float 0
subshader
pass
zwrite 0
ztest 8
cull 0
variant CubeCopy.glsl
