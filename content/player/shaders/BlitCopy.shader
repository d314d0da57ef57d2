# Copies a texture into the current target.
shader Hidden/BlitCopy
common ZorvaCommon.glsl
common BlitQuadVertex.glsl
property _MainTex texture white 2
subshader
pass
zwrite 0
ztest 8
cull 0
variant BlitCopy.glsl
