# The terrain's standard splat shader: four layers per pass with their metallic and smoothness values (a layer's
# texture alpha scales its smoothness), lit by the main light in the metallic workflow.
shader Nature/Terrain/Standard
common ZorvaCommon.glsl
common TerrainPatch.glsl
common TerrainVertex.glsl
common TerrainSplatInput.glsl
dependency AddPassShader Hidden/TerrainEngine/Splatmap/Standard-AddPass
dependency BaseMapShader Hidden/TerrainEngine/Splatmap/Standard-Base
dependency BaseMapGenShader Hidden/TerrainEngine/Splatmap/Standard-BaseGen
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
zwrite 1
ztest 4
cull 0
variant TerrainLightStandard.glsl
variant TerrainLightStandard.glsl INSTANCING_ON
pass SHADOWCASTER
tag LightMode ShadowCaster
zwrite 1
ztest 4
cull 0
variant TerrainShadowCaster.glsl
variant TerrainShadowCaster.glsl INSTANCING_ON
