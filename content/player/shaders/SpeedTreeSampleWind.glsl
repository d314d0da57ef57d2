// The sample's wind tree: the mesh sways along the wind's direction (_ST_WindVector.xyz) by the global wind
// (_ST_WindGlobal: its clock in x, its distance in y, one over the tree's height in z, the height exponent in w),
// more the higher a vertex stands, while _WindEnabled is 1; its colour is the flat _Color.
#ifdef VERTEX
ZORVA_VERTEX_INPUT highp vec4 in_POSITION0;
uniform highp vec4 _ST_WindVector;
uniform highp vec4 _ST_WindGlobal;
uniform highp float _WindEnabled;
void main()
{
    highp vec4 position = in_POSITION0;
    highp float height = pow(max(position.y * _ST_WindGlobal.z, 0.0), max(_ST_WindGlobal.w, 1.0));
    highp float sway = _ST_WindGlobal.y * height * sin(_ST_WindGlobal.x * 2.0) * _WindEnabled;
    position.xyz += _ST_WindVector.xyz * sway;
    gl_Position = zorva_MatrixVP * (zorva_ObjectToWorld * position);
}
#endif
#ifdef FRAGMENT
uniform lowp vec4 _Color;
ZORVA_FRAGMENT_OUTPUT
void main()
{
    ZORVA_FRAG_COLOR = vec4(_Color.rgb, 1.0);
}
#endif
