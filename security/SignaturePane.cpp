#include "security/SignaturePane.h"

#include <algorithm>

#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "annotations/panes/PaneHideRules.h"
#include "contracts/IHost.h"
#include "security/PlaceSignDlg.h"
#include "security/SignSlotButton.h"
#include "security/SignatureStore.h"
#include "services/LangService.h"
#include "uikit/PdfIcon.h"
#include "uikit/SkinImageCache.h"

namespace {
constexpr int kWidth = 216;
constexpr int kSlotWidth = 183;
constexpr int kSlotHeight = 50;
constexpr int kSlotGap = 8;
constexpr int kTop = 34;
}  // namespace

QImage CSignaturePane::MakeNoSignaturePicture(const QString& path, const QSize& size)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::white);
    const QImage skin = LoadPdfIcon(path, size.width(), size.height());
    if (!skin.isNull()) {
        QPainter painter(&picture);
        painter.drawImage(0, 0, skin);
    }
    return picture;
}

CSignaturePane::CSignaturePane(IHost* host, QWidget* parent)
    : QWidget(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint), m_host(host)
{
    m_rules = new CPaneHideRules(this);
    m_rules->SetHideOnLeave(true);
    // The button's text decides the pane's width when it is longer than the pane (a longer
    // language), so it is never cut.
    m_new = new QPushButton(LangText(65301), this);
    m_new->setStyleSheet(QStringLiteral("QPushButton { background: #C08FFF; color: #FAFAFA; border: none; padding: 4px 10px; }"
                                        "QPushButton:hover { background: #D3B1FF; }"));
    const int buttonWidth = std::max(kWidth - 60, m_new->sizeHint().width());
    const int width = std::max(kWidth, buttonWidth + 30);
    // The title and the hint take the height their script needs (taller faces, wrapped lines);
    // what lies below them moves down.
    m_title = new QLabel(LangText(65300), this);
    const int titleHeight = std::max(20, m_title->sizeHint().height());
    m_title->setGeometry(15, 8, width - 30, titleHeight);
    const int top = std::max(kTop, 8 + titleHeight + 6);
    for (int i = 0; i < 5; ++i) {
        m_slots[i] = new CSignSlotButton(this);
        m_slots[i]->setGeometry((width - kSlotWidth) / 2, top + i * (kSlotHeight + kSlotGap), kSlotWidth, kSlotHeight);
        connect(m_slots[i], &QAbstractButton::clicked, this, [this, i] { Choose(i); });
    }
    m_noSignatureRect = QRect((width - (kWidth - 80)) / 2, top + 60, kWidth - 80, 70);
    m_hint = new QLabel(LangText(65302).arg(CSignatureStore::kSlots), this);
    m_hint->setWordWrap(true);
    m_hint->setAlignment(Qt::AlignCenter);
    const int hintHeight = std::max(48, m_hint->heightForWidth(width - 30));
    m_hint->setGeometry(15, m_noSignatureRect.bottom() + 10, width - 30, hintHeight);
    const int bottom = std::max(top + 5 * (kSlotHeight + kSlotGap), m_hint->geometry().bottom() + 1);
    m_new->setGeometry((width - buttonWidth) / 2, bottom + 6, buttonWidth, 26);
    connect(m_new, &QPushButton::clicked, this, [this] { CreateNew(); });
    resize(width, bottom + 44);
    m_noSignature = MakeNoSignaturePicture(SkinPath(QStringLiteral("Sign\\nosigner.pdf")), m_noSignatureRect.size());
    ScanStore();
}

void CSignaturePane::SetCommand(unsigned commandId)
{
    m_rules->SetCommand(int(commandId));
}

void CSignaturePane::SetView(COrvEdt_PDFView* view)
{
    m_rules->SetView(view, true);
}

int CSignaturePane::ScanStore()
{
    const QList<QString> files = CSignatureStore::Slots(CSignatureStore::Folder());
    m_count = 0;
    for (int i = 0; i < 5; ++i) {
        m_slots[i]->SetFile(files.value(i));
        m_count += files.value(i).isEmpty() ? 0 : 1;
    }
    for (CSignSlotButton* slot : m_slots)
        slot->setVisible(m_count > 0);
    m_hint->setVisible(m_count == 0);
    update();
    return m_count;
}

void CSignaturePane::Choose(int index)
{
    const QString path = m_slots[index]->File();
    if (path.isEmpty())
        return;
    hide();
    if (m_host)
        m_host->PlaceSignatureFile(&path);
}

void CSignaturePane::CreateNew()
{
    hide();
    CPlaceSignDlg dialog(window() == this ? parentWidget() : window());
    if (dialog.exec() != QDialog::Accepted || dialog.ResultPath().isEmpty())
        return;
    ScanStore();
    const QString path = dialog.ResultPath();
    if (m_host)
        m_host->PlaceSignatureFile(&path);
}

void CSignaturePane::showEvent(QShowEvent* event)
{
    ScanStore();
    QWidget::showEvent(event);
    m_rules->Start();
}

void CSignaturePane::hideEvent(QHideEvent* event)
{
    m_rules->Stop();
    QWidget::hideEvent(event);
}

void CSignaturePane::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), Qt::white);
    painter.setPen(QPen(QColor(228, 228, 228), 2));
    painter.setBrush(QColor(0xF0, 0xF0, 0xF0));
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 8, 8);
    if (m_count == 0)
        painter.drawImage(m_noSignatureRect.topLeft(), m_noSignature);
}
