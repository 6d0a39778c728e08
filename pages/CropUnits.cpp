#include "pages/CropUnits.h"

namespace CropUnits {

namespace {

// Millimetres per unit; 0 for an id that is not a crop unit.
double MillimetresPer(int unit)
{
    switch (unit) {
    case kInch: return 25.4;
    case kCentimetre: return 10.0;
    case kMillimetre: return 1.0;
    default: return 0.0;
    }
}

}  // namespace

double Convert(double value, int to, int from)
{
    const double toSize = MillimetresPer(to);
    const double fromSize = MillimetresPer(from);
    if (to == from || toSize == 0.0 || fromSize == 0.0)
        return value;
    return value * fromSize / toSize;
}

double ToPoints(double value, int unit)
{
    return Convert(value, kInch, unit) * kPointsPerInch;
}

double FromPoints(double points, int unit)
{
    return Convert(points / kPointsPerInch, unit, kInch);
}

}  // namespace CropUnits
