# Draws an eye texture through the device's lens-distortion grid: the grid's texture coordinates carry the
# distortion, so the plain copy serves.
shader Hidden/VR/Internal-VRDistortion
common ZorvaCommon.glsl
common BlitQuadVertex.glsl
property _MainTex texture white 2
subshader
pass
zwrite 0
ztest 8
cull 0
variant BlitCopy.glsl
