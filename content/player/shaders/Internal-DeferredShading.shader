# Deferred shading: pass 0 adds one light into the light buffer from the G-buffer (additive for HDR, into the
# exp2-encoded buffer for LDR, as _SrcBlend and _DstBlend say); pass 1 writes the lit image into the camera
# target where the stencil marks a deferred object.
shader Hidden/Internal-DeferredShading
common ZorvaCommon.glsl
property _SrcBlend float 1
property _DstBlend float 1
property _StencilNonBackground float 128
subshader
pass
zwrite 0
src [_SrcBlend]
dst [_DstBlend]
srcAlpha [_SrcBlend]
dstAlpha [_DstBlend]
variant DeferredLight.glsl DIRECTIONAL
variant DeferredLight.glsl DIRECTIONAL SHADOWS_SCREEN
variant DeferredLight.glsl POINT
variant DeferredLight.glsl POINT SHADOWS_CUBE
variant DeferredLight.glsl SPOT
variant DeferredLight.glsl SPOT SHADOWS_DEPTH
pass
zwrite 0
ztest 8
cull 0
stencilRef [_StencilNonBackground]
stencilReadMask [_StencilNonBackground]
stencilComp 3
variant DeferredFinal.glsl
