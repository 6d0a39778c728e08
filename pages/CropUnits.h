#pragma once
// The length units of the crop dialog (their ids are the string ids of their names) and the
// conversion among them. Page geometry is kept in points (1/72 inch).
namespace CropUnits {

inline constexpr int kCentimetre = 34062;
inline constexpr int kMillimetre = 34063;
inline constexpr int kInch = 34064;
inline constexpr double kPointsPerInch = 72.0;

// value given in `from`, expressed in `to`. Equal units, or an id not listed, give the value back.
double Convert(double value, int to, int from);

// value in `unit` as points, and back.
double ToPoints(double value, int unit);
double FromPoints(double points, int unit);

}  // namespace CropUnits
