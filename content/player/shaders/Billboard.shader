# Billboards: each vertex is placed around its instance's position across the camera's view, and the atlas
# image taken nearest to the view's angle around the instance is drawn with its transparent texels cut away.
shader Zorva/Billboard
common ZorvaCommon.glsl
property _MainTex texture white 2
subshader
tag Queue AlphaTest
pass
zwrite 1
ztest 4
cull 0
variant Billboard.glsl
variant Billboard.glsl BILLBOARD_FACE_CAMERA_POS
