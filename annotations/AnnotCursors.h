#pragma once
// The pointer shapes of the annotation handlers and tools, by the numbers the handlers use.
class IPage;

namespace AnnotCursor {

constexpr int kArrow = 329;
constexpr int kMove = 333;
constexpr int kSizeUpRightDownLeft = 334;  // the diagonal from upper right to lower left
constexpr int kSizeVertical = 335;
constexpr int kSizeUpLeftDownRight = 336;  // the diagonal from upper left to lower right
constexpr int kSizeHorizontal = 337;
constexpr int kCross = 326;  // drawing shapes, lines and links
constexpr int kEraser = 338;
constexpr int kTextMarkup = 339;
constexpr int kPointingHand = 506;
constexpr int kInk = 518;
constexpr int kOpenHand = 32915;

// Sets the shape on the page's view window; nothing without a view.
void Set(IPage* page, int cursor);
// The shape last set through Set (tests).
int Last();

}  // namespace AnnotCursor
