# Layers beyond the first four of a standard terrain, added onto the first pass.
shader Hidden/TerrainEngine/Splatmap/Standard-AddPass
common ZorvaCommon.glsl
common TerrainPatch.glsl
common TerrainVertex.glsl
common TerrainSplatInput.glsl
property _Control texture white 2
property _Splat0 texture white 2
property _Splat1 texture white 2
property _Splat2 texture white 2
property _Splat3 texture white 2
property _Metallic0 float 0
property _Metallic1 float 0
property _Metallic2 float 0
property _Metallic3 float 0
property _Smoothness0 float 0
property _Smoothness1 float 0
property _Smoothness2 float 0
property _Smoothness3 float 0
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
variant TerrainLightStandard.glsl
variant TerrainLightStandard.glsl INSTANCING_ON
