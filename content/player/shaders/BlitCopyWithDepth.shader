# Copies a texture into the current target with the depth of the camera's depth texture: the blit of the
# scriptable pipelines' contexts.
shader Hidden/BlitCopyWithDepth
common ZorvaCommon.glsl
property _MainTex texture white 2
subshader
pass
zwrite 1
ztest 8
cull 0
variant BlitCopyWithDepth.glsl
