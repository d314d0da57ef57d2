# The default surface: a colour lit through the object's lightmaps as "Zorva/Lightmapped Diffuse" draws it, and
# a meta pass that writes the colour (albedo) or "_EmissionColor" (emission) into a GI system's atlas.
shader Standard
common ZorvaCommon.glsl
property _Color color 1 1 1 1
property _EmissionColor color 0 0 0 1
subshader
tag Queue Geometry
pass FORWARD
tag LightMode ForwardBase
zwrite 1
ztest 4
cull 0
variant LightmappedDiffuse.glsl
variant LightmappedDiffuse.glsl LIGHTMAP_ON
variant LightmappedDiffuse.glsl DYNAMICLIGHTMAP_ON
pass META
tag LightMode Meta
zwrite 0
ztest 8
cull 0
variant Meta.glsl
