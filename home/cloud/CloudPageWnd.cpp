#include "home/cloud/CloudPageWnd.h"

#include "home/cloud/CloudFileListWnd.h"
#include "home/StartActionArea.h"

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
    CStartActionArea::Look look;
    look.picture = QStringLiteral("HomeTools/CloudUploadFile.pdf");
    look.titleId = 34460;
    look.hintId = 34461;
    look.ground = Qt::white;
    auto* area = new CStartActionArea(look, this);
    area->setObjectName(QStringLiteral("CloudUploadArea"));
    m_uploadArea = area;
    layout->addWidget(area);
    m_list = new CCloudFileListWnd(services, thumbnails, this);
    layout->addWidget(m_list, 1);
    connect(area, &CStartActionArea::Clicked, m_list, &CCloudFileListWnd::OnUpload);
}
