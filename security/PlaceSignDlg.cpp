#include "security/PlaceSignDlg.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "security/DrawSignWnd.h"
#include "security/ImgSignWnd.h"
#include "security/SignatureStore.h"
#include "services/LangService.h"
#include "uikit/LinkButton.h"

namespace {

std::function<QString(QWidget*)>& PictureChooser()
{
    static std::function<QString(QWidget*)> chooser;
    return chooser;
}

}  // namespace

void CPlaceSignDlg::SetPictureChooser(std::function<QString(QWidget*)> chooser)
{
    PictureChooser() = std::move(chooser);
}

QFont CPlaceSignDlg::SignatureFont(qreal dpiScale)
{
    QFont font(QStringLiteral("Segoe Script"));
    font.setStyleHint(QFont::Cursive);
    font.setPixelSize(static_cast<int>(96 * dpiScale + 0.5));
    font.setWeight(QFont::Black);
    return font;
}

QImage CPlaceSignDlg::RenderTypedText(const QString& text, const QFont& font)
{
    if (text.isEmpty())
        return QImage();
    const QFontMetrics metrics(font);
    // The advance may not cover a slanted script's last stroke: the ink's bounds widen it.
    const QRect ink = metrics.boundingRect(text);
    const int left = std::min(0, ink.left());
    const int width = std::max(metrics.horizontalAdvance(text), ink.right() + 1) - left;
    const int height = metrics.height();
    if (width <= 0 || height <= 0)
        return QImage();
    QImage picture(width, height, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(-left, metrics.ascent(), text);
    return picture;
}

CPlaceSignDlg::CPlaceSignDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(LangText(65303));
    setStyleSheet(QStringLiteral("CPlaceSignDlg { background: white; }"));
    auto* layout = new QVBoxLayout(this);
    auto* modes = new QHBoxLayout;
    auto* group = new QButtonGroup(this);
    const unsigned modeTexts[3] = {65306, 65307, 65308};
    modes->addStretch();
    for (int i = 0; i < 3; ++i) {
        auto* button = new QPushButton(LangText(modeTexts[i]), this);
        button->setCheckable(true);
        group->addButton(button, i);
        modes->addWidget(button);
        m_modes[i] = button;
    }
    modes->addStretch();
    layout->addLayout(modes);

    m_stack = new QStackedWidget(this);
    m_stack->setMinimumSize(920, 244);
    m_text = new QLineEdit(m_stack);
    m_text->setAlignment(Qt::AlignCenter);
    const qreal scale = screen() ? screen()->logicalDotsPerInch() / 96.0 : 1.0;
    m_text->setFont(SignatureFont(std::min<qreal>(scale, 2.0)));
    m_draw = new CDrawSignWnd(m_stack);
    m_picture = new CImgSignWnd(m_stack);
    m_stack->addWidget(m_text);
    m_stack->addWidget(m_draw);
    m_stack->addWidget(m_picture);
    layout->addWidget(m_stack, 1);

    auto* bottom = new QHBoxLayout;
    m_clear = new CLinkButton(LangText(65309), this);
    bottom->addWidget(m_clear);
    bottom->addStretch();
    auto* cancel = new QPushButton(LangText(65305), this);
    m_apply = new QPushButton(LangText(65304), this);
    m_apply->setDefault(true);
    bottom->addWidget(cancel);
    bottom->addWidget(m_apply);
    layout->addLayout(bottom);

    connect(group, &QButtonGroup::idClicked, this, [this](int id) {
        SetMode(static_cast<Mode>(id));
        if (id == kPicture)
            ChoosePicture();
    });
    connect(m_clear, &QAbstractButton::clicked, this, [this] { ClearCurrent(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_apply, &QPushButton::clicked, this, [this] { Apply(); });
    SetMode(kTyped);
}

QAbstractButton* CPlaceSignDlg::ModeButton(Mode mode) const
{
    return m_modes[mode];
}

void CPlaceSignDlg::SetMode(Mode mode)
{
    m_mode = mode;
    m_stack->setCurrentIndex(mode);
    m_modes[mode]->setChecked(true);
    m_stack->currentWidget()->setFocus();
}

void CPlaceSignDlg::ChoosePicture()
{
    const QString path = PictureChooser()
        ? PictureChooser()(this)
        : QFileDialog::getOpenFileName(this, QString(), QString(), LangText(65310));
    if (path.isEmpty())
        return;  // the canvas keeps what it showed
    if (!m_picture->SetImage(path))
        QMessageBox::warning(this, windowTitle(), LangText(65317).arg(QDir::toNativeSeparators(path)));
}

void CPlaceSignDlg::ClearCurrent()
{
    m_result.clear();
    switch (m_mode) {
    case kTyped: m_text->clear(); break;
    case kDrawn: m_draw->Clear(); break;
    case kPicture: m_picture->Clear(); break;
    }
}

QImage CPlaceSignDlg::CurrentPicture() const
{
    switch (m_mode) {
    case kTyped: return RenderTypedText(m_text->text().trimmed().isEmpty() ? QString() : m_text->text(), m_text->font());
    case kDrawn: return m_draw->Picture();
    case kPicture: return m_picture->Picture();
    }
    return QImage();
}

bool CPlaceSignDlg::Apply()
{
    const QImage picture = CurrentPicture();
    if (picture.isNull())
        return false;  // nothing to store yet: the dialog stays open
    QString error;
    const QString path = CSignatureStore::StorePicture(picture, &error);
    if (path.isEmpty()) {
        QMessageBox::warning(this, windowTitle(), error);
        return false;
    }
    m_result = path;
    accept();
    return true;
}
