/*
 * Builds the bar of buttons and size boxes and turns clicks and typing into calls on the image
 * handler. A button goes through Run, which first asks LiveObject whether the object is still on
 * its page. A typed size goes from BoxEdited to a timer, then to ApplySize, which reads both boxes
 * and calls the handler's SetSize. In the other direction, Refresh writes the object's bounds into
 * the boxes and stops the timers, so it has to follow each SetObject.
 */
#include "editing/ImageObjectPane.h"

#include <cmath>

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>

#include "services/LangService.h"
#include "contracts/IPage.h"
#include "contracts/IPageView.h"
#include "editing/ImageObjectHandler.h"
#include "engine/IPD_Page.h"
#include "engine/IPD_PageObject.h"
#include "uikit/DrawingHelpers.h"
#include "uikit/IconTextButton.h"
#include "uikit/SkinImageCache.h"

namespace {

// QString::number writes a decimal point whatever the locale, which suits both the boxes'
// validator and toFloat: 123.456 becomes "123.46".
QString Formatted(float value)
{
    return QString::number(static_cast<double>(value), 'f', 2);
}

}  // namespace

CImageObjectPane::CImageObjectPane(CImageObjectHandler* handler, QWidget* parent) : QWidget(parent), m_handler(handler)
{
    setObjectName(QStringLiteral("ImageObjectPane"));
    // The layout must exist before the first AddButton call, which appends to it; the order of the
    // calls below is the order on the bar.
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(4);
    connect(AddButton("RotateLeft", "EditPaneBtns/Img_RL_normal.pdf", 33499), &QPushButton::clicked, this,
            [this] { Run(&CImageObjectHandler::RotateLeft); });
    connect(AddButton("RotateRight", "EditPaneBtns/Img_RR_normal.pdf", 33500), &QPushButton::clicked, this,
            [this] { Run(&CImageObjectHandler::RotateRight); });
    connect(AddButton("Export", "EditPaneBtns/Img_Export_normal.pdf", 33492), &QPushButton::clicked, this,
            [this] { Run(&CImageObjectHandler::ExportWithDialog); });
    connect(AddButton("Crop", "EditPaneBtns/Img_Clip_normal.pdf", 33491), &QPushButton::clicked, this,
            [this] { Run(&CImageObjectHandler::StartCrop); });
    connect(AddButton("Replace", "EditPaneBtns/Img_Replace_normal.pdf", 33493), &QPushButton::clicked, this,
            [this] { Run(&CImageObjectHandler::ReplaceWithDialog); });
    // The pane forgets the page and object right after the deletion, so it holds no pointer to an
    // image that has left the page.
    connect(AddButton("Delete", "EditPaneBtns/Img_Delete_normal.pdf", 33494), &QPushButton::clicked, this, [this] {
        Run(&CImageObjectHandler::DeleteImage);
        m_page = nullptr;
        m_object = nullptr;
        hide();
    });
    layout->addSpacing(8);
    layout->addWidget(new QLabel(LangText(62030), this));
    // Digits and one decimal point: letters and the minus sign never reach the boxes.
    auto* validator = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*\\.?[0-9]*")), this);
    m_width = new QLineEdit(this);
    m_width->setObjectName(QStringLiteral("Width"));
    m_width->setValidator(validator);
    m_width->setFixedWidth(68);
    layout->addWidget(m_width);
    m_ratioButton = AddButton("KeepRatio", "EditPaneBtns/Img_EqualRatio_normal.pdf", 34459);
    m_ratioButton->SetToggle(true);
    // m_keepRatio is the state the handler reads while dragging; the button's checked look only
    // follows it.
    connect(m_ratioButton, &QPushButton::clicked, this, [this] {
        m_keepRatio = !m_keepRatio;
        m_ratioButton->SetChecked(m_keepRatio);
    });
    layout->addWidget(new QLabel(LangText(62031), this));
    m_height = new QLineEdit(this);
    m_height->setObjectName(QStringLiteral("Height"));
    m_height->setValidator(validator);
    m_height->setFixedWidth(68);
    layout->addWidget(m_height);
    layout->addWidget(new QLabel(LangText(62032), this));
    // Both timers lead to the same ApplySize, which takes width and height together.
    for (QTimer* timer : {&m_widthTimer, &m_heightTimer}) {
        timer->setSingleShot(true);
        timer->setInterval(kApplyDelayMs);
        connect(timer, &QTimer::timeout, this, &CImageObjectPane::ApplySize);
    }
    // textEdited is sent for the user's typing but not for setText, so filling a box from code
    // does not get here.
    connect(m_width, &QLineEdit::textEdited, this, [this] { BoxEdited(m_width, &m_lastWidth, &m_widthTimer); });
    connect(m_height, &QLineEdit::textEdited, this, [this] { BoxEdited(m_height, &m_lastHeight, &m_heightTimer); });
    // The filter sees Enter and Delete before the boxes do.
    m_width->installEventFilter(this);
    m_height->installEventFilter(this);
    adjustSize();
    hide();
}

CIconTextButton* CImageObjectPane::AddButton(const char* name, const char* icon, unsigned tipId)
{
    auto* button = new CIconTextButton(this);
    button->setObjectName(QString::fromLatin1(name));
    button->SetIcon(SkinPath(QString::fromLatin1(icon)));
    // The first colour, 0xF0F0F0, is the grey of the card drawn in paintEvent (240, 240, 240).
    button->SetBkColors(0xF0F0F0, 0xD8D8D8, 0xC0C0C0);
    button->setToolTip(LoadLangString("OrvendPDF", tipId));
    button->setFixedSize(26, 26);
    layout()->addWidget(button);
    return button;
}

// Only stores the pointers. Without a Refresh afterwards, a timer still waiting from the previous
// object would give the new one the size left in the boxes.
void CImageObjectPane::SetObject(IPage* page, IPD_PageObject* object)
{
    m_page = page;
    m_object = object;
}

// Asks the page for the object's index before the pane uses it, because the image can be deleted
// or replaced while the pane is open. A null page or object gives null as well.
IPD_PageObject* CImageObjectPane::LiveObject() const
{
    IPD_Page* engine = m_page ? m_page->GetEnginePage() : nullptr;
    return engine && m_object && engine->IndexOfObject(m_object) >= 0 ? m_object : nullptr;
}

// Does nothing when the object has left its page. The handler's actions share the order page,
// object so that one pointer type fits them all.
void CImageObjectPane::Run(void (CImageObjectHandler::*action)(IPage*, IPD_PageObject*))
{
    if (IPD_PageObject* object = LiveObject())
        (m_handler->*action)(m_page, object);
}

void CImageObjectPane::Refresh()
{
    IPD_PageObject* object = LiveObject();
    FloatRect bounds;
    if (!object || object->GetBounds(&bounds) != 0)
        return;
    // What the boxes show is where typing starts from, not a value typed: no resize follows.
    m_widthTimer.stop();
    m_heightTimer.stop();
    // Taken from the rounded text, not from the exact bounds, so that BoxEdited compares equal
    // values: after 50.00 is shown, editing it to 50.0 is no new size.
    m_lastWidth = Formatted(bounds.Width()).toFloat();
    m_lastHeight = Formatted(bounds.Height()).toFloat();
    const QSignalBlocker blockWidth(m_width);
    const QSignalBlocker blockHeight(m_height);
    m_width->setText(Formatted(bounds.Width()));
    m_height->setText(Formatted(bounds.Height()));
}

float CImageObjectPane::SizeValue(const QString& text)
{
    bool isNumber = false;
    const float value = text.toFloat(&isNumber);
    // Empty text and "." fail to convert, and a number too large for a float is refused too. They
    // all end as 0, so callers need only test for <= 0.
    return isNumber && value > 0 && std::isfinite(value) ? value : 0.0f;
}

void CImageObjectPane::BoxEdited(QLineEdit* box, float* last, QTimer* timer)
{
    // Each edit ends the wait of the one before: 1, 12 and 120 typed quickly lead to one resize,
    // to 120.
    timer->stop();
    // "0", "." and a box still being typed into ("0.") are no size yet.
    const float value = SizeValue(box->text());
    if (value <= 0 || value == *last)
        return;
    *last = value;
    timer->start();
}

void CImageObjectPane::ApplySize()
{
    // Both timers stop because both boxes are read now; otherwise Enter would be followed by a
    // second run from a timer.
    m_widthTimer.stop();
    m_heightTimer.stop();
    IPD_PageObject* object = LiveObject();
    if (!object)
        return;
    const float width = SizeValue(m_width->text());
    const float height = SizeValue(m_height->text());
    if (width <= 0 || height <= 0) {
        // Refused: the boxes show the size the image keeps.
        Refresh();
        return;
    }
    // SetSize skips a size that matches the current one, so pressing Enter on unchanged boxes adds
    // no undo step.
    m_handler->SetSize(object, m_page, width, height);
}

// Hides the pane first, then passes the key to the view as if it had been typed there. Without a
// page or view the pane just hides.
void CImageObjectPane::HandOverKey(QKeyEvent* event)
{
    hide();
    IPageView* view = m_page ? m_page->GetView() : nullptr;
    if (QWidget* window = view ? view->GetWindow() : nullptr) {
        // A fresh event is sent because the original is still being delivered to the pane.
        // sendEvent returns only after delivery, so a copy on the stack is enough.
        QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->text(), event->isAutoRepeat());
        // The view takes keys through its scroll area, the viewport's parent.
        QApplication::sendEvent(window->parentWidget() ? window->parentWidget() : window, &copy);
    }
}

void CImageObjectPane::keyPressEvent(QKeyEvent* event)
{
    // Escape ends here and does not reach the view; any other key that arrives goes on to it.
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    HandOverKey(event);
}

bool CImageObjectPane::eventFilter(QObject* watched, QEvent* event)
{
    // Only key presses in the two boxes matter here; other events keep their normal handling.
    if (event->type() != QEvent::KeyPress || (watched != m_width && watched != m_height))
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        ApplySize();
        return true;
    }
    // Delete is meant for the page even while a box has the focus, so it does not remove text
    // there; Backspace still does.
    if (key->key() == Qt::Key_Delete) {
        HandOverKey(key);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void CImageObjectPane::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The card is inset by 4 pixels, while the layout's margins are 12 and 8, which leaves 8
    // pixels at the sides and 4 above and below the controls.
    const QRect card = rect().adjusted(4, 4, -4, -4);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(204, 204, 204), 1));
    painter.setBrush(QColor(240, 240, 240));
    painter.drawRoundedRect(card, 6, 6);
}

void CImageObjectPane::mousePressEvent(QMouseEvent* event)
{
    // QWidget's own handler would ignore the press and let it go on to the parent, the view's
    // window.
    event->accept();
}

void CImageObjectPane::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
}
