#include "media/lanczos.h"

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define LUMAROO_LANCZOS_SSE2 1
#include <emmintrin.h>
// GCC and Clang can build one function for AVX and pick it at run time.
#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__))
#define LUMAROO_LANCZOS_AVX 1
#include <immintrin.h>
#endif
#endif

namespace {

constexpr double k_pi = 3.14159265358979323846;
constexpr double k_lobes = 3.0;

#ifdef LUMAROO_LANCZOS_AVX
bool has_avx()
{
    static const bool avx = __builtin_cpu_supports("avx");
    return avx;
}
#endif

double sinc(double x)
{
    if (x == 0.0)
        return 1.0;
    x *= k_pi;
    return std::sin(x) / x;
}

double lanczos3(double x)
{
    return x > -k_lobes && x < k_lobes ? sinc(x) * sinc(x / k_lobes) : 0.0;
}

// The weights of one axis: output pixel i reads count[i] source pixels starting
// at first[i], with the weights at weights[i * stride].
struct Axis {
    int in = 0;
    int out = 0;
    int stride = 0;
    std::vector<int> first;
    std::vector<int> count;
    std::vector<float> weights;
    std::vector<float> spread;  // for AVX: each weight four times over, one per channel

    // Same length: every weight but the centre one falls on a zero of sinc, so
    // the pass would only copy. It is skipped.
    bool identity() const { return in == out; }
};

Axis make_axis(int in, int out)
{
    Axis axis;
    axis.in = in;
    axis.out = out;
    if (axis.identity())
        return axis;
    const double scale = double(in) / out;
    // Shrinking stretches the filter over `scale` source pixels per lobe.
    const double filter_scale = std::max(scale, 1.0);
    const double support = k_lobes * filter_scale;
    axis.stride = int(std::ceil(support)) * 2 + 1;
    axis.first.resize(out);
    axis.count.resize(out);
    axis.weights.assign(std::size_t(out) * axis.stride, 0.0f);
    std::vector<double> w(axis.stride);
    for (int i = 0; i < out; ++i) {
        // Pixel centres sit at half-integers of the source grid.
        const double centre = (i + 0.5) * scale;
        const int lo = std::max(int(std::floor(centre - support + 0.5)), 0);
        const int hi = std::min(int(std::floor(centre + support + 0.5)), in);
        const int n = std::max(hi - lo, 0);
        double total = 0.0;
        for (int k = 0; k < n; ++k) {
            w[k] = lanczos3((lo + k + 0.5 - centre) / filter_scale);
            total += w[k];
        }
        axis.first[i] = lo;
        axis.count[i] = n;
        float *dst = axis.weights.data() + std::size_t(i) * axis.stride;
        for (int k = 0; k < n; ++k)
            dst[k] = float(total != 0.0 ? w[k] / total : 0.0);
    }
#ifdef LUMAROO_LANCZOS_AVX
    if (has_avx()) {
        axis.spread.resize(axis.weights.size() * 4);
        for (std::size_t k = 0; k < axis.weights.size(); ++k)
            std::fill_n(axis.spread.begin() + std::ptrdiff_t(4 * k), 4, axis.weights[k]);
    }
#endif
    return axis;
}

// Channel slots: a pixel is four floats in the byte order of a QRgb in memory,
// so the 32-bit source formats load without shuffling and the result is a QRgb.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr int k_b = 0, k_g = 1, k_r = 2, k_a = 3;
#else
constexpr int k_a = 0, k_r = 1, k_g = 2, k_b = 3;
#endif

#ifdef LUMAROO_LANCZOS_SSE2

struct Vec4 {
    __m128 v;
};
inline Vec4 zero4()
{
    return {_mm_setzero_ps()};
}
inline Vec4 load4(const float *p)
{
    return {_mm_loadu_ps(p)};
}
inline void store4(float *p, Vec4 a)
{
    _mm_storeu_ps(p, a.v);
}
inline Vec4 splat(float w)
{
    return {_mm_set1_ps(w)};
}
inline Vec4 add(Vec4 a, Vec4 b)
{
    return {_mm_add_ps(a.v, b.v)};
}
inline Vec4 mul(Vec4 a, Vec4 b)
{
    return {_mm_mul_ps(a.v, b.v)};
}
inline Vec4 madd(Vec4 acc, Vec4 a, Vec4 w)
{
    return {_mm_add_ps(acc.v, _mm_mul_ps(a.v, w.v))};
}

// Four bytes (one QRgb) to four floats.
inline Vec4 from_bytes(const uchar *p)
{
    std::int32_t bits;
    std::memcpy(&bits, p, 4);
    const __m128i zero = _mm_setzero_si128();
    const __m128i b = _mm_cvtsi32_si128(bits);
    const __m128i w = _mm_unpacklo_epi8(b, zero);
    return {_mm_cvtepi32_ps(_mm_unpacklo_epi16(w, zero))};
}

// Four QRgb (16 bytes) to four times four floats.
inline void from_bytes16(const uchar *p, Vec4 &a, Vec4 &b, Vec4 &c, Vec4 &d)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    const __m128i lo = _mm_unpacklo_epi8(bytes, zero);
    const __m128i hi = _mm_unpackhi_epi8(bytes, zero);
    a.v = _mm_cvtepi32_ps(_mm_unpacklo_epi16(lo, zero));
    b.v = _mm_cvtepi32_ps(_mm_unpackhi_epi16(lo, zero));
    c.v = _mm_cvtepi32_ps(_mm_unpacklo_epi16(hi, zero));
    d.v = _mm_cvtepi32_ps(_mm_unpackhi_epi16(hi, zero));
}

// Rounds half up and clamps to 0..255, then writes four bytes.
inline void to_bytes(Vec4 a, uchar *p)
{
    __m128 v = _mm_add_ps(a.v, _mm_set1_ps(0.5f));
    v = _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(255.0f));
    const __m128i i = _mm_cvttps_epi32(v);
    const __m128i w = _mm_packs_epi32(i, i);
    const std::int32_t bits = _mm_cvtsi128_si32(_mm_packus_epi16(w, w));
    std::memcpy(p, &bits, 4);
}

inline Vec4 clamp255(Vec4 a)
{
    return {_mm_min_ps(_mm_max_ps(a.v, _mm_setzero_ps()), _mm_set1_ps(255.0f))};
}

// All bits set in the alpha slot, none in the colours'.
inline __m128 alpha_lane()
{
    return _mm_castsi128_ps(
        _mm_setr_epi32(k_a == 0 ? -1 : 0, k_a == 1 ? -1 : 0, k_a == 2 ? -1 : 0, k_a == 3 ? -1 : 0));
}

// Weights each colour by its alpha: (c * a / 255, a).
inline Vec4 premultiply(Vec4 px)
{
    const __m128 alpha = _mm_shuffle_ps(px.v, px.v, _MM_SHUFFLE(k_a, k_a, k_a, k_a));
    const __m128 scaled = _mm_mul_ps(px.v, _mm_mul_ps(alpha, _mm_set1_ps(1.0f / 255.0f)));
    return {_mm_or_ps(_mm_andnot_ps(alpha_lane(), scaled), _mm_and_ps(alpha_lane(), px.v))};
}

// Divides the colours back out of the alpha: (c * 255 / a, a), and no colour
// where a is 0.
inline Vec4 unpremultiply(Vec4 px)
{
    const __m128 alpha = _mm_shuffle_ps(px.v, px.v, _MM_SHUFFLE(k_a, k_a, k_a, k_a));
    const __m128 colour = _mm_div_ps(_mm_mul_ps(px.v, _mm_set1_ps(255.0f)), alpha);
    // 0 / 0 is NaN; the mask turns it into 0.
    const __m128 seen = _mm_cmpgt_ps(alpha, _mm_setzero_ps());
    return {_mm_or_ps(_mm_andnot_ps(alpha_lane(), _mm_and_ps(seen, colour)), _mm_and_ps(alpha_lane(), px.v))};
}

// Four QRgb at once: 16 bytes to sixteen floats.
inline void row_from_bytes16(const uchar *p, float *out)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    const __m128i lo = _mm_unpacklo_epi8(b, zero);
    const __m128i hi = _mm_unpackhi_epi8(b, zero);
    _mm_storeu_ps(out + 0, _mm_cvtepi32_ps(_mm_unpacklo_epi16(lo, zero)));
    _mm_storeu_ps(out + 4, _mm_cvtepi32_ps(_mm_unpackhi_epi16(lo, zero)));
    _mm_storeu_ps(out + 8, _mm_cvtepi32_ps(_mm_unpacklo_epi16(hi, zero)));
    _mm_storeu_ps(out + 12, _mm_cvtepi32_ps(_mm_unpackhi_epi16(hi, zero)));
}

#else

struct Vec4 {
    float v[4];
};
inline Vec4 zero4()
{
    return {{0, 0, 0, 0}};
}
inline Vec4 load4(const float *p)
{
    return {{p[0], p[1], p[2], p[3]}};
}
inline void store4(float *p, Vec4 a)
{
    std::memcpy(p, a.v, sizeof a.v);
}
inline Vec4 splat(float w)
{
    return {{w, w, w, w}};
}
inline Vec4 add(Vec4 a, Vec4 b)
{
    return {{a.v[0] + b.v[0], a.v[1] + b.v[1], a.v[2] + b.v[2], a.v[3] + b.v[3]}};
}
inline Vec4 mul(Vec4 a, Vec4 b)
{
    return {{a.v[0] * b.v[0], a.v[1] * b.v[1], a.v[2] * b.v[2], a.v[3] * b.v[3]}};
}
inline Vec4 madd(Vec4 acc, Vec4 a, Vec4 w)
{
    return add(acc, mul(a, w));
}

inline Vec4 from_bytes(const uchar *p)
{
    return {{float(p[0]), float(p[1]), float(p[2]), float(p[3])}};
}

inline void from_bytes16(const uchar *p, Vec4 &a, Vec4 &b, Vec4 &c, Vec4 &d)
{
    a = from_bytes(p);
    b = from_bytes(p + 4);
    c = from_bytes(p + 8);
    d = from_bytes(p + 12);
}

inline void to_bytes(Vec4 a, uchar *p)
{
    for (int c = 0; c < 4; ++c)
        p[c] = uchar(std::clamp(a.v[c] + 0.5f, 0.0f, 255.0f));
}

inline void row_from_bytes16(const uchar *p, float *out)
{
    for (int k = 0; k < 16; ++k)
        out[k] = float(p[k]);
}

inline Vec4 clamp255(Vec4 a)
{
    for (float &v : a.v)
        v = std::clamp(v, 0.0f, 255.0f);
    return a;
}

inline Vec4 premultiply(Vec4 px)
{
    const float f = px.v[k_a] * (1.0f / 255.0f);
    for (int c : {k_r, k_g, k_b})
        px.v[c] *= f;
    return px;
}

inline Vec4 unpremultiply(Vec4 px)
{
    const float a = px.v[k_a];
    for (int c : {k_r, k_g, k_b})
        px.v[c] = a > 0.0f ? px.v[c] * 255.0f / a : 0.0f;
    return px;
}

#endif

// What one pass hands the next, four values a pixel. Without alpha, whole values
// in bytes. With alpha, the premultiplied colours keep their fractions in
// floats: at alpha 10 a channel has only 11 whole premultiplied values, too few
// to divide back out to the colour that went in.
inline void hand_on(Vec4 a, uchar *p)
{
    to_bytes(a, p);
}
inline void hand_on(Vec4 a, float *p)
{
    store4(p, clamp255(a));
}
inline Vec4 take(const uchar *p)
{
    return from_bytes(p);
}
inline Vec4 take(const float *p)
{
    return load4(p);
}
inline void take4(const uchar *p, Vec4 &a, Vec4 &b, Vec4 &c, Vec4 &d)
{
    from_bytes16(p, a, b, c, d);
}
inline void take4(const float *p, Vec4 &a, Vec4 &b, Vec4 &c, Vec4 &d)
{
    a = load4(p);
    b = load4(p + 4);
    c = load4(p + 8);
    d = load4(p + 12);
}

// One source row as four floats per pixel; colours weighted by alpha when the
// image has it.
void load_row(const QImage &image, int y, bool alpha, float *out)
{
    const uchar *p = image.constScanLine(y);
    const int w = image.width();
    if (image.format() == QImage::Format_RGB888) {
        // A table lookup is cheaper than converting each byte.
        static const auto as_float = [] {
            std::array<float, 256> table{};
            for (int i = 0; i < 256; ++i)
                table[std::size_t(i)] = float(i);
            return table;
        }();
        for (int x = 0; x < w; ++x, p += 3, out += 4) {
            out[k_r] = as_float[p[0]];
            out[k_g] = as_float[p[1]];
            out[k_b] = as_float[p[2]];
            out[k_a] = 255.0f;
        }
        return;
    }
    int x = 0;
    for (; x + 4 <= w; x += 4)
        row_from_bytes16(p + 4 * x, out + 4 * x);
    for (; x < w; ++x)
        store4(out + 4 * x, from_bytes(p + 4 * x));
    if (alpha) {
        for (x = 0; x < w; ++x)
            store4(out + 4 * x, premultiply(load4(out + 4 * x)));
    }
}

#ifdef LUMAROO_LANCZOS_AVX

// The same pass for two rows at once, two taps at a time: eight floats hold two
// neighbouring pixels, and their weights, spread over the four channels of
// each, are read once for both rows.
template <typename Between>
__attribute__((target("avx"))) void horizontal_avx(const Axis &axis, const float *row0, const float *row1,
                                                   Between *dst0, Between *dst1)
{
    for (int x = 0; x < axis.out; ++x) {
        const float *w = axis.spread.data() + std::size_t(x) * axis.stride * 4;
        const std::size_t offset = 4 * std::size_t(axis.first[x]);
        const float *p = row0 + offset;
        const float *q = row1 + offset;
        const int n = 4 * axis.count[x];
        __m256 a0 = _mm256_setzero_ps(), a1 = _mm256_setzero_ps();
        __m256 b0 = _mm256_setzero_ps(), b1 = _mm256_setzero_ps();
        int k = 0;
        for (; k + 16 <= n; k += 16) {
            const __m256 w0 = _mm256_loadu_ps(w + k), w1 = _mm256_loadu_ps(w + k + 8);
            a0 = _mm256_add_ps(a0, _mm256_mul_ps(_mm256_loadu_ps(p + k), w0));
            a1 = _mm256_add_ps(a1, _mm256_mul_ps(_mm256_loadu_ps(p + k + 8), w1));
            b0 = _mm256_add_ps(b0, _mm256_mul_ps(_mm256_loadu_ps(q + k), w0));
            b1 = _mm256_add_ps(b1, _mm256_mul_ps(_mm256_loadu_ps(q + k + 8), w1));
        }
        if (k + 8 <= n) {
            const __m256 w0 = _mm256_loadu_ps(w + k);
            a0 = _mm256_add_ps(a0, _mm256_mul_ps(_mm256_loadu_ps(p + k), w0));
            b0 = _mm256_add_ps(b0, _mm256_mul_ps(_mm256_loadu_ps(q + k), w0));
            k += 8;
        }
        const __m256 a = _mm256_add_ps(a0, a1);
        const __m256 b = _mm256_add_ps(b0, b1);
        __m128 sa = _mm_add_ps(_mm256_castps256_ps128(a), _mm256_extractf128_ps(a, 1));
        __m128 sb = _mm_add_ps(_mm256_castps256_ps128(b), _mm256_extractf128_ps(b, 1));
        if (k < n) {
            const __m128 w0 = _mm_loadu_ps(w + k);
            sa = _mm_add_ps(sa, _mm_mul_ps(_mm_loadu_ps(p + k), w0));
            sb = _mm_add_ps(sb, _mm_mul_ps(_mm_loadu_ps(q + k), w0));
        }
        hand_on({sa}, dst0 + 4 * x);
        hand_on({sb}, dst1 + 4 * x);
    }
}

#endif

// One row of the horizontal pass: `row` holds the source's floats, `dst` gets
// four values per output pixel.
template <typename Between> void horizontal(const Axis &axis, const float *row, Between *dst)
{
    for (int x = 0; x < axis.out; ++x, dst += 4) {
        const float *w = axis.weights.data() + std::size_t(x) * axis.stride;
        const float *src = row + 4 * std::size_t(axis.first[x]);
        const int n = axis.count[x];
        // Four sums in turn keep the adds from waiting on each other.
        Vec4 a0 = zero4(), a1 = zero4(), a2 = zero4(), a3 = zero4();
        int k = 0;
        for (; k + 4 <= n; k += 4) {
            a0 = madd(a0, load4(src + 4 * k), splat(w[k]));
            a1 = madd(a1, load4(src + 4 * k + 4), splat(w[k + 1]));
            a2 = madd(a2, load4(src + 4 * k + 8), splat(w[k + 2]));
            a3 = madd(a3, load4(src + 4 * k + 12), splat(w[k + 3]));
        }
        for (; k < n; ++k)
            a0 = madd(a0, load4(src + 4 * k), splat(w[k]));
        hand_on(add(add(a0, a1), add(a2, a3)), dst);
    }
}

// Two rows of the horizontal pass; row1 may be row0 again, with dst1 == dst0.
template <typename Between>
void horizontal2(const Axis &axis, const float *row0, const float *row1, Between *dst0, Between *dst1)
{
#ifdef LUMAROO_LANCZOS_AVX
    if (!axis.spread.empty()) {
        horizontal_avx(axis, row0, row1, dst0, dst1);
        return;
    }
#endif
    horizontal(axis, row0, dst0);
    if (dst1 != dst0)
        horizontal(axis, row1, dst1);
}

// One output row of the vertical pass over the horizontally resampled rows.
template <typename Between>
void vertical(const Axis &axis, int y, const std::vector<Between> &rows, int width, Between *dst)
{
    const std::size_t row_values = std::size_t(width) * 4;
    const float *w = axis.weights.data() + std::size_t(y) * axis.stride;
    const int n = axis.count[y];
    const Between *top = rows.data() + std::size_t(axis.first[y]) * row_values;
    // Four pixels side by side down all the taps: their sums stay in registers.
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        Vec4 a0 = zero4(), a1 = zero4(), a2 = zero4(), a3 = zero4();
        const Between *src = top + 4 * std::size_t(x);
        for (int k = 0; k < n; ++k, src += row_values) {
            Vec4 p0, p1, p2, p3;
            take4(src, p0, p1, p2, p3);
            const Vec4 weight = splat(w[k]);
            a0 = madd(a0, p0, weight);
            a1 = madd(a1, p1, weight);
            a2 = madd(a2, p2, weight);
            a3 = madd(a3, p3, weight);
        }
        hand_on(a0, dst + 4 * x);
        hand_on(a1, dst + 4 * x + 4);
        hand_on(a2, dst + 4 * x + 8);
        hand_on(a3, dst + 4 * x + 12);
    }
    for (; x < width; ++x) {
        Vec4 a0 = zero4(), a1 = zero4();
        const Between *src = top + 4 * std::size_t(x);
        int k = 0;
        for (; k + 2 <= n; k += 2, src += 2 * row_values) {
            a0 = madd(a0, take(src), splat(w[k]));
            a1 = madd(a1, take(src + row_values), splat(w[k + 1]));
        }
        if (k < n)
            a0 = madd(a0, take(src), splat(w[k]));
        hand_on(add(a0, a1), dst + 4 * x);
    }
}

// The last step for images with alpha: the colour comes back out of the alpha
// before either is rounded, so no precision is lost to whole premultiplied
// values. `src` is clamped to 0..255 already; a pixel left with no alpha at all
// becomes transparent black.
void unpremultiply_row(const float *src, uchar *dst, int width)
{
    for (int x = 0; x < width; ++x)
        to_bytes(unpremultiply(load4(src + 4 * x)), dst + 4 * x);
}

template <bool alpha> struct Target {
    using Between = std::conditional_t<alpha, float, uchar>;
    Axis across;
    Axis down;
    std::vector<Between> rows;  // after the horizontal pass: out width x source height, four values a pixel
};

// Whether every pixel of a Format_ARGB32 image is opaque. Covers saved with an
// alpha channel they never use are common.
bool all_opaque(const QImage &image)
{
    const int w = image.width();
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *p = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        QRgb all = ~QRgb(0);
        int x = 0;
        // Runs of a fixed length become vector ANDs even at -O2: four times faster.
        for (; x + 16 <= w; x += 16)
            for (int k = 0; k < 16; ++k)
                all &= p[x + k];
        for (; x < w; ++x)
            all &= p[x];
        if (qAlpha(all) != 255)
            return false;
    }
    return true;
}

// `src` is Format_ARGB32 with alpha, else Format_RGB32, Format_RGB888 or an
// opaque Format_ARGB32; the results are in `format`.
template <bool alpha>
std::vector<QImage> resample(const QImage &src, const std::vector<QSize> &sizes, QImage::Format format)
{
    using Between = typename Target<alpha>::Between;
    std::vector<QImage> results(sizes.size());
    const int in_w = src.width();
    const int in_h = src.height();

    std::vector<Target<alpha>> targets(sizes.size());
    for (std::size_t t = 0; t < sizes.size(); ++t) {
        if (sizes[t].isEmpty())
            continue;
        targets[t].across = make_axis(in_w, sizes[t].width());
        targets[t].down = make_axis(in_h, sizes[t].height());
        targets[t].rows.resize(std::size_t(sizes[t].width()) * 4 * in_h);
    }

    // Rows go through in pairs, which share each read of the weights.
    std::vector<float> row0(std::size_t(in_w) * 4), row1(std::size_t(in_w) * 4);
    for (int y = 0; y < in_h; y += 2) {
        const bool pair = y + 1 < in_h;
        load_row(src, y, alpha, row0.data());
        if (pair)
            load_row(src, y + 1, alpha, row1.data());
        for (Target<alpha> &target : targets) {
            if (target.rows.empty())
                continue;
            const std::size_t row_values = std::size_t(target.across.out) * 4;
            Between *dst0 = target.rows.data() + row_values * y;
            Between *dst1 = pair ? dst0 + row_values : dst0;
            if (target.across.identity()) {
                for (int x = 0; x < in_w; ++x) {
                    hand_on(load4(row0.data() + 4 * x), dst0 + 4 * x);
                    if (pair)
                        hand_on(load4(row1.data() + 4 * x), dst1 + 4 * x);
                }
            } else {
                horizontal2(target.across, row0.data(), pair ? row1.data() : row0.data(), dst0, dst1);
            }
        }
    }

    for (std::size_t t = 0; t < sizes.size(); ++t) {
        Target<alpha> &target = targets[t];
        if (target.rows.empty())
            continue;
        const int out_w = sizes[t].width();
        const int out_h = sizes[t].height();
        QImage out(out_w, out_h, format);
        if (out.isNull())
            continue;
        std::vector<float> sums(alpha ? std::size_t(out_w) * 4 : 0);
        for (int y = 0; y < out_h; ++y) {
            uchar *dst = out.scanLine(y);
            const Between *row = target.rows.data() + std::size_t(out_w) * 4 * y;
            if constexpr (alpha) {
                if (!target.down.identity()) {
                    vertical(target.down, y, target.rows, out_w, sums.data());
                    row = sums.data();
                }
                unpremultiply_row(row, dst, out_w);
            } else {
                if (target.down.identity())
                    std::memcpy(dst, row, std::size_t(out_w) * 4);
                else
                    vertical(target.down, y, target.rows, out_w, dst);
                for (int x = 0; x < out_w; ++x)
                    dst[4 * x + k_a] = 255;
            }
        }
        results[t] = std::move(out);
    }
    return results;
}

}  // namespace

QImage resample_lanczos3(const QImage &image, QSize size)
{
    std::vector<QImage> out = resample_lanczos3(image, std::vector<QSize>{size});
    return out.front();
}

std::vector<QImage> resample_lanczos3(const QImage &image, const std::vector<QSize> &sizes)
{
    if (image.isNull() || sizes.empty())
        return std::vector<QImage>(sizes.size());

    // Work on 8-bit RGB or RGBA whatever came in: grey-scale and palette images
    // have no colour channels of their own to average.
    const bool alpha = image.hasAlphaChannel();
    QImage src = image;
    const QImage::Format f = src.format();
    if (alpha ? f != QImage::Format_ARGB32 : f != QImage::Format_RGB32 && f != QImage::Format_RGB888)
        src = src.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    if (src.isNull())
        return std::vector<QImage>(sizes.size());
    const QImage::Format format = alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    // An opaque picture gives the same whether or not its format has alpha.
    if (alpha && !all_opaque(src))
        return resample<true>(src, sizes, format);
    return resample<false>(src, sizes, format);
}
