# The terrain's diffuse splat shader: four layers per pass blended by the control map and lit by the main
# light; terrains with more layers add the further fours with the add-pass shader, and patches beyond the
# basemap distance draw the generated base map.
shader Nature/Terrain/Diffuse
common ZorvaCommon.glsl
common TerrainPatch.glsl
common TerrainVertex.glsl
common TerrainSplatInput.glsl
dependency AddPassShader Hidden/TerrainEngine/Splatmap/Diffuse-AddPass
dependency BaseMapShader Hidden/TerrainEngine/Splatmap/Diffuse-Base
dependency BaseMapGenShader Hidden/TerrainEngine/Splatmap/Standard-BaseGen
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
zwrite 1
ztest 4
cull 0
variant TerrainLightDiffuse.glsl
variant TerrainLightDiffuse.glsl INSTANCING_ON
pass SHADOWCASTER
tag LightMode ShadowCaster
zwrite 1
ztest 4
cull 0
variant TerrainShadowCaster.glsl
variant TerrainShadowCaster.glsl INSTANCING_ON
