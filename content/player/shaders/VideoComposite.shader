# A video frame drawn over what is behind it at the opacity _AlphaParam: the camera-plane quads and the copies
# into render textures and cube faces. _RightEyeUVOffset is where the right eye's half of a stereo frame lies.
shader Hidden/VideoComposite
common ZorvaCommon.glsl
property _MainTex texture black 2
property _AlphaParam float 1
property _RightEyeUVOffset vector 0 0 0 0
subshader
tag Queue Transparent
pass Default
src 5
dst 10
srcAlpha 1
dstAlpha 10
zwrite 0
ztest 4
cull 0
variant VideoComposite.glsl
