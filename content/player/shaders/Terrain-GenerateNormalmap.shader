# Makes an instanced terrain's normal map from its heightmap texture, bordered by its neighbours' texels.
shader Hidden/TerrainEngine/GenerateNormalmap
common ZorvaCommon.glsl
property _MainTex texture white 2
subshader
pass
zwrite 0
ztest 8
cull 0
variant TerrainGenerateNormalmap.glsl
