# The light pre-pass's lights: each light's Lambert term from the normals texture, multiplied into the LDR
# light buffer (pass 0, exp2-encoded) or added to the HDR one (pass 1).
shader Hidden/Internal-PrePassLighting
common ZorvaCommon.glsl
common PrePassLightingDefine.glsl
subshader
pass
zwrite 0
src 2
dst 0
srcAlpha 2
dstAlpha 0
variant DeferredLight.glsl DIRECTIONAL
variant DeferredLight.glsl DIRECTIONAL SHADOWS_SCREEN
variant DeferredLight.glsl POINT
variant DeferredLight.glsl POINT SHADOWS_CUBE
variant DeferredLight.glsl SPOT
variant DeferredLight.glsl SPOT SHADOWS_DEPTH
pass
zwrite 0
src 1
dst 1
srcAlpha 1
dstAlpha 1
variant DeferredLight.glsl DIRECTIONAL
variant DeferredLight.glsl DIRECTIONAL SHADOWS_SCREEN
variant DeferredLight.glsl POINT
variant DeferredLight.glsl POINT SHADOWS_CUBE
variant DeferredLight.glsl SPOT
variant DeferredLight.glsl SPOT SHADOWS_DEPTH
