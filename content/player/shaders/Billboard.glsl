// A billboard vertex: in_POSITION0 is the instance's world position, in_TEXCOORD0 the asset vertex (x across
// from 0 to 1, y up from 0 to 1) and in_TEXCOORD1 the instance's scale x, scale y and yaw. The vertex moves
// along the camera's tangent and the vertical axis; with BILLBOARD_FACE_CAMERA_POS it turns to the camera's
// position instead of its view direction. The image is the one whose angle lies nearest to the view's angle
// relative to the instance's yaw (of at most 16 images); a negative rectangle size marks an image stored rotated.
#ifdef VERTEX
ZORVA_VERTEX_INPUT highp vec4 in_POSITION0;
ZORVA_VERTEX_INPUT highp vec2 in_TEXCOORD0;
ZORVA_VERTEX_INPUT highp vec4 in_TEXCOORD1;
uniform highp vec4 zorva_BillboardTangent;
uniform highp vec4 zorva_BillboardCameraParams;
uniform highp vec4 zorva_BillboardInfo;
uniform highp vec4 zorva_BillboardSize;
uniform highp vec4 zorva_BillboardImageTexCoords[16];
ZORVA_VARYING_OUT highp vec2 uv;
void main()
{
    highp vec3 center = in_POSITION0.xyz;
    highp vec3 tangent = zorva_BillboardTangent.xyz;
    highp float viewYaw = zorva_BillboardCameraParams.w;
#ifdef BILLBOARD_FACE_CAMERA_POS
    highp vec3 toBillboard = center - zorva_BillboardCameraParams.xyz;
    toBillboard.y = 0.0;
    if (dot(toBillboard, toBillboard) > 1e-6)
    {
        toBillboard = normalize(toBillboard);
        tangent = vec3(toBillboard.z, 0.0, -toBillboard.x);
        viewYaw = atan(-tangent.x, tangent.z);
        if (viewYaw < 0.0)
            viewYaw += 6.28318530718;
    }
#endif
    highp vec2 corner = in_TEXCOORD0;
    highp vec2 size = zorva_BillboardSize.xy * in_TEXCOORD1.xy;
    highp vec3 world = center + tangent * ((corner.x - 0.5) * size.x) +
                       vec3(0.0, corner.y * size.y + zorva_BillboardSize.z * in_TEXCOORD1.y, 0.0);
    highp float count = clamp(zorva_BillboardInfo.x, 1.0, 16.0);
    highp float relative = mod(viewYaw - in_TEXCOORD1.z, 6.28318530718);
    highp float image = mod(floor(relative * zorva_BillboardInfo.y + 0.5), count);
    highp vec4 rect = zorva_BillboardImageTexCoords[int(image)];
    uv = rect.z < 0.0 ? rect.xy - vec2(corner.y, corner.x) * rect.zw : rect.xy + corner * rect.zw;
    gl_Position = zorva_MatrixVP * vec4(world, 1.0);
}
#endif
#ifdef FRAGMENT
uniform lowp sampler2D _MainTex;
ZORVA_VARYING_IN highp vec2 uv;
ZORVA_FRAGMENT_OUTPUT
void main()
{
    lowp vec4 color = ZORVA_SAMPLE_2D(_MainTex, uv);
    if (color.a < 0.5)
        discard;
    ZORVA_FRAG_COLOR = vec4(color.rgb, 1.0);
}
#endif
