#pragma once
// A bounded value: minimum, maximum and current.
class EntityStat {
public:
    float m_fMinValue = 0;
    float m_fMaxValue = 0;
    float m_fCurrValue = 0;

    EntityStat() = default;
    EntityStat(float fMin, float fMax, float fCurr) { Init(fMin, fMax, fCurr); }
    void Init(float fMin, float fMax, float fCurr);

    /// current := maximum x fPercent, deliberately not clamped (a boost above the maximum).
    void Reset(float fPercent) { m_fCurrValue = m_fMaxValue * fPercent; }
    void Clamp();
    void FloorValue();
    void Add(float fValue);
    void Minus(float fValue);
    bool IsReachMax() const;
    /// At the minimum and also at or below 0.
    bool IsReachMin() const;
    /// A uniform value between minimum and maximum from the engine's random stream.
    float RandomValue() const;

    friend EntityStat operator+(const EntityStat& a, const EntityStat& b) {
        return {a.m_fMinValue + b.m_fMinValue, a.m_fMaxValue + b.m_fMaxValue, a.m_fCurrValue + b.m_fCurrValue};
    }
};
