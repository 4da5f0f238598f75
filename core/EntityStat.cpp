/*
 * Keeps a current value within its limits. Add and Minus clamp after each change; Init and
 * FloorValue do not, so a value outside the range stays until the next clamp.
 */
#include "core/EntityStat.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Random.h"

namespace {
// Too small to alter ordinary values: 100 minus this is still 100, so the comparisons are in
// effect exact.
constexpr float kEpsilon = std::numeric_limits<float>::denorm_min();
}

void EntityStat::Init(float fMin, float fMax, float fCurr) {
    m_fMinValue = fMin;
    m_fMaxValue = fMax;
    m_fCurrValue = fCurr;
}

void EntityStat::Clamp() {
    // Not std::clamp: an inverted range would be undefined there; the minimum wins here.
    m_fCurrValue = std::max(m_fMinValue, std::min(m_fCurrValue, m_fMaxValue));
}

void EntityStat::FloorValue() {
    m_fMinValue = std::floor(m_fMinValue);
    m_fMaxValue = std::floor(m_fMaxValue);
    m_fCurrValue = std::floor(m_fCurrValue);
}

void EntityStat::Add(float fValue) {
    m_fCurrValue += fValue;
    Clamp();
}

void EntityStat::Minus(float fValue) {
    m_fCurrValue -= fValue;
    Clamp();
}

bool EntityStat::IsReachMax() const { return m_fCurrValue >= m_fMaxValue - kEpsilon; }

// With a minimum of 5, a current value of 5 does not count.
bool EntityStat::IsReachMin() const { return m_fCurrValue <= m_fMinValue + kEpsilon && m_fCurrValue <= 0; }

float EntityStat::RandomValue() const { return m_fMinValue + (m_fMaxValue - m_fMinValue) * engine::Random::Unit(); }
