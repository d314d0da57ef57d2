# Copies one slice of a depth texture array into the current target's depth.
shader Hidden/VR/BlitTexArraySliceToDepth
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
variant BlitToDepth.glsl
