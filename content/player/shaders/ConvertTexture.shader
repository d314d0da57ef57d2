# Draws face _faceIndex of the cube _MainTex into the current target, each texel where it lies in the face
# (texture conversion draws a cube face by face into a cube of another format).
shader Hidden/ConvertTexture
common ZorvaCommon.glsl
property _MainTex texture white 4
property _faceIndex float 0
subshader
pass
zwrite 0
ztest 8
cull 0
variant ConvertTexture.glsl
