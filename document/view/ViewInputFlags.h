#pragma once
// Key-state flags that the page view hands to tools and object handlers with every pointer
// event (the "flags" argument): which buttons and modifier keys were down.
#include <Qt>

namespace ViewInput {

constexpr unsigned kLeftButton = 0x0001;
constexpr unsigned kRightButton = 0x0002;
constexpr unsigned kShift = 0x0004;
constexpr unsigned kControl = 0x0008;
constexpr unsigned kMiddleButton = 0x0010;

// The flags of a pointer event: buttons held during the event plus Shift and Control.
inline unsigned FlagsOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    unsigned flags = 0;
    if (buttons & Qt::LeftButton)
        flags |= kLeftButton;
    if (buttons & Qt::RightButton)
        flags |= kRightButton;
    if (buttons & Qt::MiddleButton)
        flags |= kMiddleButton;
    if (modifiers & Qt::ShiftModifier)
        flags |= kShift;
    if (modifiers & Qt::ControlModifier)
        flags |= kControl;
    return flags;
}

}  // namespace ViewInput
