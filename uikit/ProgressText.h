#pragma once
// The one text line of the progress window: white characters on black.
#include <QLabel>

class CProgressText : public QLabel {
    Q_OBJECT
public:
    explicit CProgressText(QWidget* parent = nullptr);
};
