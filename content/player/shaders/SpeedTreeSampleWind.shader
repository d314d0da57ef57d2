# The sample's wind tree, swaying in the tree wind that its Tree component keeps up to date.
shader Zorva/Sample Wind Tree
common ZorvaCommon.glsl
property _Color color 1 1 1 1
property _WindQuality float 1
subshader
tag Queue Geometry
pass
zwrite 1
ztest 4
cull 0
variant SpeedTreeSampleWind.glsl
