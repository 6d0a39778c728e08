#include "TextFit.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTextDocument>

#include <algorithm>
#include <cstdlib>
#include <QToolButton>

#include <QApplication>
#include <QPlainTextEdit>
#include <QTextEdit>

#include "home/StartToolTile.h"
#include "home/lists/FileListWnd.h"
#include "uikit/CardStatic.h"
#include "uikit/DropDownBox.h"
#include "uikit/FilePathStatic.h"
#include "uikit/FlatEdit.h"
#include "uikit/IconButton.h"
#include "uikit/IconTextStatic.h"
#include "uikit/LinkButton.h"
#include "uikit/OwnCaptionDialog.h"
#include "uikit/PlaceholderEdit.h"
#include "uikit/RadioButton.h"

namespace {

// One pixel of slack: text metrics are fractional, widget sizes whole.
constexpr int kSlack = 1;

QString Shown(QString text)
{
    text.replace(QStringLiteral("&&"), QStringLiteral("\x1"));
    text.remove(u'&');
    text.replace(u'\x1', u'&');
    return text;
}

int LongestLine(const QFontMetrics& metrics, const QString& text)
{
    int widest = 0;
    for (const QString& line : text.split(u'\n'))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

QString Name(const QWidget* widget, const QString& text)
{
    QString shown = text;
    shown.replace(u'\n', QStringLiteral("\\n"));
    return QString::fromLatin1(widget->metaObject()->className()) + QStringLiteral(" '") + shown + u'\'';
}

QString Needs(const QWidget* widget, const QString& text, int needWidth, int needHeight, const QSize& has)
{
    return Name(widget, text) + QStringLiteral(" needs %1x%2 in %3x%4").arg(needWidth).arg(needHeight).arg(has.width()).arg(has.height());
}

// Labels: the text's width on one line, or its height when wrapped to the label's width.
void CheckLabel(const QLabel* label, QStringList* faults)
{
    const QString text = label->text();
    if (text.isEmpty() || label->pixmap().cacheKey() != 0)
        return;
    const QRect room = label->contentsRect().adjusted(label->indent() > 0 ? label->indent() : 0, 0, 0, 0);
    const bool rich = label->textFormat() == Qt::RichText ||
                      (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text));
    int width = 0, height = 0;
    if (rich) {
        QTextDocument document;
        document.setDefaultFont(label->font());
        document.setDocumentMargin(0);
        document.setHtml(text);
        if (label->wordWrap())
            document.setTextWidth(room.width());
        width = static_cast<int>(document.idealWidth());
        height = static_cast<int>(document.size().height());
    } else {
        const QFontMetrics metrics(label->font());
        const QString shown = label->buddy() ? Shown(text) : text;
        if (label->wordWrap()) {
            const QRect bounds = metrics.boundingRect(QRect(0, 0, room.width(), 1 << 16), Qt::TextWordWrap, shown);
            width = bounds.width();
            height = bounds.height();
        } else {
            width = LongestLine(metrics, shown);
            height = metrics.height() * static_cast<int>(shown.count(u'\n') + 1);
        }
    }
    if (width > room.width() + kSlack || height > room.height() + kSlack)
        *faults << Needs(label, text, width, height, room.size());
}

// The room a standard button gives its text: the style's contents rectangle less the icon.
int ButtonTextRoom(const QAbstractButton* button)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    if (qobject_cast<const QCheckBox*>(button))
        contents = QStyle::SE_CheckBoxContents;
    else if (qobject_cast<const QRadioButton*>(button))
        contents = QStyle::SE_RadioButtonContents;
    int room = button->style()->subElementRect(contents, &option, button).width();
    if (!button->icon().isNull())
        room -= button->iconSize().width() + 4;
    if (contents == QStyle::SE_PushButtonContents)
        room -= 2 * button->style()->pixelMetric(QStyle::PM_ButtonMargin, &option, button) / 2;
    return room;
}

bool IsStandardButton(const QAbstractButton* button)
{
    const QMetaObject* meta = button->metaObject();
    return meta == &QPushButton::staticMetaObject || meta == &QCheckBox::staticMetaObject ||
           meta == &QRadioButton::staticMetaObject || meta == &QToolButton::staticMetaObject;
}

void CheckButton(const QAbstractButton* button, QStringList* faults)
{
    const QString text = Shown(button->text());
    if (text.isEmpty())
        return;
    if (auto* tool = qobject_cast<const QToolButton*>(button); tool && tool->toolButtonStyle() == Qt::ToolButtonIconOnly)
        return;
    if (button->hasHeightForWidth()) {
        // A button whose text wraps: its height for its width, and its longest word.
        const int height = button->heightForWidth(button->width());
        const int width = button->minimumSizeHint().width();
        if (height > button->height() + kSlack || width > button->width() + kSlack)
            *faults << Needs(button, text, width, height, button->size());
        return;
    }
    int room = 0;
    QFont font = button->font();
    if (IsStandardButton(button)) {
        room = ButtonTextRoom(button);
    } else if (qobject_cast<const CLinkButton*>(button)) {
        // A link draws its text across its whole face.
        room = button->width();
    } else if (auto* picture = qobject_cast<const CIconButton*>(button)) {
        // A picture button centres its text under the picture, in its dialog's font.
        const QFontMetrics metrics(picture->parentWidget() ? picture->parentWidget()->font() : picture->font());
        const QSize need(metrics.horizontalAdvance(text), picture->Pictures()[CIconButton::NormalPicture].height() + 4 + metrics.height());
        if (need.width() > button->width() - 8 + kSlack || need.height() > button->height() + kSlack)
            *faults << Needs(button, text, need.width(), need.height(), QSize(button->width() - 8, button->height()));
        return;
    } else if (auto* radio = qobject_cast<const CRadioButton*>(button)) {
        // The kit's radio buttons and check boxes draw in their dialog's font beside the mark,
        // wrapped at the words.
        const QRect textRoom = CRadioButton::TextRect(radio->rect());
        const QRect bounds = QFontMetrics(radio->parentWidget() ? radio->parentWidget()->font() : radio->font())
                                 .boundingRect(QRect(0, 0, textRoom.width(), 1 << 16), Qt::TextWordWrap, text);
        if (bounds.width() > textRoom.width() + kSlack || bounds.height() > textRoom.height() + kSlack)
            *faults << Needs(button, text, bounds.width(), bounds.height(), textRoom.size());
        return;
    } else {
        // The kit's own buttons centre their text (and icon) on their face.
        room = button->width() - 8;
        if (!button->icon().isNull())
            room -= button->iconSize().width() + 2;
    }
    const QFontMetrics metrics(font);
    const int need = LongestLine(metrics, text);
    const int lines = static_cast<int>(text.count(u'\n') + 1);
    if (need > room + kSlack)
        *faults << Needs(button, text, need, metrics.height() * lines, QSize(room, button->height()));
    else if (metrics.height() * lines > button->height() + kSlack)
        *faults << Needs(button, text, need, metrics.height() * lines, QSize(room, button->height()));
}

void CheckGroupBox(const QGroupBox* group, QStringList* faults)
{
    const QString title = Shown(group->title());
    if (title.isEmpty())
        return;
    int need = QFontMetrics(group->font()).horizontalAdvance(title) + 12;
    if (group->isCheckable())
        need += group->style()->pixelMetric(QStyle::PM_IndicatorWidth) + 6;
    if (need > group->width() + kSlack)
        *faults << Needs(group, title, need, 0, group->size());
}

void CheckTabs(const QTabBar* bar, QStringList* faults)
{
    const QFontMetrics metrics(bar->font());
    for (int i = 0; i < bar->count(); ++i) {
        if (!bar->isTabVisible(i))
            continue;
        const QString text = Shown(bar->tabText(i));
        const QRect tab = bar->tabRect(i);
        int need = metrics.horizontalAdvance(text);
        if (!bar->tabIcon(i).isNull())
            need += bar->iconSize().width() + 4;
        const int room = tab.width() - bar->style()->pixelMetric(QStyle::PM_TabBarTabHSpace, nullptr, bar) / 2;
        if (need > room + kSlack)
            *faults << Needs(bar, text, need, metrics.height(), QSize(room, tab.height()));
        else if (tab.right() > bar->width() + kSlack && !bar->usesScrollButtons())
            *faults << Name(bar, text) + QStringLiteral(" lies beyond its tab bar");
    }
}

// A card's title on one line between the icon and the right margin; its second line wrapped
// there, no word wider than the room and every line inside the card.
void CheckCard(const CCardStatic* card, QStringList* faults)
{
    const QFontMetrics titleMetrics(card->TitleFont());
    const QRect titleRoom = card->TitleRoom();
    const int titleWidth = titleMetrics.horizontalAdvance(card->ShownTitle());
    if (titleWidth > titleRoom.width() + kSlack || titleMetrics.height() > titleRoom.height() + kSlack)
        *faults << Needs(card, card->ShownTitle(), titleWidth, titleMetrics.height(), titleRoom.size());
    if (card->SecondLine().isEmpty())
        return;
    const QRect room = card->SecondLineRoom();
    const QRect bounds = QFontMetrics(card->SecondLineFont())
                             .boundingRect(QRect(0, 0, room.width(), 1 << 16), Qt::TextWordWrap, card->SecondLine());
    if (bounds.width() > room.width() + kSlack || bounds.height() > room.height() + kSlack)
        *faults << Needs(card, card->SecondLine(), bounds.width(), bounds.height(), room.size());
    // The title is centred in its room, the second line sits on the card's bottom: a card not
    // grown for a wrapped second line has them cover each other.
    const int titleBottom = titleRoom.top() + (titleRoom.height() + titleMetrics.height()) / 2;
    const int secondTop = room.bottom() + 1 - bounds.height();
    if (titleBottom > secondTop + kSlack)
        *faults << Name(card, card->SecondLine()) + QStringLiteral(" covers the title by %1 px").arg(titleBottom - secondTop);
}

// A tile's title and subtitle end before its chevron, and their block lies inside the tile.
void CheckIconText(const CIconTextStatic* tile, QStringList* faults)
{
    const CIconTextStatic::Layout layout = tile->CurrentLayout();
    const CIconTextStatic::Content& content = tile->GetContent();
    const int right = content.sideIcon.isNull() ? tile->width() : layout.sideIcon.x() - 4;
    const struct {
        QString text;
        QFont font;
        QRect room;
    } parts[] = {{content.title, tile->TitleFont(), layout.title}, {content.subtitle, tile->SubtitleFont(), layout.subtitle}};
    for (const auto& part : parts) {
        if (part.text.isEmpty())
            continue;
        const QRect room(part.room.left(), part.room.top(), right - part.room.left(), part.room.height());
        const int width = QFontMetrics(part.font).horizontalAdvance(part.text);
        if (width > room.width() + kSlack || !tile->rect().adjusted(0, -kSlack, 0, kSlack).contains(room))
            *faults << Needs(tile, part.text, width, room.height(), room.size());
    }
}

// A closed drop-down shows its current item uncut, unless it was made to show a set number of
// characters (then it elides by design); its list, opened, is as wide as its widest item.
void CheckComboBox(QComboBox* combo, QStringList* faults)
{
    const QString current = combo->currentText();
    if (!combo->isEditable() && !current.isEmpty() &&
        combo->sizeAdjustPolicy() != QComboBox::AdjustToMinimumContentsLengthWithIcon) {
        QStyleOptionComboBox option;
        option.initFrom(combo);
        option.editable = false;
        option.currentText = current;
        option.currentIcon = combo->itemIcon(combo->currentIndex());
        option.iconSize = combo->iconSize();
        int room = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo).width() - 2;
        if (!option.currentIcon.isNull())
            room -= option.iconSize.width() + 4;
        const QFontMetrics metrics(combo->font());
        const int need = metrics.horizontalAdvance(current);
        if (need > room + kSlack)
            *faults << Needs(combo, current, need, metrics.height(), QSize(room, combo->height()));
    }
    if (combo->count() == 0 || !combo->isEnabled())
        return;
    combo->showPopup();
    QAbstractItemView* view = combo->view();
    const int room = view->viewport()->width();
    // A style may give menu-like rows a least width: a row at that width only says the rows are
    // short, so such a row is measured by its text alone.
    // (Separators and empty rows take no part.)
    QList<int> hints;
    int least = 1 << 16;
    for (int i = 0; i < combo->count(); ++i) {
        hints << view->sizeHintForIndex(view->model()->index(i, combo->modelColumn(), view->rootIndex())).width();
        if (!combo->itemText(i).isEmpty())
            least = std::min(least, hints.back());
    }
    const QFontMetrics metrics(view->font());
    for (int i = 0; i < combo->count(); ++i) {
        if (combo->itemText(i).isEmpty())
            continue;
        const int text = metrics.horizontalAdvance(combo->itemText(i));
        const int need = hints[i] > least ? hints[i] : text;
        if (need > room + kSlack)
            *faults << Name(combo, combo->itemText(i)) +
                           QStringLiteral(" as an item of its list needs %1 in %2").arg(need).arg(room);
    }
    combo->hidePopup();
}

// The kit's drop-down box paints its entry's text in its parent's font, left of the arrow; it
// never grows, so every entry a user may choose must fit there, clear of the arrow.
void CheckDropDownBox(const CDropDownBox* box, QStringList* faults)
{
    const QFontMetrics metrics(box->parentWidget() ? box->parentWidget()->font() : box->font());
    const QSize room = CDropDownBox::TextArea(box->rect()).size();
    QStringList texts{box->GetText()};
    for (int i = 0; i < box->GetCount(); ++i) {
        QString text;
        box->GetItemText(i, text);
        texts << text;
    }
    texts.removeDuplicates();
    for (const QString& text : texts) {
        const int need = metrics.horizontalAdvance(text);
        if (!text.isEmpty() && (need > room.width() + kSlack || metrics.height() > room.height() + kSlack))
            *faults << Needs(box, text, need, metrics.height(), room);
    }
}

// A desktop's title bar gives the title its width less the window's icon and its buttons (close,
// and on many desktops minimise and maximise), with their margins.
constexpr int kTitleBarReserve = 112;

// The title of a window: in the caption a dialog draws itself, before its close box; in the
// desktop's title bar (its bold face), whole within the window's width.
void CheckTitle(const QWidget* window, QStringList* faults)
{
    const QString title = window->windowTitle();
    if (title.isEmpty())
        return;
    if (auto* own = qobject_cast<const COwnCaptionDialog*>(window)) {
        const int need = QFontMetrics(own->TitleFont()).horizontalAdvance(title);
        const int room = own->CloseRect().left() - own->TitleRect().left() - 4;
        if (need > room + kSlack)
            *faults << QStringLiteral("title '%1' needs %2 in %3 before the close box").arg(title).arg(need).arg(room);
        return;
    }
    const Qt::WindowFlags flags = window->windowFlags();
    if (flags.testFlag(Qt::FramelessWindowHint) || window->windowType() == Qt::Popup ||
        window->windowType() == Qt::ToolTip || window->windowType() == Qt::SplashScreen)
        return;
    QFont bold = QApplication::font();
    bold.setBold(true);
    const int need = QFontMetrics(bold).horizontalAdvance(title) + kTitleBarReserve;
    if (need > window->width() + kSlack)
        *faults << QStringLiteral("title '%1' needs a window %2 wide, has %3").arg(title).arg(need).arg(window->width());
}

// An empty box shows its placeholder whole: it is all the box says of what to type.
void CheckPlaceholder(const QWidget* widget, QStringList* faults)
{
    QString placeholder;
    int room = 0;
    QFont font = widget->font();
    if (auto* hinted = qobject_cast<const CPlaceholderEdit*>(widget); hinted && hinted->ShowsPlaceholder()) {
        // The kit's hinted edit paints its hint inside its frame ring.
        placeholder = hinted->PlaceholderText();
        room = hinted->width() - 2 * CPlaceholderEdit::kEdge;
    } else if (auto* flat = qobject_cast<const CFlatEdit*>(widget); flat && flat->text().trimmed().isEmpty()) {
        // The kit's edit paints its hint two frame widths in from the left and one from the right.
        placeholder = flat->placeholderText();
        room = flat->width() - 3 * CFlatEdit::kEdge;
    } else if (auto* line = qobject_cast<const QLineEdit*>(widget); line && line->text().isEmpty()) {
        placeholder = line->placeholderText();
        const QMargins margins = line->textMargins();
        // The frame and the line edit's own two pixels a side.
        room = line->contentsRect().width() - margins.left() - margins.right() - 2 * 2 -
               (line->hasFrame() ? 2 * line->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) : 0);
    } else if (auto* plain = qobject_cast<const QPlainTextEdit*>(widget); plain && plain->document()->isEmpty()) {
        placeholder = plain->placeholderText();
        room = plain->viewport()->width() - 2 * static_cast<int>(plain->document()->documentMargin());
    } else if (auto* rich = qobject_cast<const QTextEdit*>(widget); rich && rich->document()->isEmpty()) {
        placeholder = rich->placeholderText();
        room = rich->viewport()->width() - 2 * static_cast<int>(rich->document()->documentMargin());
    }
    if (placeholder.isEmpty())
        return;
    const int need = LongestLine(QFontMetrics(font), placeholder);
    if (need > room + kSlack)
        *faults << Name(widget, placeholder) + QStringLiteral(" as a placeholder needs %1 in %2").arg(need).arg(room);
}

// Widgets whose text is shown by design as far as it goes (a path shortened in its middle).
bool ElidesByDesign(const QWidget* widget)
{
    return qobject_cast<const CFilePathStatic*>(widget) != nullptr || qobject_cast<const QLineEdit*>(widget) ||
           qobject_cast<const QComboBox*>(widget);
}

// What a widget shows that a sibling must not cover: texts and the inputs they name.
QString OwnText(const QWidget* widget)
{
    if (auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    if (auto* group = qobject_cast<const QGroupBox*>(widget))
        return group->title();
    return QString();
}

bool Takes(const QWidget* widget)
{
    return !OwnText(widget).isEmpty() || qobject_cast<const QLineEdit*>(widget) ||
           qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget);
}

// A scroll area's viewport shows its content a part at a time: only what sticks out sideways
// (where no bar scrolls) is cut.
bool CutBy(const QWidget* parent, const QRect& child)
{
    const auto* area = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget());
    if (area && area->viewport() == parent)
        return child.left() < 0 || child.right() > parent->rect().right();
    return !parent->rect().contains(child);
}

void CheckSiblings(const QWidget* parent, QStringList* faults)
{
    QList<const QWidget*> shown;
    for (QObject* object : parent->children()) {
        auto* child = qobject_cast<const QWidget*>(object);
        if (!child || !child->isVisible() || child->isWindow() || child->size().isEmpty() || !Takes(child))
            continue;
        if (CutBy(parent, child->geometry()) && !OwnText(child).isEmpty() &&
            !parent->rect().intersected(child->geometry()).isEmpty())
            *faults << Name(child, OwnText(child)) + QStringLiteral(" is cut by its parent (%1 in %2x%3)")
                                                         .arg(QStringLiteral("%1,%2 %3x%4")
                                                                  .arg(child->x())
                                                                  .arg(child->y())
                                                                  .arg(child->width())
                                                                  .arg(child->height()))
                                                         .arg(parent->width())
                                                         .arg(parent->height());
        for (const QWidget* other : shown)
            if (child->geometry().intersects(other->geometry()))
                *faults << Name(child, OwnText(child)) + QStringLiteral(" overlaps ") + Name(other, OwnText(other));
        shown << child;
    }
}

// Start-page tiles side by side are laid out alike: their titles start at one place (beside
// the icon, or under it in every tile).
void CheckTileGroup(const QWidget* parent, QStringList* faults)
{
    QList<const CStartToolTile*> tiles;
    for (QObject* object : parent->children())
        if (auto* tile = qobject_cast<const CStartToolTile*>(object); tile && tile->isVisible())
            tiles << tile;
    for (const CStartToolTile* tile : tiles)
        if (tile->TitleRect().topLeft() != tiles.front()->TitleRect().topLeft())
            *faults << Name(tile, tile->text()) + QStringLiteral(" lays out its title at %1,%2, '%3' at %4,%5")
                                                      .arg(tile->TitleRect().left())
                                                      .arg(tile->TitleRect().top())
                                                      .arg(tiles.front()->text())
                                                      .arg(tiles.front()->TitleRect().left())
                                                      .arg(tiles.front()->TitleRect().top());
}

// A start-page list's column heads stand over the texts of its rows: name, date and size begin
// (the size: ends) where the rows write them.
void CheckColumnHeads(const CFileListWnd* list, QStringList* faults)
{
    const QList<QLabel*>& heads = list->ColumnHeads();
    if (heads.size() != 3 || !heads[1]->isVisible())
        return;
    const CFileItemView* view = list->View();
    const CFileItemView::ListColumns columns = view->Columns();
    const int rows[3] = {view->mapToGlobal(QPoint(columns.nameLeft, 0)).x(), view->mapToGlobal(QPoint(columns.dateLeft, 0)).x(),
                         view->mapToGlobal(QPoint(columns.sizeRight, 0)).x()};
    for (int i = 0; i < 3; ++i) {
        const QLabel* head = heads[i];
        const int x = i < 2 ? head->mapToGlobal(QPoint(0, 0)).x()
                            : head->mapToGlobal(QPoint(head->width() - 1, 0)).x();
        if (std::abs(x - rows[i]) > kSlack)
            *faults << Name(head, head->text()) + QStringLiteral(" stands at %1, its column at %2").arg(x).arg(rows[i]);
    }
}

// The kit's fields of one column (edits and drop-down boxes starting at one left edge) end
// together: a field that stays narrow while the column widened for a longer entry leaves it
// short by more than the room of a small button painted beside it.
void CheckFieldColumn(const QWidget* parent, QStringList* faults)
{
    constexpr int kButtonRoom = 40;
    QList<const QWidget*> fields;
    for (QObject* object : parent->children()) {
        auto* field = qobject_cast<const QWidget*>(object);
        if (field && field->isVisible() && (qobject_cast<const CFlatEdit*>(field) || qobject_cast<const CDropDownBox*>(field)))
            fields << field;
    }
    for (const QWidget* field : fields)
        for (const QWidget* other : fields) {
            if (other->x() != field->x() || other->geometry().right() - field->geometry().right() <= kButtonRoom)
                continue;
            bool besides = false;  // something of its own stands in the room to its right
            for (QObject* object : parent->children())
                if (auto* sibling = qobject_cast<const QWidget*>(object); sibling && sibling->isVisible() &&
                    sibling->x() > field->geometry().right() && sibling->x() <= other->geometry().right() &&
                    sibling->geometry().bottom() >= field->y() && sibling->y() <= field->geometry().bottom())
                    besides = true;
            if (!besides)
                *faults << Name(field, QString()) + QStringLiteral(" at %1,%2 ends at %3, its column at %4")
                                                        .arg(field->x())
                                                        .arg(field->y())
                                                        .arg(field->geometry().right())
                                                        .arg(other->geometry().right());
        }
}

void CheckWidget(const QWidget* widget, QStringList* faults)
{
    CheckPlaceholder(widget, faults);
    if (ElidesByDesign(widget))
        return;
    if (auto* label = qobject_cast<const QLabel*>(widget))
        CheckLabel(label, faults);
    else if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        CheckButton(button, faults);
    else if (auto* group = qobject_cast<const QGroupBox*>(widget))
        CheckGroupBox(group, faults);
    else if (auto* bar = qobject_cast<const QTabBar*>(widget))
        CheckTabs(bar, faults);
    else if (auto* card = qobject_cast<const CCardStatic*>(widget))
        CheckCard(card, faults);
    else if (auto* tile = qobject_cast<const CIconTextStatic*>(widget))
        CheckIconText(tile, faults);
    else if (auto* box = qobject_cast<const CDropDownBox*>(widget))
        CheckDropDownBox(box, faults);
}

}  // namespace

QStringList TextFitFaults(QWidget* root, const QString& where, const QList<QRect>& painted)
{
    QStringList faults;
    if (root->isWindow())
        CheckTitle(root, &faults);
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* widget : widgets) {
        if (!widget->isVisible() || widget->size().isEmpty() || (widget != root && widget->isWindow()))
            continue;
        if (widget != root && Takes(widget))
            for (const QRect& part : painted)
                if (QRect(widget->mapTo(root, QPoint(0, 0)), widget->size()).intersects(part))
                    faults << Name(widget, OwnText(widget)) + QStringLiteral(" lies under a part the window paints");
        CheckWidget(widget, &faults);
        if (auto* combo = qobject_cast<QComboBox*>(widget))
            CheckComboBox(combo, &faults);
        CheckSiblings(widget, &faults);
        CheckTileGroup(widget, &faults);
        if (auto* list = qobject_cast<const CFileListWnd*>(widget))
            CheckColumnHeads(list, &faults);
        CheckFieldColumn(widget, &faults);
    }
    for (QString& fault : faults)
        fault.prepend(where + QStringLiteral(": "));
    faults.removeDuplicates();
    return faults;
}
