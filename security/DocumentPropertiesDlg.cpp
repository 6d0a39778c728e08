#include "security/DocumentPropertiesDlg.h"

#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

#include "contracts/IDocument.h"
#include "contracts/IPage.h"
#include "engine/IPD_Creator.h"
#include "engine/IPD_Document.h"
#include "engine/IPD_Page.h"
#include "engine/PDSDK_Security.h"
#include "security/SecurityTabCards.h"
#include "services/InterfaceLocale.h"
#include "services/LangService.h"
#include "uikit/CardStatic.h"
#include "uikit/MaskWnd.h"
#include "uikit/SkinButton.h"
#include "uikit/SkinImageCache.h"

namespace {
const QSize kSize(600, 520);
const QRect kPageArea(20, 64, 560, 440);
const QRect kCardAreas[2] = {QRect(150, 12, 140, 36), QRect(310, 12, 140, 36)};
constexpr double kPointsPerInch = 72.0;
// Labels of the description rows, in Field order; the first five are edit boxes.
constexpr unsigned kFieldLabels[CDocumentPropertiesDlg::FieldCount] = {64434, 64435, 64436, 64437, 64438, 64439,
                                                                       64440, 64441, 64442, 64443, 64444};
constexpr const char* kInfoKeys[] = {"Title", "Author", "Subject", "Keywords", "CreationDate", "ModDate", "Producer"};

QLabel* SectionHeader(unsigned textId, QWidget* parent)
{
    auto* header = new QLabel(LangText(textId), parent);
    QFont bold = header->font();
    bold.setBold(true);
    header->setFont(bold);
    return header;
}

QString CipherName(int cipher, int keyBytes)
{
    switch (cipher) {
    case PD_CIPHER_RC4: return LangText(keyBytes <= 5 ? 64461 : 34317);
    case PD_CIPHER_AES: return LangText(34318);
    case PD_CIPHER_AES_256: return LangText(34319);
    default: return LangText(64460);
    }
}
}  // namespace

CDocumentPropertiesDlg::CDocumentPropertiesDlg(QWidget* owner) : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint)
{
    setFixedSize(kSize);
    setWindowTitle(LangText(64462));
}

CDocumentPropertiesDlg::~CDocumentPropertiesDlg()
{
    delete m_mask.data();
}

QString CDocumentPropertiesDlg::VersionOfHeader(const QByteArray& firstLine)
{
    QByteArray line = firstLine;
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    const qsizetype percent = line.indexOf('%');
    if (percent >= 0)
        line = line.mid(percent + 1);
    return QString::fromLatin1(line.left(7));
}

bool CDocumentPropertiesDlg::Allows(int restriction, int permissions, bool encrypted)
{
    const unsigned p = unsigned(permissions);
    const bool forms = p & (0x100 | 0x20 | 0x8);
    switch (restriction) {
    case Printing: return p & 0x4;
    case Changing: return p & 0x8;
    case Assembly: return p & (0x400 | 0x8);
    case Accessibility: return p & (0x10 | 0x200);
    case Copying: return p & 0x10;
    case Extraction: return (p & 0x8) && (p & 0x20);
    case Commenting: return p & 0x20;
    case FormFilling: return forms;
    case Signing: return forms && !encrypted;
    default: return false;
    }
}

void CDocumentPropertiesDlg::DoModal()
{
    QWidget* mainWindow = parentWidget() ? parentWidget()->window() : nullptr;
    if (mainWindow && !m_mask) {
        m_mask = new CMaskWnd();
        m_mask->Create(mainWindow);
    }
    Build();
    exec();
    delete m_mask.data();
    if (m_changeChosen && m_changeSettings)
        m_changeSettings();
}

void CDocumentPropertiesDlg::Build()
{
    const unsigned cardTexts[2] = {64430, 64431};
    MakeSecurityTabCards(this, kCardAreas, cardTexts, this, m_cards);
    m_pages[DescriptionTab] = BuildDescriptionPage();
    m_pages[SecurityTab] = BuildSecurityPage();
    for (QWidget* page : m_pages)
        page->setGeometry(kPageArea);
    const int tab = m_currentTab == SecurityTab ? SecurityTab : DescriptionTab;
    m_currentTab = -1;
    SelectTab(tab);
    setMouseTracking(true);
}

QWidget* CDocumentPropertiesDlg::BuildDescriptionPage()
{
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    grid->addWidget(SectionHeader(64432, page), 0, 0, 1, 2);
    IPD_Document* engine = m_document ? m_document->GetEngineDocument() : nullptr;
    QStringList values(FieldCount);
    if (m_document) {
        values[File] = m_document->GetPathName();
        values[Pages] = QString::number(m_document->GetPageCount());
        QFile file(values[File]);
        if (file.open(QIODevice::ReadOnly))
            values[Version] = VersionOfHeader(file.readLine(256));
        IPage* current = m_document->GetCurrentPage(nullptr);
        if (IPD_Page* enginePage = current ? current->GetEnginePage() : nullptr) {
            // The label names inches: the engine's points are converted.
            values[PageSize] = QStringLiteral("%1 × %2")
                                   .arg(LocaleNumber(enginePage->GetWidth() / kPointsPerInch, 2),
                                        LocaleNumber(enginePage->GetHeight() / kPointsPerInch, 2));
        }
    }
    if (engine) {
        const int infoFields[] = {Title, Author, Subject, Keywords, Created, Modified, Producer};
        for (int i = 0; i < 7; ++i)
            values[infoFields[i]] = QString::fromUtf8(engine->GetInfo(kInfoKeys[i]));
    }
    for (int field = 0; field < FieldCount; ++field) {
        const int row = field + 1 + (field >= Created ? 1 : 0);
        if (field == Created)
            grid->addWidget(SectionHeader(64433, page), row - 1, 0, 1, 2);
        grid->addWidget(new QLabel(LangText(kFieldLabels[field]), page), row, 0);
        QWidget* value = nullptr;
        if (field <= Keywords) {
            auto* edit = new QLineEdit(values[field], page);
            edit->setReadOnly(true);
            edit->setCursorPosition(0);
            value = edit;
        } else {
            value = new QLabel(values[field], page);
        }
        m_fields << value;
        grid->addWidget(value, row, 1);
    }
    grid->setColumnStretch(1, 1);
    return page;
}

unsigned CDocumentPropertiesDlg::SecurityMethodTextId(IPD_Document* engine, bool encrypted)
{
    if (!encrypted)
        return 34093;  // no protection
    // An empty owner password opens the file in other readers without any password, whatever
    // the open password: the file is what it is, readable by anyone.
    return PDSDK_IsOwnerPasswordEmpty(engine) ? kReadableByAnyoneTextId : 34092;
}

QWidget* CDocumentPropertiesDlg::BuildSecurityPage()
{
    auto* page = new QWidget(this);
    auto* grid = new QGridLayout(page);
    grid->addWidget(SectionHeader(64445, page), 0, 0, 1, 2);
    auto* note = new QLabel(LangText(64446), page);
    note->setWordWrap(true);
    grid->addWidget(note, 1, 0, 1, 2);
    IPD_Document* engine = m_document ? m_document->GetEngineDocument() : nullptr;
    int cipher = 0;
    int keyBytes = 0;
    int storedWord = PD_ALL_PERMISSIONS;
    const bool encrypted = engine && engine->GetEncryptionInfo(&cipher, &keyBytes, &storedWord);
    grid->addWidget(new QLabel(LangText(64447), page), 2, 0);
    m_securityMethod = new QLabel(LangText(SecurityMethodTextId(engine, encrypted)), page);
    grid->addWidget(m_securityMethod, 2, 1);
    grid->addWidget(new QLabel(LangText(64459), page), 3, 0);
    m_cipher = new QLabel(encrypted ? CipherName(cipher, keyBytes) : LangText(64460), page);
    grid->addWidget(m_cipher, 3, 1);
    m_change = new CSkinButton(LangText(64448), page);
    m_change->SetBkColors(0xE7E4E1, 0xD9D9D9, 0xF0F0F0);
    m_change->SetTextColors(0, 0, 0x969696);
    m_change->setMinimumHeight(28);
    grid->addWidget(m_change, 4, 1, Qt::AlignLeft);
    // Changing needs the owner's rights: the protection flow asks for them when missing.
    m_change->setEnabled(m_document != nullptr && engine != nullptr);
    connect(m_change, &QAbstractButton::clicked, this, [this] {
        m_changeChosen = true;
        accept();
    });
    grid->addWidget(SectionHeader(64449, page), 5, 0, 1, 2);
    // What the file stores, also when it was opened with the owner password.
    const int permissions = encrypted ? storedWord : PD_ALL_PERMISSIONS;
    for (int row = 0; row < RestrictionCount; ++row) {
        grid->addWidget(new QLabel(LangText(64450 + row), page), 6 + row, 0);
        auto* value = new QLabel(LangText(Allows(row, permissions, encrypted) ? 34090 : 34091), page);
        m_restrictions << value;
        grid->addWidget(value, 6 + row, 1);
    }
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(6 + RestrictionCount, 1);
    return page;
}

void CDocumentPropertiesDlg::SelectTab(int tab)
{
    if (tab == m_currentTab || !m_pages[0])
        return;
    m_currentTab = tab;
    for (int i = 0; i < 2; ++i) {
        m_cards[i]->SetSelected(i == tab);
        m_pages[i]->setVisible(i == tab);
    }
    update();
}

QString CDocumentPropertiesDlg::FieldText(int field) const
{
    QWidget* value = m_fields.value(field);
    if (auto* edit = qobject_cast<QLineEdit*>(value))
        return edit->text();
    if (auto* label = qobject_cast<QLabel*>(value))
        return label->text();
    return QString();
}

QString CDocumentPropertiesDlg::RestrictionText(int restriction) const
{
    QLabel* label = m_restrictions.value(restriction);
    return label ? label->text() : QString();
}

QString CDocumentPropertiesDlg::SecurityMethodText() const
{
    return m_securityMethod ? m_securityMethod->text() : QString();
}

QString CDocumentPropertiesDlg::CipherText() const
{
    return m_cipher ? m_cipher->text() : QString();
}

QRect CDocumentPropertiesDlg::CloseRect() const
{
    return QRect(width() - 52, 12, 32, 32);
}

bool CDocumentPropertiesDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
        for (int tab : {DescriptionTab, SecurityTab})
            if (watched == m_cards[tab])
                SelectTab(tab);
    return QDialog::eventFilter(watched, event);
}

void CDocumentPropertiesDlg::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && CloseRect().contains(event->position().toPoint())) {
        reject();
        return;
    }
    QDialog::mouseReleaseEvent(event);
}

void CDocumentPropertiesDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), QColor(0xF0, 0xF0, 0xF0));
    if (m_currentTab >= 0 && m_cards[m_currentTab]) {
        const QRect card = m_cards[m_currentTab]->geometry();
        painter.fillRect(card.adjusted(0, -12, 0, 12), Qt::white);
    }
    painter.fillRect(kPageArea, QColor(0xFA, 0xFA, 0xFA));
    painter.setPen(QPen(QColor(88, 88, 88), 2));
    const QRect cross = CloseRect().adjusted(8, 8, -8, -8);
    painter.drawLine(cross.topLeft(), cross.bottomRight());
    painter.drawLine(cross.topRight(), cross.bottomLeft());
}
