#pragma once
// The edit of the page-range box: digits, ',', '-', '.', Backspace and Enter; a full-width comma
// counts as ','; a '-' or ',' is refused at the start and right after another one of its kind.
#include <QLineEdit>

class CPageRangeEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CPageRangeEdit(QWidget* parent);

    // The character the edit takes for a typed one, or a null character when it refuses it.
    static QChar Filter(const QString& current, QChar typed);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
