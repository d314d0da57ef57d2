# The camera-facing grass quads of terrain details.
shader Hidden/TerrainEngine/Details/Billboard
common ZorvaCommon.glsl
common TerrainDetail.glsl
property _MainTex texture white 2
property _Cutoff range 0.375
subshader
tag Queue AlphaTest
pass
zwrite 1
ztest 4
cull 0
variant TerrainDetailBillboard.glsl
