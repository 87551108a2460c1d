#include "Runtime/Math/Simd/svd.h"

#include "Runtime/Math/Simd/reciprocal.h"

// After McAdams et al., "Computing the Singular Value Decomposition of 3x3 matrices with minimal
// branching and elementary floating point operations": Jacobi eigen-analysis of aᵀ·a gives V, the
// columns of a·V sorted by length and a Givens QR of them give U and Σ. Rotations are carried as
// quaternions (x, y, z, w) and only turned into matrices where they are applied.
namespace math
{
namespace
{
// 3 + 2√2: below this ratio the first-order Jacobi angle is too far off, and the fixed π/4 step is
// taken instead.
constexpr float kGamma = 5.8284273f;
// The half-angle pair of a rotation by π/4.
constexpr float kCosPi8 = 0.9238795f;
constexpr float kSinPi8 = 0.38268343f;
// The half-angle pair of a quarter turn.
constexpr float kQuarterTurn = 0.70710677f;
constexpr float kQREpsilon = 1e-15f;
constexpr float kPseudoInverseEpsilon = 1e-6f;
// Squared column lengths closer than this ratio are taken as equal when ordering.
constexpr float kOrderTolerance = 1.0f - 1e-5f;
constexpr int kSweeps = 5;

// Row r, column c of a 3x3 matrix.
typedef float Matrix[3][3];

float Abs(float v)
{
    return __builtin_fabsf(v);
}

// The axes are template arguments throughout, so that every index is a constant and the matrices
// stay in registers.

// q = q·(s·e_k, c): the rotation about axis k with half-angle cosine c and sine s applied after q
// (as matrices, Q·R_k).
template <int k>
void MultiplyByAxisRotation(float q[4], float c, float s)
{
    constexpr int p = (k + 1) % 3, r = (k + 2) % 3;
    const float qp = q[p], qr = q[r], qk = q[k], qw = q[3];
    q[p] = c * qp + s * qr;
    q[r] = c * qr - s * qp;
    q[k] = c * qk + s * qw;
    q[3] = c * qw - s * qk;
}

// The rotation matrix of q, as QuaternionToMatrix builds it.
void ToMatrix(const float q[4], Matrix m)
{
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    const float x2 = x * 2.0f, y2 = y * 2.0f, z2 = z * 2.0f;
    m[0][0] = 1.0f - (y * y2 + z * z2);
    m[1][0] = x * y2 + z2 * w;
    m[2][0] = x * z2 - y2 * w;
    m[0][1] = x * y2 - z2 * w;
    m[1][1] = 1.0f - (z * z2 + x * x2);
    m[2][1] = y * z2 + x2 * w;
    m[0][2] = y2 * w + x * z2;
    m[1][2] = y * z2 - x2 * w;
    m[2][2] = 1.0f - (y * y2 + x * x2);
}

// One Jacobi step on the pair (p, r) of the symmetric s, rotating about the third axis k: s becomes
// Qᵀ·s·Q and v becomes v·Q.
template <int k>
void JacobiStep(Matrix s, float v[4])
{
    constexpr int p = (k + 1) % 3, r = (k + 2) % 3;
    float ch = 2.0f * (s[p][p] - s[r][r]);
    float sh = s[p][r];
    const bool approximate = ch * ch > kGamma * (sh * sh);
    const float scale = rsqrt(ch * ch + sh * sh);
    ch = approximate ? scale * ch : kCosPi8;
    sh = approximate ? scale * sh : kSinPi8;

    // The rotation by the full angle.
    const float c = ch * ch - sh * sh, sn = 2.0f * ch * sh;
    const float a = s[p][p], b = s[p][r], d = s[r][r], pk = s[p][k], rk = s[r][k];
    s[p][p] = c * (c * a + sn * b) + sn * (c * b + sn * d);
    s[r][r] = -sn * (-sn * a + c * b) + c * (-sn * b + c * d);
    s[p][r] = s[r][p] = c * (-sn * a + c * b) + sn * (-sn * b + c * d);
    s[p][k] = s[k][p] = c * pk + sn * rk;
    s[r][k] = s[k][r] = -sn * pk + c * rk;
    MultiplyByAxisRotation<k>(v, ch, sh);
}

// Puts the longer of columns `first` and `second` of b first. The exchange negates one column and
// turns v a quarter about the remaining axis k, so that det v stays +1 and b·vᵀ is unchanged. Columns
// whose lengths agree to rounding count as equal and keep their order: their order does not matter to
// a full-rank result, and keeping it makes equal singular values (rotations, mirrors) come out the
// same on every machine.
template <int first, int second>
void OrderColumns(Matrix b, float v[4], float rho[3])
{
    constexpr int k = 3 - first - second;
    constexpr int p = (k + 1) % 3, r = (k + 2) % 3;
    const bool exchange = rho[first] < rho[second] * kOrderTolerance;
    for (int i = 0; i < 3; ++i)
    {
        const float bp = b[i][p], br = b[i][r];
        b[i][p] = exchange ? br : bp;
        b[i][r] = exchange ? -bp : br;
    }
    const float rp = rho[p], rr = rho[r];
    rho[p] = exchange ? rr : rp;
    rho[r] = exchange ? rp : rr;
    MultiplyByAxisRotation<k>(v, exchange ? kQuarterTurn : 1.0f, exchange ? kQuarterTurn : 0.0f);
}

// One Givens step of the QR: zeroes b[j][i] against the pivot b[i][i] by a rotation of rows i and j
// applied from the left, and accumulates it into u.
template <int i, int j>
void GivensStep(Matrix b, float u[4])
{
    const float alpha = b[i][i], beta = b[j][i];
    const float rho = __builtin_sqrtf(alpha * alpha + beta * beta);
    float sh = rho > kQREpsilon ? beta : 0.0f;
    float ch = Abs(alpha) + (rho > kQREpsilon ? rho : kQREpsilon);
    // For a negative pivot the half angle is the complement, which keeps the pair well conditioned.
    const bool negative = alpha < 0.0f;
    const float swappedCh = negative ? sh : ch;
    sh = negative ? ch : sh;
    ch = swappedCh;
    const float scale = rsqrt(ch * ch + sh * sh);
    ch *= scale;
    sh *= scale;

    const float c = ch * ch - sh * sh, sn = 2.0f * ch * sh;
    for (int column = 0; column < 3; ++column)
    {
        const float bi = b[i][column], bj = b[j][column];
        b[i][column] = c * bi + sn * bj;
        b[j][column] = -sn * bi + c * bj;
    }
    // The step turns e_i toward e_j: about k positively when (i, j) is in cyclic order.
    constexpr int k = 3 - i - j;
    MultiplyByAxisRotation<k>(u, ch, i == (k + 1) % 3 ? sh : -sh);
}

// a = U·diag(sigma)·Vᵀ with sigma in decreasing order of magnitude (the last may be negative).
void Decompose(const float3x3& input, float u[4], float v[4], float sigma[3])
{
    float columns[3][4];
    store(input.c0, columns[0]);
    store(input.c1, columns[1]);
    store(input.c2, columns[2]);
    Matrix a;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            a[r][c] = columns[c][r];

    Matrix s;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            s[r][c] = a[0][r] * a[0][c] + a[1][r] * a[1][c] + a[2][r] * a[2][c];

    v[0] = v[1] = v[2] = 0.0f;
    v[3] = 1.0f;
    for (int sweep = 0; sweep < kSweeps; ++sweep)
    {
        JacobiStep<2>(s, v);
        JacobiStep<0>(s, v);
        JacobiStep<1>(s, v);
    }

    Matrix mv, b;
    ToMatrix(v, mv);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            b[r][c] = a[r][0] * mv[0][c] + a[r][1] * mv[1][c] + a[r][2] * mv[2][c];

    float rho[3];
    for (int c = 0; c < 3; ++c)
        rho[c] = b[0][c] * b[0][c] + b[1][c] * b[1][c] + b[2][c] * b[2][c];
    OrderColumns<0, 1>(b, v, rho);
    OrderColumns<0, 2>(b, v, rho);
    OrderColumns<1, 2>(b, v, rho);

    u[0] = u[1] = u[2] = 0.0f;
    u[3] = 1.0f;
    GivensStep<0, 1>(b, u);
    GivensStep<0, 2>(b, u);
    GivensStep<1, 2>(b, u);
    sigma[0] = b[0][0];
    sigma[1] = b[1][1];
    sigma[2] = b[2][2];
}
} // namespace

float3x3 svdInverse(const float3x3& a)
{
    float u[4], v[4], sigma[3];
    Decompose(a, u, v, sigma);

    float inverse[3];
    for (int i = 0; i < 3; ++i)
        inverse[i] = Abs(sigma[i]) < kPseudoInverseEpsilon ? 0.0f : rcp(sigma[i]);

    Matrix mu, mv;
    ToMatrix(u, mu);
    ToMatrix(v, mv);
    float out[3][4];
    for (int c = 0; c < 3; ++c)
    {
        for (int r = 0; r < 3; ++r)
            out[c][r] =
                mv[r][0] * inverse[0] * mu[c][0] + mv[r][1] * inverse[1] * mu[c][1] + mv[r][2] * inverse[2] * mu[c][2];
        out[c][3] = 0.0f;
    }
    return float3x3(load(out[0]), load(out[1]), load(out[2]));
}

float4 svdRotation(const float3x3& a)
{
    float u[4], v[4], sigma[3];
    Decompose(a, u, v, sigma);
    // u·conj(v).
    const float x = -v[0], y = -v[1], z = -v[2], w = v[3];
    return float4(u[3] * x + u[0] * w + u[1] * z - u[2] * y, u[3] * y + u[1] * w + u[2] * x - u[0] * z,
                  u[3] * z + u[2] * w + u[0] * y - u[1] * x, u[3] * w - u[0] * x - u[1] * y - u[2] * z);
}
} // namespace math
