# A diffuse terrain beyond its basemap distance: the base map lit by the main light.
shader Hidden/TerrainEngine/Splatmap/Diffuse-Base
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
variant TerrainLightDiffuse.glsl
variant TerrainLightDiffuse.glsl INSTANCING_ON
pass SHADOWCASTER
tag LightMode ShadowCaster
zwrite 1
ztest 4
cull 0
variant TerrainShadowCaster.glsl
variant TerrainShadowCaster.glsl INSTANCING_ON
