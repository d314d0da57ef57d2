# Copies one slice of a texture array into the current target.
shader Hidden/VR/BlitTexArraySlice
common ZorvaCommon.glsl
common BlitQuadVertex.glsl
property _MainTex texture white 5
property _ArraySliceIndex float 0
subshader
pass
zwrite 0
ztest 8
cull 0
variant BlitTexArraySlice.glsl
