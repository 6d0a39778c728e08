#include "home/cloud/CloudPageWnd.h"

#include "home/cloud/CloudFileListWnd.h"
#include "home/cloud/CloudUploadArea.h"

#include <QVBoxLayout>

CCloudPageWnd::CCloudPageWnd(CStartPageServices* services, CThumbnailCache* thumbnails, QWidget* parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 30, 40, 20);
    layout->setSpacing(24);
    auto* area = new CCloudUploadArea(this);
    m_uploadArea = area;
    layout->addWidget(area);
    m_list = new CCloudFileListWnd(services, thumbnails, this);
    layout->addWidget(m_list, 1);
    connect(area, &CCloudUploadArea::Clicked, m_list, &CCloudFileListWnd::OnUpload);
}
