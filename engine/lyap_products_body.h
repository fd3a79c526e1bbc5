// The body of the vectorised products, included once per instruction set with its own vector type.
#pragma once

#include <cstdint>
#include <numbers>

#include "engine/lyap_products.h"
#include "engine/vector_lanes.h"

// Everything here has internal linkage: each instruction set's file gets its own copy, and no
// inline function compiled for one instruction set can be picked by the linker for another.
namespace {

template <typename vd>
inline vd magnitude(vd v) {
    using vmask = decltype(v < v);
    return reinterpret_cast<vd>(reinterpret_cast<vmask>(v) & 0x7fffffffffffffff);
}

// The plain loop's range check, lane by lane: |P| below 2^-600 is scaled up by 2^600, above
// 2^600 down by 2^-600. Lanes at 0 or infinity are scaled too; that changes neither P nor the
// logarithm, which ignores E for them.
template <typename vd>
inline void rescale(vd &p, vd &e) {
    const vd m = magnitude(p);
    const auto low = m < splat<vd>(0x1p-600);
    const auto high = m > splat<vd>(0x1p600);
    p = p * (low ? splat<vd>(0x1p600) : (high ? splat<vd>(0x1p-600) : splat<vd>(1.0)));
    e = e + (low ? splat<vd>(-600.0) : (high ? splat<vd>(600.0) : splat<vd>(0.0)));
}

// The terms of lyap_arithmetic::product_log, lane by lane: m = |P| = f x 2^k by its bits, and
// f x 2^(k + E) if that is a normal double of at least floor_value, else ln f + (k + E) ln 2.
// The plain code's cases come out as: m = 0 gives ln floor_value, m infinite or not a number
// gives m. m is never subnormal: the last range check scales any |P| below 2^-600 up by 2^600.
template <typename vd>
[[gnu::always_inline]] inline void logarithm_terms(vd p, vd e, vd floor_value, vd &argument,
                                                   vd &addend) {
    using vmask = decltype(vd{} < vd{});
    constexpr long long fraction = (1LL << 52) - 1;
    const vd m = magnitude(p);
    const vmask bits = reinterpret_cast<vmask>(m);
    const vmask biased = bits >> 52;
    // k = biased - 1022 as a double, exactly: the double 2^52 + biased, less 2^52 + 1022.
    const vd k = reinterpret_cast<vd>(biased | 0x4330000000000000LL) - splat<vd>(0x1p52 + 1022.0);
    const vd f = reinterpret_cast<vd>((bits & fraction) | (1022LL << 52));
    const vd exponent = k + e;
    // exponent + 1022 in the low bits of a double of the binade [2^52, 2^53).
    const vmask new_biased = reinterpret_cast<vmask>(exponent + splat<vd>(0x1p52 + 1022.0)) & 0x7ff;
    const vd value = reinterpret_cast<vd>((bits & fraction) | (new_biased << 52));
    const vmask use_value =
        (exponent >= splat<vd>(-1021.0)) & (exponent <= splat<vd>(1024.0)) & (value >= floor_value);
    argument = use_value ? value : f;
    addend = use_value ? splat<vd>(0.0) : exponent * splat<vd>(std::numbers::ln2);
    const vmask zero = m == splat<vd>(0.0);
    const vmask special = biased == 0x7ff;
    argument = zero ? floor_value : (special ? m : argument);
    addend = (zero | special) ? splat<vd>(0.0) : addend;
}

// V vectors of pixels, each lane one pixel's orbit. They go through each step together, so that
// V independent chains of dependent multiplies are in flight; each lane does the plain loop's
// operations in the plain loop's order. With per_lane, each lane has its own rates b and c, as the
// points of a field have; without, a row's one b and one c serve every lane.
template <typename vd, int V, bool per_lane = false>
struct orbits {
    vd a[V], x[V], p[V], e[V];
    vd h, one;
    // The rates of the steps that are not A-steps: b, and c for a C-step.
    vd other[2];
    vd lane_other[per_lane ? 2 : 1][per_lane ? V : 1];

    // The rate of a step that is not an A-step for vector v: one vector for all of them, or where
    // each lane has rates of its own, vector v of the V.
    [[gnu::always_inline]] static inline const vd &lane_rate(const vd &rate, int) { return rate; }
    [[gnu::always_inline]] static inline const vd &lane_rate(const vd *rates, int v) {
        return rates[v];
    }

    // One step of every orbit: rate a, or `rate` (b or c), and for a measured step the product's
    // factor, with the range checked after it where `checked`.
    template <bool a_step, bool measured, bool checked, typename rate_type>
    [[gnu::always_inline]] inline void step(const rate_type &rate) {
#pragma GCC unroll 16
        for (int v = 0; v < V; ++v) {
            x[v] = (x[v] * (a_step ? a[v] : lane_rate(rate, v))) * (one - x[v]);
            if constexpr (measured) {
                p[v] = a_step ? p[v] * ((h - x[v]) * a[v]) : p[v] * (h - x[v]);
                if constexpr (checked) {
                    rescale(p[v], e[v]);
                }
            }
        }
    }

    // The rate of step i of a chunk that is not an A-step: b, or with C-steps in the sequence, c
    // where bit i of c_bits is set. The choice is a load, off the chain of dependent multiplies.
    template <bool with_c>
    [[gnu::always_inline]] inline decltype(auto) other_rate(unsigned c_bits, int i) const {
        if constexpr (per_lane) {
            return static_cast<const vd *>(lane_other[with_c ? (c_bits >> i) & 1u : 0u]);
        } else if constexpr (with_c) {
            return other[(c_bits >> i) & 1];
        } else {
            return other[0];
        }
    }

    template <unsigned code, bool measured, bool checked, bool with_c>
    [[gnu::always_inline]] inline void chunk(unsigned c_bits) {
        step<(code & 1) != 0, measured, checked>(other_rate<with_c>(c_bits, 0));
        step<(code & 2) != 0, measured, checked>(other_rate<with_c>(c_bits, 1));
        step<(code & 4) != 0, measured, checked>(other_rate<with_c>(c_bits, 2));
        step<(code & 8) != 0, measured, checked>(other_rate<with_c>(c_bits, 3));
    }

    // `count` steps from pattern position `position`, which they advance: four at a time by
    // their code, so that the letters cost one branch per four steps, and the rest one by one.
    // Without C-steps (with_c false) a code is its A-steps alone, and every other step takes b.
    template <bool measured, bool checked, bool with_c>
    [[gnu::always_inline]] inline void run(const sequence_codes &s, int &position, int count) {
        for (; count >= 4; count -= 4) {
            const unsigned code = s.codes[position];
            const unsigned c_bits = with_c ? code >> 4 : 0u;
            switch (with_c ? code & 15u : code) {
                case 0:
                    chunk<0, measured, checked, with_c>(c_bits);
                    break;
                case 1:
                    chunk<1, measured, checked, with_c>(c_bits);
                    break;
                case 2:
                    chunk<2, measured, checked, with_c>(c_bits);
                    break;
                case 3:
                    chunk<3, measured, checked, with_c>(c_bits);
                    break;
                case 4:
                    chunk<4, measured, checked, with_c>(c_bits);
                    break;
                case 5:
                    chunk<5, measured, checked, with_c>(c_bits);
                    break;
                case 6:
                    chunk<6, measured, checked, with_c>(c_bits);
                    break;
                case 7:
                    chunk<7, measured, checked, with_c>(c_bits);
                    break;
                case 8:
                    chunk<8, measured, checked, with_c>(c_bits);
                    break;
                case 9:
                    chunk<9, measured, checked, with_c>(c_bits);
                    break;
                case 10:
                    chunk<10, measured, checked, with_c>(c_bits);
                    break;
                case 11:
                    chunk<11, measured, checked, with_c>(c_bits);
                    break;
                case 12:
                    chunk<12, measured, checked, with_c>(c_bits);
                    break;
                case 13:
                    chunk<13, measured, checked, with_c>(c_bits);
                    break;
                case 14:
                    chunk<14, measured, checked, with_c>(c_bits);
                    break;
                default:
                    chunk<15, measured, checked, with_c>(c_bits);
                    break;
            }
            position += 4;
            if (position >= s.period) {
                position -= s.period;
            }
        }
        for (; count > 0; --count) {
            const unsigned code = s.codes[position];
            if ((code & sequence_codes::a_step) != 0) {
                step<true, measured, checked>(other_rate<false>(0u, 0));
            } else {
                step<false, measured, checked>(other_rate<with_c>(code >> 4, 0));
            }
            position = position + 1 == s.period ? 0 : position + 1;
        }
    }
};

// The products of a block, with_c where the sequence has C-steps, per_lane where each pixel brings
// its own rates b and c.
template <typename vd, int V, bool with_c, bool per_lane>
inline void compute_blocks(const lyap_products::request &rq, lyap_products::result &rs) {
    constexpr int lanes = sizeof(vd) / sizeof(double);
    constexpr int group = lanes * V;
    static_assert(lyap_products::block_pixels % group == 0);
    using vmask = decltype(vd{} < vd{});

    vmask unverified{};
    for (int first = 0; first < lyap_products::block_pixels; first += group) {
        orbits<vd, V, per_lane> o;
        o.other[0] = splat<vd>(rq.b);
        o.other[1] = splat<vd>(rq.c);
        if constexpr (per_lane) {
            for (int v = 0; v < V; ++v) {
                __builtin_memcpy(&o.lane_other[0][v], rq.b_lanes + first + v * lanes, sizeof(vd));
                __builtin_memcpy(&o.lane_other[1][v], rq.c_lanes + first + v * lanes, sizeof(vd));
            }
        }
        o.h = splat<vd>(rq.h);
        o.one = splat<vd>(1.0);
        vmask verified[V];
        for (int v = 0; v < V; ++v) {
            __builtin_memcpy(&o.a[v], rq.a + first + v * lanes, sizeof(vd));
            o.x[v] = splat<vd>(rq.x0);
            o.p[v] = o.one;
            o.e[v] = splat<vd>(0.0);
            verified[v] = vmask{} - 1;
        }

        int position = 0;
        o.template run<false, false, with_c>(*rq.sequence, position, rq.warm_up);
        if (rq.lazy_chunks > 0) {
            const vd scale = splat<vd>(rq.threshold_scale);
            const int block = 4 * rq.lazy_chunks;
            for (int done = 0; done < rq.steps; done += block) {
                vd threshold[V];
#pragma GCC unroll 16
                for (int v = 0; v < V; ++v) {
                    threshold[v] = magnitude(o.p[v]) * scale;
                }
                o.template run<true, false, with_c>(
                    *rq.sequence, position, rq.steps - done < block ? rq.steps - done : block);
#pragma GCC unroll 16
                for (int v = 0; v < V; ++v) {
                    verified[v] &= magnitude(o.p[v]) >= threshold[v];
                    rescale(o.p[v], o.e[v]);
                }
            }
        } else {
            o.template run<true, true, with_c>(*rq.sequence, position, rq.steps);
        }

        const vd floor_value = splat<vd>(rq.floor_value);
        for (int v = 0; v < V; ++v) {
            vd argument, addend;
            logarithm_terms(o.p[v], o.e[v], floor_value, argument, addend);
            __builtin_memcpy(rs.log_argument + first + v * lanes, &argument, sizeof(vd));
            __builtin_memcpy(rs.log_addend + first + v * lanes, &addend, sizeof(vd));
            __builtin_memcpy(rs.verified + first + v * lanes, &verified[v], sizeof(vd));
            unverified |= ~verified[v];
        }
    }
    auto any = unverified[0];
    for (int i = 1; i < lanes; ++i) {
        any |= unverified[i];
    }
    rs.all_verified = any == 0;
}

template <typename vd, int V>
inline void compute_body(const lyap_products::request &rq, lyap_products::result &rs) {
    if (rq.b_lanes != nullptr) {
        if (rq.sequence->has_c) {
            compute_blocks<vd, V, true, true>(rq, rs);
        } else {
            compute_blocks<vd, V, false, true>(rq, rs);
        }
    } else if (rq.sequence->has_c) {
        compute_blocks<vd, V, true, false>(rq, rs);
    } else {
        compute_blocks<vd, V, false, false>(rq, rs);
    }
}

// The exponent lambda = ((ln + log_offset) + row_log_b) / N, c_log added before the division
// where the request says, and its lyap_arithmetic::exponent_slot, lane by lane: 255 for an exponent
// that is not a number or whose sign is not painted, else |lambda| x contrast truncated, 255 from
// 256 up.
template <typename vd>
inline void slots_body(const lyap_products::slot_request &rq, const lyap_products::result &products,
                       const double *logarithm, std::int32_t *slot, double *exponent) {
    constexpr int lanes = sizeof(vd) / sizeof(double);
    using vmask = decltype(vd{} < vd{});
    typedef std::int32_t vslot __attribute__((vector_size(lanes * sizeof(std::int32_t))));
    const vd log_offset = splat<vd>(rq.log_offset);
    const vd row_log_b = splat<vd>(rq.row_log_b);
    const vd c_log = splat<vd>(rq.c_log);
    const vd iterations = splat<vd>(rq.iterations);
    const vd contrast = splat<vd>(rq.contrast);
    const vd zero = splat<vd>(0.0);
    const vd top = splat<vd>(255.0);
    const bool paint_positive = (rq.sign_mask & 2) != 0;
    const bool paint_rest = (rq.sign_mask & 1) != 0;
    for (int first = 0; first < lyap_products::block_pixels; first += lanes) {
        vd logarithms, addends;
        vmask verified;
        __builtin_memcpy(&logarithms, logarithm + first, sizeof(vd));
        __builtin_memcpy(&addends, products.log_addend + first, sizeof(vd));
        __builtin_memcpy(&verified, products.verified + first, sizeof(vd));
        const vd ln = verified ? logarithms + addends : logarithms;
        vd sum = (ln + log_offset) + row_log_b;
        if (rq.add_c_log) {
            sum = sum + c_log;
        }
        const vd lambda = sum / iterations;
        __builtin_memcpy(exponent + first, &lambda, sizeof(vd));
        const vd s = magnitude(lambda) * contrast;
        vd result = s < splat<vd>(256.0) ? s : top;
        const vmask positive = lambda > zero;
        const vmask rest = lambda <= zero;
        const vmask unpainted = (lambda != lambda) | (paint_positive ? vmask{} : positive) |
                                (paint_rest ? vmask{} : rest);
        result = unpainted ? top : result;
        const vslot slots = __builtin_convertvector(result, vslot);
        __builtin_memcpy(slot + first, &slots, sizeof(vslot));
    }
}

}  // namespace
