# A standard terrain beyond its basemap distance: the base map, its alpha the smoothness.
shader Hidden/TerrainEngine/Splatmap/Standard-Base
common ZorvaCommon.glsl
common TerrainPatch.glsl
common TerrainVertex.glsl
common TerrainBasemapInput.glsl
property _MainTex texture white 2
subshader
tag Queue Geometry-100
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
