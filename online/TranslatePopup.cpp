#include "online/TranslatePopup.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QThreadPool>
#include <QToolButton>
#include <QVBoxLayout>

#include "online/TranslateLanguages.h"
#include "online/TranslationKeysDlg.h"
#include "services/LangService.h"

namespace {

constexpr int kCopyText = 34184;
constexpr int kPinText = 34185;
constexpr int kCloseText = 34186;
constexpr int kNoKeyText = 65040;
constexpr int kUnreachableText = 65041;
constexpr int kTimedOutText = 65042;
constexpr int kBusyText = 65043;
constexpr int kRefusedText = 65044;
constexpr int kBadReplyText = 65045;
constexpr int kBadAddressText = 65046;
constexpr int kKeysText = 67110;

int IndexOf(QComboBox* box, int value)
{
    return box->findData(value);
}

// The requests' own workers. Not Qt's global pool: Qt's painting splits large fills and image
// conversions over that pool and waits for them on the window's thread, so requests waiting for
// a slow service there froze the window until they timed out. Owned by the application, whose
// end waits for the few requests still running (each stopped at once by its flag).
QThreadPool* RequestPool()
{
    static QPointer<QThreadPool> pool;
    if (!pool) {
        pool = new QThreadPool(qApp);
        pool->setMaxThreadCount(4);
    }
    return pool;
}

}  // namespace

CTranslatePopup::CTranslatePopup(QWidget* parent)
    : QFrame(parent), m_service(translate::kBaidu), m_sourceKey(translate::kDetectLanguage),
      m_targetKey(translate::kSimplifiedChinese)
{
    setObjectName(QStringLiteral("TranslatePopup"));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);

    m_serviceBox = MakeCombo("TranslateService");
    for (const translate::Choice& choice : translate::ServiceChoices())
        m_serviceBox->addItem(choice.text, choice.value);
    m_sourceBox = MakeCombo("TranslateSource");
    m_targetBox = MakeCombo("TranslateTarget");
    for (const translate::Choice& choice : translate::LanguageChoices()) {
        m_sourceBox->addItem(choice.text, choice.value);
        m_targetBox->addItem(choice.text, choice.value);
    }
    m_serviceBox->setCurrentIndex(IndexOf(m_serviceBox, m_service));
    m_sourceBox->setCurrentIndex(IndexOf(m_sourceBox, m_sourceKey));
    m_targetBox->setCurrentIndex(IndexOf(m_targetBox, m_targetKey));
    connect(m_serviceBox, &QComboBox::activated, this, &CTranslatePopup::OnServiceChosen);
    connect(m_sourceBox, &QComboBox::activated, this, &CTranslatePopup::OnSourceChosen);
    connect(m_targetBox, &QComboBox::activated, this, &CTranslatePopup::OnTargetChosen);

    auto* arrow = new QLabel(QStringLiteral("\u2192"), this);  // a sign, not a word
    QToolButton* copy = MakeButton("TranslateCopy", kCopyText);
    connect(copy, &QToolButton::clicked, this, &CTranslatePopup::CopyResult);
    m_pin = MakeButton("TranslatePin", kPinText);
    m_pin->setCheckable(true);
    QToolButton* close = MakeButton("TranslateClose", kCloseText);
    m_close = close;
    connect(close, &QToolButton::clicked, this, &QWidget::hide);

    auto* header = new QHBoxLayout;
    header->addWidget(m_serviceBox);
    header->addSpacing(12);
    header->addWidget(m_sourceBox);
    header->addWidget(arrow);
    header->addWidget(m_targetBox);
    header->addStretch(1);
    header->addWidget(copy);
    header->addSpacing(12);
    header->addWidget(m_pin);
    header->addWidget(close);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("TranslateStatus"));
    m_status->setWordWrap(true);
    // Where the missing key is typed: the dialog of the settings menu's item of the same name.
    m_keysLink = MakeButton("TranslateKeys", kKeysText);
    m_keysLink->hide();
    connect(m_keysLink, &QToolButton::clicked, this, &CTranslatePopup::EnterKeys);
    m_result = new QPlainTextEdit(this);
    m_result->setObjectName(QStringLiteral("TranslateResult"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->addLayout(header);
    layout->addWidget(m_status);
    layout->addWidget(m_keysLink, 0, Qt::AlignLeft);
    layout->addWidget(m_result, 1);
    resize(qMax(sizeHint().width(), 480), 300);
    hide();
}

CTranslatePopup::~CTranslatePopup()
{
    StopRequest();
}

CTranslatePopup* CTranslatePopup::Of(QWidget* viewArea)
{
    if (auto* popup = viewArea->findChild<CTranslatePopup*>(QString(), Qt::FindDirectChildrenOnly))
        return popup;
    return new CTranslatePopup(viewArea);
}

QComboBox* CTranslatePopup::MakeCombo(const char* name)
{
    auto* box = new QComboBox(this);
    box->setObjectName(QLatin1String(name));
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return box;
}

QToolButton* CTranslatePopup::MakeButton(const char* name, unsigned tooltipId)
{
    auto* button = new QToolButton(this);
    button->setObjectName(QLatin1String(name));
    button->setText(LangText(tooltipId));
    button->setToolTip(LangText(tooltipId));
    button->setAutoRaise(true);
    return button;
}

QString CTranslatePopup::ResultText() const
{
    return m_result->toPlainText();
}

QString CTranslatePopup::StatusText() const
{
    return m_status->text();
}

bool CTranslatePopup::IsPinned() const
{
    return m_pin->isChecked();
}

void CTranslatePopup::ShowFor(const QString& text, QPoint near)
{
    m_text = text;
    if (!IsPinned() || !isVisible())
        PlaceNear(near);
    // The page point under the card is kept where the card stands now, so that it moves with
    // the page (a pinned card keeps its place on screen for the new selection's page).
    SaveAnchor();
    show();
    raise();
    Start();
}

CTranslatePopup* CTranslatePopup::MakePanelTab(QWidget* parent)
{
    auto* tab = new CTranslatePopup(parent);
    tab->setObjectName(QStringLiteral("TranslatePanelTab"));
    tab->m_panelTab = true;
    tab->setFrameShape(QFrame::NoFrame);
    tab->m_pin->hide();
    tab->m_close->hide();
    tab->setMinimumSize(0, 0);
    tab->show();
    return tab;
}

void CTranslatePopup::Translate(const QString& text)
{
    m_text = text;
    Start();
}

void CTranslatePopup::SetPageAnchor(std::function<void(QPoint)> save, std::function<bool(QPoint*)> place)
{
    m_saveAnchor = std::move(save);
    m_placeAnchor = std::move(place);
    // The view scrolls and zooms in many ways (bars, wheel, keys, its own jumps), but every one
    // repaints the pages: a repaint is when the card checks where its page point went.
    if (parentWidget())
        parentWidget()->installEventFilter(this);
}

bool CTranslatePopup::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Paint && m_placeAnchor && !m_followPending) {
        m_followPending = true;
        // After the paint: moving a child while its parent paints would paint again at once.
        QMetaObject::invokeMethod(
            this,
            [this] {
                m_followPending = false;
                FollowPage();
            },
            Qt::QueuedConnection);
    }
    return QFrame::eventFilter(watched, event);
}

void CTranslatePopup::SaveAnchor()
{
    if (m_saveAnchor)
        m_saveAnchor(pos());
}

void CTranslatePopup::FollowPage()
{
    QPoint corner;
    if (m_dragging || m_panelTab || !isVisible() || !m_placeAnchor || !m_placeAnchor(&corner))
        return;
    MoveInside(corner);
}

void CTranslatePopup::PlaceNear(QPoint point)
{
    MoveInside(point + QPoint(20, 20));
}

void CTranslatePopup::MoveInside(QPoint topLeft)
{
    const QWidget* area = parentWidget();
    QRect place(topLeft, size());
    if (area) {
        // Kept inside the visible area, so that the card is never out of reach.
        const QRect bounds = area->rect().adjusted(0, 0, -12, -12);
        if (place.right() > bounds.right())
            place.moveRight(bounds.right());
        if (place.bottom() > bounds.bottom())
            place.moveBottom(bounds.bottom());
        place.moveTopLeft(QPoint(qMax(0, place.left()), qMax(0, place.top())));
    }
    move(place.topLeft());
}

// A changed choice translates again: the user picked it to see that translation.
void CTranslatePopup::OnServiceChosen(int index)
{
    m_service = m_serviceBox->itemData(index).toInt();
    Start();
}

void CTranslatePopup::OnSourceChosen(int index)
{
    m_sourceKey = m_sourceBox->itemData(index).toInt();
    Start();
}

void CTranslatePopup::OnTargetChosen(int index)
{
    const int key = m_targetBox->itemData(index).toInt();
    if (key == translate::kDetectLanguage) {
        // "Detect" names no target: the previous choice stays.
        m_targetBox->setCurrentIndex(IndexOf(m_targetBox, m_targetKey));
        return;
    }
    m_targetKey = key;
    Start();
}

void CTranslatePopup::StopRequest()
{
    if (m_stop)
        m_stop->store(true);
    m_stop.reset();
}

void CTranslatePopup::Start()
{
    if (m_text.isEmpty())
        return;
    m_result->clear();
    // Only the newest choice's answer is shown: an older request still waiting for its service
    // would only hold a worker that the newest one needs.
    StopRequest();
    const quint64 generation = ++m_generation;
    const TranslatorSettings settings = TranslatorSettings::Load();
    m_keysLink->setVisible(!settings.HasKeys(m_service));
    if (!settings.HasKeys(m_service)) {
        m_busy = false;
        m_status->setText(LangText(kNoKeyText).replace(QLatin1String("%1"), translate::ServiceName(m_service)));
        Q_EMIT Finished();
        return;
    }
    m_busy = true;
    m_status->setText(LangText(kBusyText));
    const int service = m_service, source = m_sourceKey, target = m_targetKey;
    const QString text = m_text;
    QPointer<CTranslatePopup> self(this);
    auto stop = std::make_shared<std::atomic<bool>>(false);
    m_stop = stop;
    RequestPool()->start([self, settings, service, source, target, text, generation, stop] {
        const TranslationResult result = CTranslator(settings, stop.get()).Translate(service, source, target, text);
        if (stop->load())
            return;  // overtaken or the card is gone: nobody waits for this answer
        QMetaObject::invokeMethod(
            qApp,
            [self, generation, result] {
                if (self)
                    self->OnResult(generation, result);
            },
            Qt::QueuedConnection);
    });
}

void CTranslatePopup::OnResult(quint64 generation, const TranslationResult& result)
{
    if (generation != m_generation)
        return;  // an earlier request, overtaken by a newer choice
    m_busy = false;
    m_stop.reset();
    QString message;
    switch (result.status) {
    case TranslationResult::kOk: m_result->setPlainText(result.text); break;
    case TranslationResult::kNoKey:
        message = LangText(kNoKeyText).replace(QLatin1String("%1"), translate::ServiceName(m_service));
        break;
    case TranslationResult::kBadAddress: message = LangText(kBadAddressText); break;
    case TranslationResult::kTimedOut: message = LangText(kTimedOutText); break;
    case TranslationResult::kUnreachable:
        message = LangText(kUnreachableText).replace(QLatin1String("%1"), result.detail);
        break;
    case TranslationResult::kRefused:
        message = LangText(kRefusedText).replace(QLatin1String("%1"), result.detail);
        break;
    case TranslationResult::kBadReply:
    case TranslationResult::kUnsupported: message = LangText(kBadReplyText); break;
    case TranslationResult::kCancelled: break;  // only a request nobody waits for is stopped
    }
    m_status->setText(message);
    Q_EMIT Finished();
}

void CTranslatePopup::EnterKeys()
{
    CTranslationKeysDlg keys(window());
    if (keys.exec() == QDialog::Accepted)
        Start();
}

void CTranslatePopup::CopyResult()
{
    const QString text = m_result->toPlainText();
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

void CTranslatePopup::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && !m_panelTab) {
        m_dragging = true;
        m_dragOffset = event->position().toPoint();
    }
    event->accept();
}

void CTranslatePopup::mouseMoveEvent(QMouseEvent* event)
{
    if (m_dragging)
        move(mapToParent(event->position().toPoint()) - m_dragOffset);
    event->accept();
}

void CTranslatePopup::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_dragging)
        SaveAnchor();  // dropped: this is its place on the page now
    m_dragging = false;
    event->accept();
}

void CTranslatePopup::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && !m_panelTab) {
        hide();
        return;
    }
    QFrame::keyPressEvent(event);
}
