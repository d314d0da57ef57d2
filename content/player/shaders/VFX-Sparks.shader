# The sample visual effect's particles: quads read from the effect's buffers, in its list's order (farthest
# first), blended over what is behind by alpha.
shader VFX/Sparks
common ZorvaCommon.glsl
subshader
tag Queue Transparent
pass
src 5
dst 10
zwrite 0
cull 0
requirements 16384
variant VFXSparksOutput.glsl
