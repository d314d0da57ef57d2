# Layers beyond the first four of a diffuse terrain: the same blend of the next four, added onto the first pass.
shader Hidden/TerrainEngine/Splatmap/Diffuse-AddPass
common ZorvaCommon.glsl
common TerrainPatch.glsl
common TerrainVertex.glsl
common TerrainSplatInput.glsl
property _Control texture white 2
property _Splat0 texture white 2
property _Splat1 texture white 2
property _Splat2 texture white 2
property _Splat3 texture white 2
subshader
tag Queue Geometry
tag SplatCount 4
pass FORWARD
tag LightMode ForwardBase
src 1
dst 1
srcAlpha 0
dstAlpha 1
zwrite 0
ztest 4
cull 0
variant TerrainLightDiffuse.glsl
variant TerrainLightDiffuse.glsl INSTANCING_ON
