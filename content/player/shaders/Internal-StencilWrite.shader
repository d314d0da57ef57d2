# Marks the stencil buffer with _Stencil where geometry lands, writing no colour.
shader Hidden/Internal-StencilWrite
common ZorvaCommon.glsl
property _Stencil float 1
subshader
pass
colmask 0
zwrite 0
ztest 8
cull 0
stencilRef [_Stencil]
stencilComp 8
stencilPass 2
variant StencilWrite.glsl
