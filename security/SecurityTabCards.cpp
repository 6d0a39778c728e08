#include "security/SecurityTabCards.h"

#include <QFont>

#include <algorithm>

#include "services/LangService.h"
#include "uikit/CardStatic.h"
#include "uikit/SkinImageCache.h"

void MakeSecurityTabCards(QWidget* parent, const QRect areas[2], const unsigned titleIds[2], QObject* filter,
                          CCardStatic* cards[2])
{
    static const char* const icons[2] = {"Protection/DocumentOpenPwd.pdf", "Protection/Permissions.pdf"};
    QFont cardFont(QStringLiteral("Segoe UI"));
    cardFont.setPixelSize(16);
    cardFont.setWeight(QFont::Bold);
    for (int i = 0; i < 2; ++i) {
        cards[i] = new CCardStatic(parent);
        cards[i]->SetGroundColor(0xF0F0F0);
        cards[i]->SetFaceColors(0xFFFFFF, 0xF0F0F0, 0xFFFFFF);
        cards[i]->SetTitleFont(&cardFont);
        cards[i]->SetTitle(LangText(titleIds[i]));
        cards[i]->SetIcon(SkinPath(QString::fromLatin1(icons[i])));
        cards[i]->setCursor(Qt::PointingHandCursor);
        cards[i]->installEventFilter(filter);
    }
    // A title longer than its card widens the card; the pair keeps its gap and its centre.
    const int gap = areas[1].left() - areas[0].right() - 1;
    const int centre = (areas[0].left() + areas[1].right() + 1) / 2;
    int widths[2], total = gap;
    for (int i = 0; i < 2; ++i) {
        widths[i] = std::max(areas[i].width(), cards[i]->TitleWidthNeeded());
        total += widths[i];
    }
    int left = std::max(0, centre - total / 2);
    for (int i = 0; i < 2; ++i) {
        cards[i]->setGeometry(left, areas[i].top(), widths[i], areas[i].height());
        left += widths[i] + gap;
    }
}
