#pragma once
// A weighted random chooser whose weights can drift with the time since a candidate was last
// chosen and with the number of draws since then.
//
// Elapsed times are in tenths of a second (100-ns ticks x 0.000001), read from a steady clock so
// that a change of the wall clock cannot make a stamp lie in the future or the past.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <numbers>
#include <vector>

#include "engine/Random.h"

namespace Zv {

enum STAT_TYPE : int32_t { STAT_NORMAL = 0, STAT_TIME = 1, STAT_TEST = 2, STAT_COMBO = 3 };
enum STAT_FUNC : int32_t { FUNC_LINEAR = 0, FUNC_SMOOTH = 1, FUNC_INV_COS = 2, FUNC_SIN = 3 };

template <class T>
struct StatResult {
    T m_value{};
    float m_fWeight = 1;
    float m_fWeightEnd = 1;
    float m_fMinTime = 0;
    float m_fMaxTime = 0;
    int m_nMinTest = 0;
    int m_nMaxTest = 0;
    bool m_bInvalidResult = false;

    void Set(T value, float fWeight, float fWeightEnd, float fMinTime, float fMaxTime, int nMinTest, int nMaxTest) {
        m_value = std::move(value);
        m_fWeight = fWeight;
        m_fWeightEnd = fWeightEnd;
        m_fMinTime = fMinTime;
        m_fMaxTime = fMaxTime;
        m_nMinTest = nMinTest;
        m_nMaxTest = nMaxTest;
    }
};

namespace detail {
/// 100-ns ticks of the steady clock.
int64_t SteadyTicks();
/// The drift fraction of curve `func` at l; false for an unknown curve (the weight stays).
bool Curve(int func, float l, float& f);
/// Non-finite and negative weights count as 0.
inline float SaneWeight(float w) { return std::isfinite(w) && w > 0 ? w : 0.0f; }
}  // namespace detail

template <class T>
class StatFunc {
public:
    using ResultPtr = std::shared_ptr<StatResult<T>>;
    using Clock = std::function<int64_t()>;  ///< now, in 100-ns ticks of a steady clock
    using Draw = std::function<float()>;     ///< uniform 0..1, both ends included

    STAT_TYPE m_nType = STAT_NORMAL;
    STAT_FUNC m_nTimeInterpolation = FUNC_LINEAR;
    STAT_FUNC m_nStepsInterpolation = FUNC_LINEAR;
    std::vector<ResultPtr> m_results;
    std::vector<int64_t> m_ts;
    std::vector<int64_t> m_sc;

    /// Draws with `draw` (the engine's seeded stream when empty) and reads `clock` (the steady
    /// clock when empty).
    explicit StatFunc(Draw draw = {}, Clock clock = {}) : m_draw(std::move(draw)), m_clock(std::move(clock)) {}

    void SetType(STAT_TYPE type) { m_nType = type; }
    void SetTimeInterpolationFunction(STAT_FUNC func) { m_nTimeInterpolation = func; }
    void SetStepsInterpolationFunction(STAT_FUNC func) { m_nStepsInterpolation = func; }

    void AddResult(ResultPtr res) {
        m_results.push_back(std::move(res));
        m_ts.push_back(Now());
        m_sc.push_back(0);
    }
    void Clear() {
        m_results.clear();
        m_ts.clear();
        m_sc.clear();
    }
    int GetResultCount() const { return static_cast<int>(m_results.size()); }
    ResultPtr GetResult(int nIndex) const {
        return nIndex >= 0 && nIndex < GetResultCount() ? m_results[static_cast<size_t>(nIndex)] : nullptr;
    }

    /// The weight candidate i would be drawn with now (before this draw's count).
    float WorkingWeight(size_t i) const;

    /// Draws one candidate; null when there is none or none has a positive weight.
    ResultPtr TestStat();

private:
    int64_t Now() const { return m_clock ? m_clock() : detail::SteadyTicks(); }
    float Unit() const { return m_draw ? m_draw() : engine::Random::Unit(); }

    Draw m_draw;
    Clock m_clock;
    std::vector<float> m_weights;  // reused between draws
};

template <class T>
float StatFunc<T>::WorkingWeight(size_t i) const {
    const StatResult<T>& r = *m_results[i];
    const bool valid = !r.m_bInvalidResult;
    float w = valid ? r.m_fWeight : 0.0f;
    if (m_nType == STAT_NORMAL) return detail::SaneWeight(w);
    if (valid && (m_nType == STAT_TIME || m_nType == STAT_COMBO)) {
        const int64_t now = Now();
        if (m_ts[i] <= now) {
            const float e = static_cast<float>(static_cast<double>(now - m_ts[i]) * 0.000001);
            if (e >= r.m_fMaxTime) {
                w = r.m_fWeightEnd;
            } else if (e >= r.m_fMinTime) {
                float f = 0;
                if (detail::Curve(m_nTimeInterpolation, (e - r.m_fMinTime) / (r.m_fMaxTime - r.m_fMinTime), f))
                    w = r.m_fWeight * (1 - f) + r.m_fWeightEnd * f;
            }
        }
    }
    if (valid && (m_nType == STAT_TEST || m_nType == STAT_COMBO)) {
        const int64_t n = m_sc[i];
        if (n >= r.m_nMaxTest) {
            w = r.m_fWeightEnd;
        } else if (n >= r.m_nMinTest) {
            float f = 0;
            const float l = static_cast<float>(n - r.m_nMinTest) / static_cast<float>(r.m_nMaxTest - r.m_nMinTest);
            if (detail::Curve(m_nStepsInterpolation, l, f)) {
                const float v = r.m_fWeight * (1 - f) + r.m_fWeightEnd * f;
                w = r.m_fWeightEnd > r.m_fWeight ? std::max(v, w) : std::min(v, w);
            }
        }
    }
    return detail::SaneWeight(w);
}

template <class T>
typename StatFunc<T>::ResultPtr StatFunc<T>::TestStat() {
    if (m_results.empty()) return nullptr;
    m_weights.resize(m_results.size());
    float total = 0;
    for (size_t i = 0; i < m_results.size(); ++i) {
        m_weights[i] = WorkingWeight(i);
        // The plain mode counts only the valid candidates' draws.
        if (m_nType != STAT_NORMAL || !m_results[i]->m_bInvalidResult) ++m_sc[i];
        total += m_weights[i];
    }
    std::ptrdiff_t chosen = -1, lastPositive = -1;
    float r = Unit() * total;
    for (size_t i = 0; i < m_results.size(); ++i) {
        if (m_weights[i] <= 0) continue;
        lastPositive = static_cast<std::ptrdiff_t>(i);
        r -= m_weights[i];
        if (r <= 0) {
            chosen = lastPositive;
            break;
        }
    }
    // Rounding can leave r a hair above 0 after the last weight: that draw belongs to the last
    // candidate that could be chosen, never to an excluded or weightless one.
    if (chosen < 0) chosen = lastPositive;
    if (chosen < 0) return nullptr;
    const auto c = static_cast<size_t>(chosen);
    m_ts[c] = Now();
    m_sc[c] = 0;
    return m_results[c];
}

}  // namespace Zv
