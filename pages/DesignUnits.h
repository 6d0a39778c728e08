#pragma once
// Length units of the page-design dialogs. A LengthUnit is the string id of the unit's name;
// the page-design object always holds points. The watermark dialog's offsets use their own
// index-based conversion, which knows the page's user unit.
namespace design_units {

constexpr int kCentimetre = 34062;
constexpr int kMillimetre = 34063;
constexpr int kInch = 34064;
constexpr int kPica = 34065;
constexpr int kPoint = 34066;
constexpr int kPercent = 34067;

// The units in the order of the unit boxes: inch, percent, cm, mm, pica, point.
constexpr int kUnitOrder[6] = {kInch, kPercent, kCentimetre, kMillimetre, kPica, kPoint};

// value, given in `from`, expressed in `to` (target first). Unknown or equal units: unchanged.
float ConvertUnit(float value, int to, int from);
// A margin shown in unit as points, and back.
float ToPoints(float shown, int unit);
float FromPoints(float points, int unit);

// The watermark's offsets: unit index 0 inch, 1 percent, 2 cm, 3 mm, 4 pica, 5 point; userUnit
// the page's user unit (1 when it has none).
float WatermarkPointsToUnit(float stored, int unitIndex, float userUnit);
float WatermarkUnitToPoints(float shown, int unitIndex, float userUnit);

}  // namespace design_units
