#pragma once
// The link settings dialog: what a link does (go to a page view, open a web page, open a file)
// and how its rectangle looks (border style and width, highlight mode, colour, visibility). It
// only collects the choices: the caller sets the fields before DoModal to show a link's own
// settings (a new link keeps the defaults) and reads them after an OK.
#include <QByteArray>
#include <QDialog>
#include <QString>

#include <functional>

#include "uikit/DrawingHelpers.h"

class CColorSwatchButton;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class COrvEdt_LinkSettingDlg : public QDialog {
    Q_OBJECT
public:
    enum Action { kGoToView = 1, kOpenWebPage = 2, kOpenFile = 3 };
    // The border styles of the border box (item data).
    enum BorderStyle { kSolid = 1, kUnderline = 4, kDashed = 5 };

    explicit COrvEdt_LinkSettingDlg(QWidget* parent = nullptr);

    // 1 (OK) or 2 (cancelled).
    int DoModal();

    // In: what the dialog shows when it opens (an action of 0 shows "go to a page view").
    // Out, after OK: the choices. Nothing is validated: an empty address or path comes back so.
    int m_action = 0;
    int m_borderWidth = 1;  // 1 to 10
    int m_borderStyle = kSolid;
    int m_highlightMode = 0;  // 0 none, 1 invert, 2 outline, 3 push
    ColorRef m_colour = 0;  // the swatch's colour, black for a new link
    int m_rectVisible = 1;
    int m_noColour = 0;
    QString m_filePath;
    QByteArray m_webAddress;  // UTF-8

    // The parts, for tests and for the caller's own checks.
    QRadioButton* ActionButton(int action) const;
    QLineEdit* WebEdit() const { return m_webEdit; }
    QLineEdit* FileEdit() const { return m_fileEdit; }
    QPushButton* BrowseButton() const { return m_browse; }
    QPushButton* OkButton() const { return m_ok; }
    QComboBox* BorderBox() const { return m_borderBox; }
    QComboBox* WidthBox() const { return m_widthBox; }
    QComboBox* HighlightBox() const { return m_highlightBox; }
    QCheckBox* VisibleCheck() const { return m_visible; }
    CColorSwatchButton* Swatch() const { return m_swatch; }

    // Replaces the file dialog of the browse button (tests).
    void SetFileChooser(std::function<QString()> chooser) { m_chooseFile = std::move(chooser); }

public Q_SLOTS:
    void accept() override;

private:
    void Build();
    void ShowFields();
    void ChooseAction(int action);
    void Browse();
    void ChooseColour();
    void VisibleChanged();

    QRadioButton* m_goTo = nullptr;
    QRadioButton* m_web = nullptr;
    QRadioButton* m_file = nullptr;
    QLineEdit* m_webEdit = nullptr;
    QLineEdit* m_fileEdit = nullptr;
    QPushButton* m_browse = nullptr;
    QComboBox* m_borderBox = nullptr;
    QComboBox* m_widthBox = nullptr;
    QComboBox* m_highlightBox = nullptr;
    QCheckBox* m_visible = nullptr;
    CColorSwatchButton* m_swatch = nullptr;
    QPushButton* m_ok = nullptr;
    QString m_okCaption;
    std::function<QString()> m_chooseFile;
};
