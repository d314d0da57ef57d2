# The sample's particles: the particle texture times each particle's colour, blended over what is behind by alpha.
shader Particles/Alpha Blended
common ZorvaCommon.glsl
property _MainTex texture white 2
property _Color color 1 1 1 1
# The sprite program's per-renderer values, neutral for particles.
property _AlphaTex texture white 2
property _EnableExternalAlpha float 0
property _RendererColor color 1 1 1 1
property _Flip vector 1 1 1 1
subshader
tag Queue Transparent
pass
src 5
dst 10
zwrite 0
cull 0
variant SpritesDefault.glsl
variant SpritesDefault.glsl PROCEDURAL_INSTANCING_ON
