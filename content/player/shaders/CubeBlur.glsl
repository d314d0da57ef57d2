// The samples step along two axes at right angles to the texel direction.
#ifdef FRAGMENT
uniform highp samplerCube _MainTex;
uniform highp float _Level;
uniform highp float _Texel;
uniform highp float _Scale;
uniform highp float _Radius;
ZORVA_FRAGMENT_OUTPUT
void main()
{
    highp vec3 n = normalize(direction);
    highp vec3 helper = abs(n.y) < 0.999 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0);
    highp vec3 u = normalize(cross(helper, n));
    highp vec3 v = cross(n, u);
    highp float step = _Texel * _Scale;
    highp vec4 sum = vec4(0.0);
    highp float count = 0.0;
    for (int i = -3; i <= 3; ++i)
    {
        for (int j = -3; j <= 3; ++j)
        {
            if (abs(float(i)) > _Radius || abs(float(j)) > _Radius)
                continue;
            highp vec3 d = n + (float(i) * u + float(j) * v) * step;
#if __VERSION__ >= 300
            sum += textureLod(_MainTex, d, _Level);
#else
            sum += textureCube(_MainTex, d);
#endif
            count += 1.0;
        }
    }
    ZORVA_FRAG_COLOR = sum / max(count, 1.0);
}
#endif
