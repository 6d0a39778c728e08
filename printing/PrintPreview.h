#pragma once
// The print dialog's live preview: one planned sheet as it will print (pages, borders, cut marks,
// labels, grey), fitted into the control. The sheet is recorded with the engine when it is
// asked for and drawn into a picture on the preview's own thread; until that picture arrives the
// last one stays on screen.
#include <QImage>
#include <QSizeF>
#include <QWidget>

#include <memory>

#include "printing/PrintPlan.h"

class CPreviewWorker;
class IPD_Document;

class CPrintPreview : public QWidget {
    Q_OBJECT

public:
    explicit CPrintPreview(QWidget* parent = nullptr);
    ~CPrintPreview() override;

    // Shows sheet (sheetSize in points) of document; name is the document name of labels.
    void ShowSheet(IPD_Document* document, const PrintSheet& sheet, const QSizeF& sheetSize,
                   const PrintSettings& settings, const QString& name);
    // An empty paper: nothing to print.
    void ShowEmpty(const QSizeF& sheetSize);

    // The picture on screen and whether it is the one last asked for.
    QImage Picture() const { return m_picture; }
    bool IsCurrent() const { return m_shownRequest == m_request; }
    // Where the paper lies in the control.
    QRect PaperRect() const;

    QSize sizeHint() const override { return QSize(300, 380); }

Q_SIGNALS:
    // The picture asked for last is on screen.
    void pictureShown();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Request();
    void Receive(int request, const QImage& image);

    IPD_Document* m_document = nullptr;
    PrintSheet m_sheet;
    QSizeF m_sheetSize;
    PrintSettings m_settings;
    QString m_name;
    bool m_empty = true;
    int m_request = 0;
    int m_shownRequest = 0;
    QImage m_picture;
    std::unique_ptr<CPreviewWorker> m_worker;
};
