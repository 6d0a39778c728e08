/*
 * Converts lengths between the dialogs' units and points. The margin functions go through inches
 * by way of ConvertUnit, while the watermark pair works from a unit index and scales inches,
 * centimetres and millimetres by the page's user unit.
 */
#include "pages/DesignUnits.h"

namespace design_units {
namespace {

// One unit in inches.
bool InchesPerUnit(int unit, float* out)
{
    switch (unit) {
    case kCentimetre: *out = 1.0f / 2.54f; return true;
    case kMillimetre: *out = 1.0f / 25.4f; return true;
    case kInch: *out = 1.0f; return true;
    case kPica: *out = 0.166f; return true;
    case kPoint: *out = 1.0f / 72.0f; return true;
    case kPercent: *out = 100.0f / 72.0f; return true;
    default: return false;
    }
}

}  // namespace

float ConvertUnit(float value, int to, int from)
{
    float fromInches = 0, toInches = 0;
    if (to == from || !InchesPerUnit(from, &fromInches) || !InchesPerUnit(to, &toInches))
        return value;
    // For example, 2.54 cm is 1 inch, and dividing by the inches in a millimetre gives 25.4 mm.
    return value * fromInches / toInches;
}

float ToPoints(float shown, int unit)
{
    return ConvertUnit(shown, kInch, unit) * 72.0f;
}

float FromPoints(float points, int unit)
{
    return ConvertUnit(points / 72.0f, unit, kInch);
}

float WatermarkPointsToUnit(float p, int unitIndex, float u)
{
    constexpr float kPointsPerCm = 28.346457f;
    // A user unit of zero or less counts as 1, which also keeps the reverse conversion from
    // dividing by zero.
    if (u <= 0)
        u = 1;
    switch (unitIndex) {
    // With a user unit of 2, 72 stored points show as 2 inches, and WatermarkUnitToPoints turns 2
    // back into 72.
    case 0: return p * u / 72.0f;
    case 1: return p * 100.0f;
    case 2: return p * u / kPointsPerCm;
    case 3: return p * u * 10.0f / kPointsPerCm;
    case 4: return p / 12.0f;
    default: return p;
    }
}

float WatermarkUnitToPoints(float v, int unitIndex, float u)
{
    constexpr float kPointsPerCm = 28.346457f;
    if (u <= 0)
        u = 1;
    switch (unitIndex) {
    case 0: return v * 72.0f / u;
    case 1: return v / 100.0f;
    case 2: return kPointsPerCm * v / u;
    case 3: return kPointsPerCm * v / (u * 10.0f);
    case 4: return v * 12.0f;
    default: return v;
    }
}

}  // namespace design_units
