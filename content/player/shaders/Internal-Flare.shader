# Lens-flare sprites in camera space: added over everything, neither depth-tested nor written.
shader Hidden/Internal-Flare
common ZorvaCommon.glsl
common TexturedColorVertex.glsl
property _FlareTexture texture black 2
subshader
tag Queue Overlay
pass
src 1
dst 1
zwrite 0
ztest 8
cull 0
variant Flare.glsl
