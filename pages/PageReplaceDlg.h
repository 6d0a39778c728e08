#pragma once
// Which pages of the document to replace by which pages of another PDF file. Every page number
// is kept inside its document by the boxes, and OK refuses a first page after its last page, so
// what the caller reads names pages that exist (the file's pages when they could be counted).
#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;
class QSpinBox;

class CReplacePagesDlg : public QDialog {
    Q_OBJECT
public:
    // from and to: the document's pages to replace, zero-based.
    CReplacePagesDlg(int pageCount, const QString& title, int from, int to, QWidget* parent = nullptr);

    int m_nFrom = 0;
    int m_nTo = 0;
    int m_nSourceFrom = 0;
    int m_nSourceTo = 0;
    int m_nSourcePageCount = 0;  // 0 while the file's pages are not known
    QString m_strSourcePath;

    QSpinBox* FromBox() const { return m_from; }
    QSpinBox* ToBox() const { return m_to; }
    QSpinBox* SourceFromBox() const { return m_sourceFrom; }
    QSpinBox* SourceToBox() const { return m_sourceTo; }
    QPushButton* BrowseButton() const { return m_browse; }
    QPushButton* OkButton() const { return m_ok; }
    // The open-file chooser and the messages; the program's own unless replaced.
    void SetFileChooser(std::function<QString()> chooser) { m_chooseFile = std::move(chooser); }
    void SetMessageSink(std::function<void(const QString&)> sink) { m_message = std::move(sink); }

public Q_SLOTS:
    void accept() override;

private:
    void OnBrowse();
    void KeepOrdered(QSpinBox* first, QSpinBox* last, bool firstMoved);

    QSpinBox* m_from;
    QSpinBox* m_to;
    QSpinBox* m_sourceFrom;
    QSpinBox* m_sourceTo;
    QLabel* m_fileName;
    QLabel* m_sourceCount;
    QPushButton* m_browse;
    QPushButton* m_ok = nullptr;
    std::function<QString()> m_chooseFile;
    std::function<void(const QString&)> m_message;
};
