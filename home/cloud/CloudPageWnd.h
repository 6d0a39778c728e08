#pragma once
// The start page's cloud documents: a wide upload area across the top and the cloud list below.
#include <QWidget>

class CCloudFileListWnd;
class CThumbnailCache;
struct CStartPageServices;

class CCloudPageWnd : public QWidget {
    Q_OBJECT
public:
    CCloudPageWnd(CStartPageServices* services, CThumbnailCache* thumbnails, QWidget* parent);
    CCloudFileListWnd* List() const { return m_list; }
    QWidget* UploadArea() const { return m_uploadArea; }

private:
    QWidget* m_uploadArea = nullptr;
    CCloudFileListWnd* m_list = nullptr;
};
