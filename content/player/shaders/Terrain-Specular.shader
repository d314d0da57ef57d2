# The terrain's specular splat shader: the diffuse blend of four layers per pass with a Blinn-Phong highlight of
# _SpecColor and _Shininess, glossy where the layers' textures are opaque.
shader Nature/Terrain/Specular
common ZorvaCommon.glsl
common TerrainPatch.glsl
common TerrainVertex.glsl
common TerrainSplatInput.glsl
dependency AddPassShader Hidden/TerrainEngine/Splatmap/Specular-AddPass
dependency BaseMapShader Hidden/TerrainEngine/Splatmap/Specular-Base
dependency BaseMapGenShader Hidden/TerrainEngine/Splatmap/Standard-BaseGen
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
zwrite 1
ztest 4
cull 0
variant TerrainLightSpecular.glsl
variant TerrainLightSpecular.glsl INSTANCING_ON
pass SHADOWCASTER
tag LightMode ShadowCaster
zwrite 1
ztest 4
cull 0
variant TerrainShadowCaster.glsl
variant TerrainShadowCaster.glsl INSTANCING_ON
