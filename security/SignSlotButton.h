#pragma once
// CSignSlotButton: one stored signature of the signature pane, shown as its first page on a
// grey ground with a rounded frame (blue-violet while hovered, pink while pressed). A slot
// without a file is plain grey and does nothing.
#include <QAbstractButton>
#include <QImage>
#include <QString>

class CSignSlotButton : public QAbstractButton {
public:
    explicit CSignSlotButton(QWidget* parent = nullptr);

    // Shows the file's first page; an empty path empties the slot.
    void SetFile(const QString& path);
    QString File() const { return m_path; }
    const QImage& Picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString m_path;
    QImage m_picture;
    bool m_hovered = false;
};
