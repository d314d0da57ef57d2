# Diffuse lighting by the forward loop: the main directional light and ambient in the base pass, one additive
# pass per further pixel light; the base pass reads the main light's shadow map or its shadow collected in
# screen space, an additive pass its spot light's map or its point light's cube, and the caster pass draws the
# object's depth into shadow maps and the camera's depth texture. Deferred shading draws its surface into the
# G-buffer and lights it alike; the light pre-pass draws its normals, then its colour under the gathered light.
shader Zorva/Lit Diffuse
common ZorvaCommon.glsl
property _Color color 1 1 1 1
subshader
tag Queue Geometry
pass FORWARD
tag LightMode ForwardBase
zwrite 1
ztest 4
cull 0
variant LitDiffuse.glsl
variant LitDiffuse.glsl SHADOWS_DEPTH
variant LitDiffuse.glsl SHADOWS_SCREEN
pass FORWARD_DELTA
tag LightMode ForwardAdd
src 1
dst 1
srcAlpha 0
dstAlpha 1
zwrite 0
ztest 4
cull 0
variant LitDiffuse.glsl
variant LitDiffuse.glsl SHADOWS_DEPTH
variant LitDiffuse.glsl SHADOWS_CUBE
pass SHADOWCASTER
tag LightMode ShadowCaster
zwrite 1
ztest 4
cull 0
variant ShadowCasterDepth.glsl
pass DEFERRED
tag LightMode Deferred
zwrite 1
ztest 4
cull 0
variant LitDiffuseDeferred.glsl
variant LitDiffuseDeferred.glsl ZORVA_HDR_ON
pass PREPASS
tag LightMode PrePassBase
zwrite 1
ztest 4
cull 0
variant LitDiffusePrePassBase.glsl
pass PREPASS_FINAL
tag LightMode PrePassFinal
zwrite 1
ztest 4
cull 0
variant LitDiffusePrePassFinal.glsl
variant LitDiffusePrePassFinal.glsl ZORVA_HDR_ON
