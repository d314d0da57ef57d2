# The shader every shader that cannot run falls back to.
shader Hidden/InternalErrorShader
common ZorvaCommon.glsl
subshader
pass
cull 0
variant ErrorShader.glsl
