# Particles whose renderer lists the streams Position, Color, UV and Custom1XYZW: the custom data tints them.
shader Particles/Custom Data
common ZorvaCommon.glsl
property _MainTex texture white 2
subshader
tag Queue Transparent
pass
src 5
dst 10
zwrite 0
cull 0
variant ParticlesCustomData.glsl
