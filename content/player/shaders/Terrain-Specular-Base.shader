# A specular terrain beyond its basemap distance: the base map with its smoothness as gloss.
shader Hidden/TerrainEngine/Splatmap/Specular-Base
common ZorvaCommon.glsl
common TerrainPatch.glsl
common TerrainVertex.glsl
common TerrainBasemapInput.glsl
property _MainTex texture white 2
property _SpecColor color 0.5 0.5 0.5 1
property _Shininess range 0.078125
subshader
tag Queue Geometry-100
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
