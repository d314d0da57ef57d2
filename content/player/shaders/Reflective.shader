# A mirror-like surface for reflection-probe scenes: the two probes the forward loop chose for the object,
# sampled along the reflected view ray and blended by the object's probe blend factor.
shader Zorva/Reflective
common ZorvaCommon.glsl
property _Color color 1 1 1 1
subshader
tag Queue Geometry
pass FORWARD
tag LightMode ForwardBase
zwrite 1
ztest 4
cull 0
variant Reflective.glsl
