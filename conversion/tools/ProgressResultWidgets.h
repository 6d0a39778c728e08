#pragma once
// The widgets the single-run conversion dialogs share: a progress row (bar and percentage), a
// result text, a path link, and the "打开文件" and "取消" buttons on the right. The dialog
// connects them; extra widgets of the progress row go into progressRow.
class CFilePathStatic;
class QDialog;
class QHBoxLayout;
class QLabel;
class QProgressBar;
class QPushButton;

struct CProgressResultWidgets {
    QHBoxLayout* progressRow = nullptr;
    QProgressBar* progress = nullptr;
    QLabel* percent = nullptr;
    QLabel* result = nullptr;
    CFilePathStatic* path = nullptr;
    QPushButton* open = nullptr;
    QPushButton* cancel = nullptr;

    // Lays the widgets out in dialog (which must have no layout yet).
    static CProgressResultWidgets Build(QDialog* dialog);
};
