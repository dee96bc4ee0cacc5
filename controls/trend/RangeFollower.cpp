/*
 * Computes a y range that follows a stream of values. m_low and m_high are the range callers read,
 * while m_prevLow and m_prevHigh are the ends that the next value is compared with. SetScale
 * replaces the first pair only, so the next successful Calculate works from the kept ends again.
 */
#include "controls/trend/RangeFollower.h"

#include "platform/automation/AutomationError.h"
#include "platform/automation/ComVariant.h"

#include <cmath>

namespace wren::controls {

std::wstring DefaultText(double value)
{
    CComVariant text(value);
    if (FAILED(text.ChangeType(VT_BSTR)) || text.bstrVal == nullptr) return {};
    return text.bstrVal;
}

void RangeFollower::Restart()
{
    m_started = false;
    m_prevLow = 0;
    m_prevHigh = 0;
}

void RangeFollower::SetScale(double low, double high)
{
    m_low = low;
    m_high = high;
}

HRESULT RangeFollower::Calculate(const VARIANT& value, const std::wstring& name, const LogLine& log)
{
    CComVariant number;
    if (FAILED(VariantChangeType(&number, &value, 0, VT_R8)) || !std::isfinite(number.dblVal)) {
        return HResultFromErrorNumber(kErrTypeMismatch);
    }
    const double v = number.dblVal;
    // The band takes the magnitude, so that its low end lies below its high end for negative values.
    const double low = v == 0 ? -2 : v - std::fabs(v) * 0.15;
    // A value of 100 gives 85 to 115, and -100 gives -115 to -85.
    const double high = v == 0 ? 2 : v + std::fabs(v) * 0.15;
    HRESULT hr = S_OK;
    // m_started is set last, so a failing log line leaves the start to the next value.
    if (!m_started) {
        if (FAILED(hr = log(m_rules.firstValueLevel, L" GAUGE Prev Value Initialized for " + name))) return hr;
        m_prevLow = m_low = low;
        m_prevHigh = m_high = high;
        m_started = true;
        return S_OK;
    }
    const std::wstring lowTail =
        name + L" Prev Value= " + DefaultText(m_prevLow) + L" Currnet Value= " + DefaultText(low);
    // With a kept low of 85, the value 200 (low 170) leaves it alone, while 50 lowers it to 42.5.
    if (m_prevLow < low) {
        if (FAILED(hr = log(LogLevel::Debug, L" GAUGE Prev Lower value taken for " + lowTail))) return hr;
        m_low = m_prevLow;
    } else {
        if (FAILED(hr = log(LogLevel::Debug, L" GAUGE Current Lower value taken for " + lowTail))) return hr;
        m_low = m_prevLow = low;
    }
    const std::wstring highTail =
        name + L"Prev Value = " + DefaultText(m_prevHigh) + L" Currnet Value= " + DefaultText(high);
    if (m_prevHigh > high) {
        if (FAILED(hr = log(LogLevel::Debug, L" GAUGE Prev Upper value taken for " + highTail))) return hr;
        m_high = m_prevHigh;
    } else {
        if (FAILED(hr = log(LogLevel::Debug, L" GAUGE Current Upper value taken for " + highTail))) return hr;
        m_high = m_prevHigh = high;
    }
    if (m_rules.fallBack) {
        // After 100, the value 10 finds the high end at 115, which is 105 away and past the limit
        // of 50, so it drops to 11.5. For 0 the limit is 0, so both ends return to -2 and 2.
        if (std::fabs(m_high - v) >= std::fabs(v * 5)) m_high = m_prevHigh = high;
        if (std::fabs(m_low - v) >= std::fabs(v * 5)) m_low = m_prevLow = low;
    }
    return S_OK;
}

}  // namespace wren::controls
