#pragma once
// A picture-choice button: one of four PDF-rendered state pictures with the text below it.
// Clicking checks it and unchecks its group; a checked button shows an inset coloured panel.
#include "uikit/ButtonStateIcons.h"
#include "uikit/ImageButton.h"

class CIconButton : public CImageButton {
    Q_OBJECT
public:
    enum PictureSlot { NormalPicture = 0, HotPicture = 1, PressedPicture = 2, DisabledPicture = 3 };

    explicit CIconButton(QWidget* parent = nullptr);

    // Renders the icon file's pages at cx x cy into the four state slots.
    void SetIcon(const QString& path, int cx, int cy);
    void SetCheckedBkColor(ColorRef colour);
    const ButtonStateIconSlots& Pictures() const { return m_pictures; }
    // The picture over its text, with a few pixels around both.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The slot a paint wants (hot wins over pressed, disabled over both); the caller falls
    // back to the normal slot when that one is empty.
    static PictureSlot ChoosePictureSlot(bool enabled, bool hovered, bool pressedLook);

protected:
    void DrawItem(QPainter& painter, const QRect& r) override;
    void OnReleased() override;

private:
    ColorRef m_checkedBackground = 0xFFFFFF;
    ButtonStateIconSlots m_pictures;
};
