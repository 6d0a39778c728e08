#pragma once
// A check box whose text wraps onto more lines when its width is too small for one, so that a
// long text in a narrow pane is shown whole instead of being cut. Everything else is QCheckBox.
#include <QCheckBox>

class CWrapCheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit CWrapCheckBox(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    // As narrow as the longest word allows.
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    // The room before the text: the mark and the space after it.
    int MarkRoom() const;
    QRect TextRect(int width, int height) const;
};
