# Baked lighting: with LIGHTMAP_ON the colour times the object's lightmap, read at its second texture
# coordinates placed by its lightmap scale and offset; with DYNAMICLIGHTMAP_ON the colour times its real-time GI
# atlas, read at its third texture coordinates placed by its dynamic lightmap scale and offset; without a
# lightmap the colour alone.
shader Zorva/Lightmapped Diffuse
common ZorvaCommon.glsl
property _Color color 1 1 1 1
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
