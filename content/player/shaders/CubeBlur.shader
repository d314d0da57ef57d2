# One step of the reflection convolution: a box of (2 _Radius + 1)^2 samples of mip _Level around the texel's
# direction, _Texel x _Scale apart on the face plane.
shader Hidden/CubeBlur
common ZorvaCommon.glsl
common CubeFace.glsl
property _MainTex texture black 4
property _Level float 0
property _Texel float 0
property _Scale float 1
property _Radius float 3
subshader
pass
zwrite 0
ztest 8
cull 0
variant CubeBlur.glsl
