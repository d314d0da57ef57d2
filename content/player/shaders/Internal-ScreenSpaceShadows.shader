# Collects a directional light's cascaded shadow map into the screen: every pixel of the camera's target
# rebuilt from the camera's depth texture, looked up in its cascade's tile and written as the light's
# attenuation. The first pass takes one sample, the "PCF_SOFT" one four around it.
shader Hidden/Internal-ScreenSpaceShadows
common ZorvaCommon.glsl
subshader
pass
zwrite 0
ztest 8
cull 0
variant ScreenSpaceShadows.glsl
variant ScreenSpaceShadows.glsl SHADOWS_SINGLE_CASCADE
variant ScreenSpaceShadows.glsl SHADOWS_SPLIT_SPHERES
variant ScreenSpaceShadows.glsl SHADOWS_SPLIT_SPHERES SHADOWS_SINGLE_CASCADE
pass
tag ShadowmapFilter PCF_SOFT
zwrite 0
ztest 8
cull 0
variant ScreenSpaceShadows.glsl SHADOWS_SOFT
variant ScreenSpaceShadows.glsl SHADOWS_SOFT SHADOWS_SINGLE_CASCADE
variant ScreenSpaceShadows.glsl SHADOWS_SOFT SHADOWS_SPLIT_SPHERES
variant ScreenSpaceShadows.glsl SHADOWS_SOFT SHADOWS_SPLIT_SPHERES SHADOWS_SINGLE_CASCADE
