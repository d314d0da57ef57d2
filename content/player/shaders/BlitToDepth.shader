# Copies a depth texture into the current target's depth.
shader Hidden/BlitToDepth
common ZorvaCommon.glsl
common BlitQuadVertex.glsl
property _MainTex texture white 2
subshader
pass
zwrite 1
ztest 8
cull 0
colmask 0
variant BlitToDepth.glsl
