/*
 * Enlarges a window to the height its layout needs at the present width, and never shrinks it.
 */
#include "uikit/WrappedTextHeight.h"

#include <QLayout>
#include <QWidget>

void GrowForWrappedText(QWidget* window)
{
    QLayout* layout = window->layout();
    if (!layout)
        return;
    // Applies pending layout changes first, so the height is measured from current contents.
    layout->activate();
    const int needed = layout->hasHeightForWidth() ? layout->totalHeightForWidth(window->width())
                                                   : layout->totalSizeHint().height();
    if (needed > window->height())
        window->resize(window->width(), needed);
}
