# Motion vectors: pass 0 an object's motion from its previous world matrix and the camera's previous
# view-projection; passes 1 and 2 the camera's own motion under every pixel from the depth texture (2 also
# writes that depth into the pass's own depth buffer).
shader Hidden/Internal-MotionVectors
common ZorvaCommon.glsl
subshader
pass
tag LightMode MotionVectors
zwrite 0
ztest 4
cull 0
variant MotionVectors.glsl
pass
zwrite 0
ztest 8
cull 0
variant CameraMotionVectors.glsl
pass
zwrite 1
ztest 8
cull 0
variant CameraMotionVectors.glsl
