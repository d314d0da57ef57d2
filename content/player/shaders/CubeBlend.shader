# Blends two cubes into the current cube face: A + (B - A) x _value at mip _Level.
shader Hidden/CubeBlend
common ZorvaCommon.glsl
common CubeFace.glsl
property _TexA texture black 4
property _TexB texture black 4
property _value float 0
property _Level float 0
subshader
pass
zwrite 0
ztest 8
cull 0
variant CubeBlend.glsl
