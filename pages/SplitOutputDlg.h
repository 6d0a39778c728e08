#pragma once
// Where the parts of a split go and how they are named. The fields keep the user's choices from
// one opening to the next, and each opening shows what they hold. OK stores every choice; Cancel
// keeps what the last OK stored.
#include <QDialog>
#include <QString>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CSplitOutputDlg : public QDialog {
    Q_OBJECT
public:
    enum Naming { kBookmarkNames = 0, kLabelBefore = 1, kLabelAfter = 2 };

    explicit CSplitOutputDlg(QWidget* parent = nullptr);

    // In: the split mode (2 = by top-level bookmarks: the parts are named after them).
    int m_nSplitMode = 0;
    // Out.
    int m_bSameFolder = 1;
    QString m_strFolder;
    int m_nNaming = kLabelBefore;
    int m_bUseLabel = 1;
    QString m_strLabel;
    int m_bUseSeparator = 1;
    QString m_strSeparator = QStringLiteral("-");
    int m_bOverwrite = 0;

    // Opens the dialog showing the stored choices; true on OK.
    bool Run();

    QRadioButton* SameFolderButton() const { return m_sameFolder; }
    QRadioButton* OtherFolderButton() const { return m_otherFolder; }
    QLineEdit* FolderEdit() const { return m_folderEdit; }
    QLineEdit* LabelEdit() const { return m_labelEdit; }
    QLineEdit* SeparatorEdit() const { return m_separatorEdit; }
    QCheckBox* NoOverwriteBox() const { return m_noOverwrite; }
    QCheckBox* UseLabelBox() const { return m_useLabel; }
    QRadioButton* NamingButton(int naming) const { return m_naming[naming]; }
    QPushButton* OkButton() const { return m_ok; }
    // Asks for a folder; the program's own folder chooser unless replaced.
    void SetFolderChooser(std::function<QString(const QString& current)> chooser) { m_chooseFolder = std::move(chooser); }
    void SetMessageSink(std::function<void(const QString&)> sink) { m_message = std::move(sink); }

public Q_SLOTS:
    void accept() override;

private:
    QWidget* BuildFolderGroup();
    QWidget* BuildLabelGroup();
    void ShowStoredChoices();

    QRadioButton* m_sameFolder = nullptr;
    QRadioButton* m_otherFolder = nullptr;
    QLineEdit* m_folderEdit = nullptr;
    QPushButton* m_browse = nullptr;
    QRadioButton* m_naming[3] = {};
    QCheckBox* m_useLabel = nullptr;
    QLineEdit* m_labelEdit = nullptr;
    QCheckBox* m_useSeparator = nullptr;
    QLineEdit* m_separatorEdit = nullptr;
    QCheckBox* m_noOverwrite = nullptr;
    QPushButton* m_ok = nullptr;
    std::function<QString(const QString&)> m_chooseFolder;
    std::function<void(const QString&)> m_message;
};
