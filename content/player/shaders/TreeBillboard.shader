# The billboards of far terrain trees, drawn from the tree imposter atlas.
shader Hidden/TerrainEngine/BillboardTree
common ZorvaCommon.glsl
property _MainTex texture white 2
subshader
tag Queue AlphaTest
pass
zwrite 1
ztest 4
cull 0
variant TreeBillboard.glsl
