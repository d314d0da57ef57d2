# Layers beyond the first four of a specular terrain, added onto the first pass.
shader Hidden/TerrainEngine/Splatmap/Specular-AddPass
common ZorvaCommon.glsl
common TerrainPatch.glsl
common TerrainVertex.glsl
common TerrainSplatInput.glsl
property _Control texture white 2
property _Splat0 texture white 2
property _Splat1 texture white 2
property _Splat2 texture white 2
property _Splat3 texture white 2
property _SpecColor color 0.5 0.5 0.5 1
property _Shininess range 0.078125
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
variant TerrainLightSpecular.glsl
variant TerrainLightSpecular.glsl INSTANCING_ON
