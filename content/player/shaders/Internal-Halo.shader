# The glow of halos and of lights with their halo on: added over the opaque scene, depth-tested, not written.
shader Hidden/Internal-Halo
common ZorvaCommon.glsl
common TexturedColorVertex.glsl
subshader
tag Queue Transparent
pass
src 1
dst 1
zwrite 0
ztest 4
cull 0
variant Halo.glsl
