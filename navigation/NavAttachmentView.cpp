/*
 * Shows the attachments of one document as a column of cards and carries out the commands on them.
 * OnInitialUpdate creates the attachment manager, and card i stands for the manager's attachment
 * i, so the cards, the selection and the manager have to change together. A command from the title
 * bar passes through RunCommand to its handler, which talks to the user through the replaceable
 * functions in m_prompts. Handlers that can change a card call LayOut again. LayOut stores the
 * rectangles in list coordinates, and CardRect takes off the scroll position for painting and hit
 * testing.
 */
#include "navigation/NavAttachmentView.h"

#include <algorithm>

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QUrl>
#include <QWheelEvent>

#include <algorithm>

#include "contracts/IHost.h"
#include "contracts/CommandIds.h"
#include "contracts/IDocument.h"
#include "navigation/AttachmentOpenPolicy.h"
#include "navigation/NavIconButton.h"
#include "navigation/NavPaneTitleBar.h"
#include "navigation/NavText.h"
#include "services/LangService.h"
#include "services/PdfDate.h"
#include "uikit/PdfIcon.h"
#include "uikit/SkinImageCache.h"

namespace {

// The functions hold owner as a plain pointer, so they must not be called after that widget is
// gone. The view passes itself and keeps the result as a member, which ties the two lifetimes
// together.
CAttachmentPrompts DefaultPrompts(QWidget* owner)
{
    CAttachmentPrompts prompts;
    prompts.chooseFilesToAdd = [owner] { return QFileDialog::getOpenFileNames(owner); };
    prompts.chooseSavePath = [owner](const QString& proposed) {
        return QFileDialog::getSaveFileName(owner, QString(), QDir::home().filePath(proposed));
    };
    prompts.editDescription = [owner](const QString& current, QString* edited) {
        // A cancelled dialog still writes to edited, so a caller has to look at the returned flag
        // before it uses the text.
        bool ok = false;
        *edited = QInputDialog::getText(owner, LangText(62040), LangText(62041), QLineEdit::Normal, current, &ok);
        return ok;
    };
    // Every question here hands a file of the document on or throws work away: Enter says No.
    prompts.confirm = [owner](const QString& text) {
        return QMessageBox::question(owner, QStringLiteral("OrvendPDF"), text, QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) == QMessageBox::Yes;
    };
    prompts.message = [owner](const QString& text) {
        QMessageBox::information(owner, QStringLiteral("OrvendPDF"), text);
    };
    prompts.openExternally = [](const QString& path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };
    return prompts;
}

// An invalid time gives an empty string. This happens with birthTime on file systems that record
// no creation time, and OnAdd then passes a null date.
QString PdfDateOf(const QDateTime& time)
{
    return time.isValid() ? CPdfDate(time.toLocalTime()).Format() : QString();
}

}  // namespace

COrvEdt_NavAttachmentView::COrvEdt_NavAttachmentView(const CNavContext& context, QWidget* parent)
    : CNavPane(context, parent), m_scrollBar(new QScrollBar(Qt::Vertical, this)), m_prompts(DefaultPrompts(this))
{
    // With this attribute Qt does not erase the background, so paintEvent has to fill the whole
    // widget itself, even when there is no manager and no card to draw.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, move events arrive only while a button is held down, and the hover colour
    // would not follow the pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    m_titleFont.setPixelSize(16);
    m_smallFont.setPixelSize(14);
    m_icon = LoadPdfIcon(SkinPath(QStringLiteral("FileItemTools\\fileIcon.pdf")), 24, 24);
    // Scrolling needs only a repaint, as the stored rectangles do not depend on the scroll
    // position.
    connect(m_scrollBar, &QScrollBar::valueChanged, this, [this] { update(); });
}

COrvEdt_NavAttachmentView::~COrvEdt_NavAttachmentView() = default;

CNavPaneTitleBar* COrvEdt_NavAttachmentView::CreateHeader(QWidget* parent)
{
    auto* header = new CNavPaneTitleBar(parent);
    auto* options = new QMenu(header);
    options->addAction(LangText(62042))->setData(cmd::kAttachmentMenuOpen);
    options->addAction(LangText(62043))->setData(cmd::kAttachmentMenuAdd);
    options->addAction(LangText(62044))->setData(cmd::kAttachmentMenuSaveAs);
    options->addAction(LangText(34346))->setData(cmd::kAttachmentMenuDelete);
    options->addSeparator();
    options->addAction(LangText(34344))->setData(cmd::kAttachmentMenuEditDescription);
    header->AddButton(cmd::kNavPaneOptions, "Navagation\\Options.pdf", NavText(34324), options);
    header->AddButton(cmd::kAttachmentAdd, "Navagation\\Attachment\\AddAttach.pdf", NavText(34342));
    header->AddButton(cmd::kAttachmentOpen, "Navagation\\Attachment\\OpenAttach.pdf", NavText(34343));
    header->AddButton(cmd::kAttachmentEditDescription, "Navagation\\Attachment\\EditComment.pdf", NavText(34344));
    header->AddButton(cmd::kAttachmentSaveAs, "Navagation\\Attachment\\SaveAttach.pdf", NavText(34345));
    header->AddButton(cmd::kAttachmentDelete, "Navagation\\Del.pdf", NavText(34346));
    connect(header, &CNavPaneTitleBar::commandTriggered, this, &COrvEdt_NavAttachmentView::RunCommand);
    // The header is remembered before EnableCommands runs, because that method finds the buttons
    // through m_header and does nothing while it is null.
    m_header = header;
    EnableCommands();
    return header;
}

// The button and the menu entry of a command have separate ids but share one handler. Ids without
// a case, such as that of the options button, are ignored.
void COrvEdt_NavAttachmentView::RunCommand(unsigned id)
{
    switch (id) {
    case cmd::kAttachmentAdd:
    case cmd::kAttachmentMenuAdd: OnAdd(); break;
    case cmd::kAttachmentOpen:
    case cmd::kAttachmentMenuOpen: OnOpen(); break;
    case cmd::kAttachmentEditDescription:
    case cmd::kAttachmentMenuEditDescription: OnEditDescription(); break;
    case cmd::kAttachmentSaveAs:
    case cmd::kAttachmentMenuSaveAs: OnSaveAs(); break;
    case cmd::kAttachmentDelete:
    case cmd::kAttachmentMenuDelete: OnDelete(); break;
    default: break;
    }
}

// Enables the four buttons that act on the selected card. Adding needs no selection, so its button
// is left alone. Call this after each change of m_selected.
void COrvEdt_NavAttachmentView::EnableCommands()
{
    if (!m_header)
        return;
    const bool selected = m_selected >= 0;
    for (unsigned id :
         {cmd::kAttachmentOpen, cmd::kAttachmentEditDescription, cmd::kAttachmentSaveAs, cmd::kAttachmentDelete})
        if (CNavIconButton* button = m_header->FindButton(id))
            button->setEnabled(selected);
}

QString COrvEdt_NavAttachmentView::DateTextOf(int index) const
{
    // A date read from nothing would be the current time (a CPdfDate starts from now): an
    // attachment without a date, or with one that holds no year, shows none.
    const QByteArray text = QByteArray(m_manager ? m_manager->GetDateString(index) : nullptr).trimmed();
    // The prefix is dropped for the year check only; CPdfDate gets the whole text. "D:20240131"
    // leaves "20240131", which begins with four digits and passes, while a bare "D:" leaves
    // nothing and gives an empty string.
    const QByteArray digits = text.startsWith("D:") ? text.mid(2) : text;
    if (digits.size() < 4 || !std::all_of(digits.begin(), digits.begin() + 4, [](char c) { return c >= '0' && c <= '9'; }))
        return QString();
    return CPdfDate::FormatForDisplay(CPdfDate(text.constData()), false, false);
}

// Runs again each time the pane is shown. An existing manager ends the call, so the cards and the
// selection survive. If the engine document or the manager could not be had, m_manager stays null
// and the next showing tries again.
void COrvEdt_NavAttachmentView::OnInitialUpdate()
{
    IDocument* document = m_context.document;
    IPD_Document* engine = document ? document->GetEngineDocument() : nullptr;
    if (m_manager || !engine)
        return;
    m_manager.reset(PDSDK_CreateAttachmentMgr(engine));
    if (!m_manager)
        return;
    m_cards.clear();
    for (int i = 0; i < m_manager->CountAttachments(1); ++i)
        m_cards.append(Card{});
    LayOut();
}

// Both divisions drop the remainder: 1,048,575 bytes give "1023 KB", 1,572,864 bytes give "1 MB"
// and 500 bytes give "0 KB". A negative size also shows as "0 KB".
QString COrvEdt_NavAttachmentView::SizeText(int64_t bytes)
{
    const int64_t kb = bytes / 1024, mb = kb / 1024;
    return mb >= 1 ? QStringLiteral("%1 MB").arg(mb) : QStringLiteral("%1 KB").arg(std::max<int64_t>(kb, 0));
}

// Adds up the same rows and gaps that paintEvent draws, so a change to one needs the same change
// in the other. With a one-line name, a small font line of 17 pixels and neither description nor
// page, the height is 12 + 24 + 8 + 17 + 4 + 8 = 73. The manager must exist, as it is used
// unchecked.
int COrvEdt_NavAttachmentView::MeasureCard(int index) const
{
    const QFontMetrics title(m_titleFont), small(m_smallFont);
    // Takes off the scroll bar, the left margin, the icon, its gap and the right margin. A pane
    // 300 wide with a 16 pixel bar leaves 232. The description is painted 28 pixels wider than
    // this, so its measured height is on the generous side.
    const int textWidth = std::max(1, width() - m_scrollBar->sizeHint().width() - 12 - 24 - 4 - 12);
    const QString name = QString::fromUtf8(m_manager->GetFileName(index));
    int h =
        12 + std::max(title.boundingRect(QRect(0, 0, textWidth, 10000), Qt::TextWrapAnywhere, name).height(), 24) + 8;
    h += small.height() + 4;
    const QString description = QString::fromUtf8(m_manager->GetDescription(index));
    if (!description.isEmpty())
        h += small.boundingRect(QRect(0, 0, textWidth, 10000), Qt::TextWordWrap, description).height() + 4;
    if (m_manager->GetPageIndex(index) >= 0)
        h += small.height() + 4;
    return h + 8;
}

// Stacks the cards from the top and sets the scroll range to what does not fit. QScrollBar pulls
// its value into the new range, so the list does not stay scrolled past its end after a card is
// deleted.
void COrvEdt_NavAttachmentView::LayOut()
{
    const int cardWidth = std::max(1, width() - m_scrollBar->sizeHint().width());
    int y = 12;
    for (int i = 0; i < m_cards.size(); ++i) {
        m_cards[i].rect = QRect(0, y, cardWidth, m_manager ? MeasureCard(i) : 40);
        // QRect::bottom() is the last row inside the rectangle, so adding 2 leaves one empty row.
        // A card at 12 with height 73 ends at row 84, and the next one starts at 86.
        y = m_cards[i].rect.bottom() + 2;
    }
    // The cards scroll when they are taller than the pane.
    m_scrollBar->setRange(0, std::max(0, y - height()));
    m_scrollBar->setPageStep(std::max(1, height()));
    m_scrollBar->setSingleStep(24);
    update();
}

// Gives client coordinates: with the bar at 100, a card stored at y 112 is returned at y 12. An
// index outside the list gives an empty rectangle.
QRect COrvEdt_NavAttachmentView::CardRect(int index) const
{
    if (index < 0 || index >= m_cards.size())
        return QRect();
    return m_cards[index].rect.translated(0, -m_scrollBar->value());
}

int COrvEdt_NavAttachmentView::CardAt(const QPoint& point) const
{
    for (int i = 0; i < m_cards.size(); ++i)
        if (CardRect(i).contains(point))
            return i;
    return -1;
}

// Keeps m_selected either at -1 or at a valid index, which the command handlers rely on. CardAt
// returns -1 for a point between or below the cards, so a click there clears the selection.
void COrvEdt_NavAttachmentView::Select(int index)
{
    m_selected = (index >= 0 && index < m_cards.size()) ? index : -1;
    EnableCommands();
    update();
}

void COrvEdt_NavAttachmentView::resizeEvent(QResizeEvent* event)
{
    CNavPane::resizeEvent(event);
    const int barWidth = m_scrollBar->sizeHint().width();
    m_scrollBar->setGeometry(width() - barWidth, 0, barWidth, height());
    // Card heights depend on how the text wraps at the new width, so they are all measured again.
    LayOut();
}

void COrvEdt_NavAttachmentView::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    if (event->button() == Qt::LeftButton)
        Select(CardAt(event->position().toPoint()));
}

void COrvEdt_NavAttachmentView::mouseMoveEvent(QMouseEvent* event)
{
    const int hovered = CardAt(event->position().toPoint());
    if (hovered != m_hovered) {
        m_hovered = hovered;
        update();
    }
}

void COrvEdt_NavAttachmentView::leaveEvent(QEvent* event)
{
    m_hovered = -1;
    update();
    CNavPane::leaveEvent(event);
}

void COrvEdt_NavAttachmentView::wheelEvent(QWheelEvent* event)
{
    // A positive delta means the wheel was turned away from the user, which has to lower the
    // value. setValue keeps the result within the range.
    m_scrollBar->setValue(m_scrollBar->value() - event->angleDelta().y());
    event->accept();
}

void COrvEdt_NavAttachmentView::keyPressEvent(QKeyEvent* event)
{
    if (!ForwardViewKey(event->key(), event->modifiers()))
        CNavPane::keyPressEvent(event);
}

void COrvEdt_NavAttachmentView::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0xF5, 0xF7, 0xFA));
    if (!m_manager)
        return;
    for (int i = 0; i < m_cards.size(); ++i) {
        const QRect r = CardRect(i);
        if (!r.intersects(rect()))
            continue;
        // The hover colour is tested first, so a selected card under the pointer looks hovered,
        // not selected.
        painter.fillRect(r,
                         i == m_hovered        ? QColor(220, 220, 220)
                             : i == m_selected ? QColor(196, 198, 200)
                                               : QColor(245, 247, 250));
        if (!m_icon.isNull())
            painter.drawImage(r.left() + 12, r.top() + 12, m_icon);
        const int x = r.left() + 12 + 24 + 4;
        int y = r.top() + 12;
        painter.setPen(QColor(92, 92, 92));
        painter.setFont(m_titleFont);
        const QString name = QString::fromUtf8(m_manager->GetFileName(i));
        const QRect nameRect = painter.boundingRect(QRect(x, y, r.right() - 12 - x, 10000), Qt::TextWrapAnywhere, name);
        // The name gets at least the height of the icon and is centred in it, so a single line
        // sits level with the icon's middle.
        painter.drawText(QRect(x, y, r.right() - 12 - x, std::max(24, nameRect.height())),
                         Qt::TextWrapAnywhere | Qt::AlignVCenter, name);
        y += std::max(24, nameRect.height()) + 8;
        painter.setFont(m_smallFont);
        const int line = painter.fontMetrics().height();
        const QString size = SizeText(m_manager->GetDataSize(i));
        painter.drawText(QRect(r.left() + 12, y, r.width() - 15 - 12, line), Qt::AlignRight | Qt::TextSingleLine, size);
        const QString date = DateTextOf(i);
        // The date may use what the size text leaves free. On a card 284 wide with a size text of
        // 40, that is 284 - 12 - 40 - 24 = 208, which ends 9 pixels before the size begins. A
        // longer date is cut with an ellipsis.
        const int dateWidth = r.width() - 12 - painter.fontMetrics().horizontalAdvance(size) - 24;
        painter.drawText(QRect(r.left() + 12, y, dateWidth, line), Qt::TextSingleLine,
                         painter.fontMetrics().elidedText(date, Qt::ElideRight, dateWidth));
        y += line + 4;
        const QString description = QString::fromUtf8(m_manager->GetDescription(i));
        if (!description.isEmpty()) {
            painter.setPen(QColor(0, 0, 204));
            const QRect box(r.left() + 12, y, r.width() - 24, r.bottom() - y);
            const QRect used = painter.boundingRect(box, Qt::TextWordWrap, description);
            painter.drawText(box, Qt::TextWordWrap, description);
            y += used.height() + 4;
        }
        // Page indexes count from 0 and are shown from 1. For a negative index no line is drawn,
        // and MeasureCard reserves none.
        if (const int page = m_manager->GetPageIndex(i); page >= 0)
            painter.drawText(QRect(r.left() + 12, y, r.width() - 24, line), Qt::TextSingleLine,
                             NavText(34335) + QStringLiteral(" %1").arg(page + 1));
    }
}

void COrvEdt_NavAttachmentView::OnAdd()
{
    IDocument* document = m_context.document;
    if (!m_manager || !document)
        return;
    bool added = false;
    for (const QString& path : m_prompts.chooseFilesToAdd()) {
        const QFileInfo file(path);
        if (!file.isFile() || !file.isReadable())
            continue;
        // The two byte arrays are named variables because AddAttachment receives pointers into
        // them, which must stay valid during the call.
        const QByteArray created = PdfDateOf(file.birthTime()).toUtf8();
        const QByteArray modified = PdfDateOf(file.lastModified()).toUtf8();
        const int index = m_manager->AddAttachment(QFile::encodeName(path).constData(), "",
                                                   created.isEmpty() ? nullptr : created.constData(),
                                                   modified.isEmpty() ? nullptr : modified.constData());
        if (index < 0)
            continue;
        added = true;
        // Extends the list until the returned index has a card: with three cards and index 3, one
        // is appended. A card holds only its rectangle, which LayOut fills in below.
        while (m_cards.size() <= index)
            m_cards.append(Card{});
    }
    if (added)
        document->SetModified(1);
    LayOut();
}

void COrvEdt_NavAttachmentView::OnDelete()
{
    IDocument* document = m_context.document;
    if (!m_manager || !document || m_selected < 0)
        return;
    // A result other than 0 means the attachment was not deleted, so its card stays too.
    if (m_manager->DeleteAttachment(m_selected) != 0)
        return;
    m_cards.removeAt(m_selected);
    // The attachments behind the deleted one move down by one, so an old index would now name a
    // different file. Both indexes are cleared for that reason.
    m_selected = -1;
    m_hovered = -1;
    document->SetModified(1);
    EnableCommands();
    LayOut();
}

void COrvEdt_NavAttachmentView::OnEditDescription()
{
    IDocument* document = m_context.document;
    if (!m_manager || !document || m_selected < 0)
        return;
    QString edited;
    // An empty text is treated like a cancel and leaves the description as it was.
    if (!m_prompts.editDescription(QString::fromUtf8(m_manager->GetDescription(m_selected)), &edited) ||
        edited.isEmpty())
        return;
    if (m_manager->SetDescription(m_selected, edited.toUtf8().constData()) == 0)
        document->SetModified(1);
    LayOut();
}

void COrvEdt_NavAttachmentView::OnSaveAs()
{
    if (!m_manager || m_selected < 0)
        return;
    const QString proposed = QString::fromStdString(PDSDK_SafeAttachmentName(m_manager->GetFileName(m_selected)));
    const QString path = m_prompts.chooseSavePath(proposed);
    if (path.isEmpty())
        return;
    // Writing a copy does not change the document, so it is not marked modified here; only a
    // failure is reported.
    if (m_manager->SaveToFile(m_selected, QFile::encodeName(path).constData()) != 0)
        m_prompts.message(LangText(62045).arg(path));
}

// Classifies the attachment by name and first bytes, and refuses it or asks the user before
// anything is written to disk. Only then is the copy saved and handed on.
void COrvEdt_NavAttachmentView::OnOpen()
{
    if (!m_manager || m_selected < 0)
        return;
    const QString name = QString::fromStdString(PDSDK_SafeAttachmentName(m_manager->GetFileName(m_selected)));
    const int64_t size = m_manager->GetDataSize(m_selected);
    // Reads at most the first 4096 bytes: a file of 10,000 bytes gives 4096, one of 300 gives 300,
    // and a size of 0 or less gives an empty head. A failed read also empties it, so Classify does
    // not see the filler zeros.
    QByteArray head(int(std::clamp<int64_t>(size, 0, 4096)), '\0');
    if (!head.isEmpty() && m_manager->ReadData(m_selected, head.data(), head.size()) < 0)
        head.clear();
    const AttachmentOpenPolicy::Kind kind = AttachmentOpenPolicy::Classify(name, head);
    if (kind == AttachmentOpenPolicy::kRefused) {
        m_prompts.message(LangText(62046).arg(name));
        return;
    }
    if (kind == AttachmentOpenPolicy::kOther && !m_prompts.confirm(LangText(62047).arg(name)))
        return;
    // A private folder (mode 0700) of this pane's, removed with it.
    if (!m_temporary) {
        // The folder is made once and shared by later opens. If it cannot be made, the pointer is
        // reset so that the next attempt starts afresh.
        m_temporary = std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("orvendpdf_XXXXXX")));
        if (!m_temporary->isValid()) {
            m_temporary.reset();
            m_prompts.message(LangText(62048).arg(name));
            return;
        }
    }
    const QString path = QDir(m_temporary->path()).filePath(name);
    // Copies are named after the attachment, so opening one of the same name again replaces the
    // earlier copy. A missing file is no error here.
    QFile::remove(path);
    if (m_manager->SaveToFile(m_selected, QFile::encodeName(path).constData()) != 0) {
        m_prompts.message(LangText(62048).arg(name));
        return;
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (kind == AttachmentOpenPolicy::kPdf) {
        if (m_context.host)
            m_context.host->OpenDocumentFile(path);
    } else {
        m_prompts.openExternally(path);
    }
}
