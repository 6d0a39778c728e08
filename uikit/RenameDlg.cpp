#include "uikit/RenameDlg.h"

#include <algorithm>

#include <QLabel>

#include "services/LangService.h"
#include "uikit/FlatEdit.h"
#include "uikit/SkinButton.h"
#include "uikit/ButtonRow.h"

namespace {
// The template (278 × 84 dialog units) in pixels, below the 50-pixel caption.
const QSize kClientSize(417, 137);
}  // namespace

CRenameDlg::CRenameDlg(QWidget* parent) : COwnCaptionDialog(parent)
{
    setWindowTitle(LoadLangString("OrvendPDF", 32995));
    setFixedSize(kClientSize.width() + 2 * kFrameWidth, kClientSize.height() + kCaptionHeight + kFrameWidth);
    SetTitleLeft(12);
    QFont captionFont = font();
    captionFont.setPixelSize(18);
    captionFont.setWeight(QFont::Bold);
    SetTitleFont(captionFont);
    const QRect client = contentsRect();
    m_label = new QLabel(LoadLangString("OrvendPDF", 34612), this);
    m_label->setGeometry(client.x() + 10, client.y() + 8, 393, std::max(18, m_label->sizeHint().height()));
    m_edit = new CFlatEdit(this);
    // Under the label, however tall its script makes it.
    m_edit->setGeometry(client.x() + 10, std::max(client.y() + 32, m_label->geometry().bottom() + 4), 393, 26);
    m_ok = new CSkinButton(LoadLangString("OrvendPDF", 34603), this);
    m_ok->setGeometry(client.x() + 261, client.y() + 100, 75, 24);
    m_ok->SetBkColors(CSkinButton::kPrimaryBkNormal, CSkinButton::kPrimaryBkHover, CSkinButton::kPrimaryBkDisabled);
    m_ok->SetTextColors(CSkinButton::kPrimaryTextNormal, CSkinButton::kPrimaryTextHover,
                        CSkinButton::kPrimaryTextDisabled);
    m_cancel = new CSkinButton(LoadLangString("OrvendPDF", 34604), this);
    m_cancel->setGeometry(client.x() + 339, client.y() + 100, 75, 24);
    m_cancel->SetBkColors(CSkinButton::kSecondaryBkNormal, CSkinButton::kSecondaryBkHover,
                          CSkinButton::kSecondaryBkDisabled);
    m_cancel->SetTextColors(CSkinButton::kSecondaryText, CSkinButton::kSecondaryText, CSkinButton::kSecondaryText);
    m_edit->SetBorder(1, 0xFFFFFF, 0xFFFFFF);
    // Under the edit's right end, as wide as their captions need.
    PlaceButtonRow({m_ok, m_cancel}, client.x() + 414, client.y() + 100, 75, 24, 3);
    connect(m_edit, &QLineEdit::textChanged, this, &CRenameDlg::OnNameChanged);
    connect(m_ok, &QAbstractButton::clicked, this, &CRenameDlg::OnOK);
    connect(m_cancel, &QAbstractButton::clicked, this, [this] { done(IDCANCEL); });
}

void CRenameDlg::showEvent(QShowEvent* event)
{
    COwnCaptionDialog::showEvent(event);
    if (m_initialised)
        return;
    m_initialised = true;
    // The given name, all but its last character selected, with OK off until the name changes.
    m_edit->setText(m_name);
    m_edit->setSelection(0, std::max<int>(0, int(m_name.size()) - 1));
    m_edit->setFocus();
    m_ok->setEnabled(false);
}

int CRenameDlg::DoModal()
{
    return exec() == IDOK ? IDOK : IDCANCEL;
}

void CRenameDlg::OnNameChanged()
{
    const QString text = m_edit->text();
    m_ok->setEnabled(!text.isEmpty() && text != m_name);
}

void CRenameDlg::OnOK()
{
    const QString text = m_edit->text();
    if (text.isEmpty())
        return;
    m_name = text;
    done(IDOK);
}
