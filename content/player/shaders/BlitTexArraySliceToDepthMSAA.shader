# Copies sample 0 of one slice of a multisampled depth texture array into the current target's depth. Reading a
# multisampled texture needs the ES 3.1 feature level (1048576), which Metal has: an OpenGL ES 3.0 device takes no
# program of it.
shader Hidden/VR/BlitTexArraySliceToDepth_MSAA
common ZorvaCommon.glsl
common BlitQuadVertex.glsl
common BlitFromTextureArray.glsl
property _MainTex texture white 5
property _ArraySliceIndex float 0
subshader
pass
zwrite 1
ztest 8
cull 0
colmask 0
requirements 1048576
variant BlitToDepthMSAA.glsl
