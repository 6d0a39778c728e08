// Every message box of the program (MessageSites.h finds them in the sources), laid out with each
// text it can show, under each title it can have, with its buttons.
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include "FitOpeners.h"
#include "MessageSites.h"
#include "services/LangService.h"

namespace {

// What the texts' placeholders stand for: a file name as users give them, a count.
QString Filled(QString text)
{
    const QString name = QStringLiteral("/home/user/Documents/Quarterly report 2026 (final).pdf");
    text.replace(QStringLiteral("%s"), name).replace(QStringLiteral("%d"), QStringLiteral("12"));
    for (int n = 1; n <= 4; ++n)
        text.replace(QStringLiteral("%%1").arg(n), n == 1 ? name : QStringLiteral("12"));
    return text;
}

QString Shown(const MessageText& text)
{
    return Filled(text.section.isEmpty() ? LangText(text.id) : LoadLangString(text.section.toLatin1().constData(), text.id));
}

QMessageBox::StandardButtons Standard(const MessageSite& site)
{
    QMessageBox::StandardButtons buttons;
    for (const QString& name : site.standardButtons)
        buttons |= name == QLatin1String("Yes")      ? QMessageBox::Yes
                   : name == QLatin1String("No")     ? QMessageBox::No
                   : name == QLatin1String("Cancel") ? QMessageBox::Cancel
                                                     : QMessageBox::Ok;
    return buttons;
}

QStringList Titles(const MessageSite& site)
{
    QStringList titles;
    for (const MessageText& title : site.titles)
        titles << Shown(title);
    if (titles.isEmpty())
        titles << site.literalTitle;
    return titles;
}

// The box as the program shows it, with one of its texts.
void CheckMessageBox(IFitRun& run, const MessageSite& site, const QString& title, const MessageText& text)
{
    QMessageBox box(site.question ? QMessageBox::Question : QMessageBox::Information, title, Shown(text),
                    Standard(site), run.Frame());
    for (const MessageText& button : site.buttons)
        box.addButton(Shown(button), QMessageBox::ActionRole);
    if (box.buttons().isEmpty())
        box.addButton(QMessageBox::Ok);
    const QString where = QStringLiteral("message at %1, text %2%3").arg(site.where).arg(text.id).arg(
        text.section.isEmpty() ? QString() : QStringLiteral(" of ") + text.section);
    // Qt's standard buttons speak the chosen language too.
    const std::pair<QMessageBox::StandardButton, unsigned> words[] = {
        {QMessageBox::Yes, 62118}, {QMessageBox::No, 62119}, {QMessageBox::Ok, 34603}, {QMessageBox::Cancel, 34604}};
    for (const auto& [standard, id] : words) {
        const QAbstractButton* button = box.button(standard);
        if (button && QString(button->text()).remove(QLatin1Char('&')) != LangText(id))
            run.Fault(where + QStringLiteral(": its button reads \"%1\", not \"%2\"").arg(button->text(), LangText(id)));
    }
    box.show();
    run.ProcessEvents();
    run.Check(&box, where);
    // A box taller or wider than the screen has its text or its buttons beyond the screen's edge.
    const QSize room = box.screen()->availableGeometry().size();
    if (box.frameGeometry().height() > room.height() || box.frameGeometry().width() > room.width())
        run.Fault(where + QStringLiteral(": the box needs %1x%2 on a screen of %3x%4")
                              .arg(box.frameGeometry().width())
                              .arg(box.frameGeometry().height())
                              .arg(room.width())
                              .arg(room.height()));
    box.hide();
}

}  // namespace

FIT_OPENER(MessageBoxes)
{
    const QList<MessageSite> sites = MessageSitesInSource(QStringLiteral(ORVEND_SOURCE_DIR));
    if (sites.size() < 50)
        run.Fault(QStringLiteral("the sources show only %1 message boxes: the scan is broken").arg(sites.size()));
    for (const MessageSite& site : sites) {
        if (site.texts.isEmpty()) {
            run.Fault(QStringLiteral("message at %1: the check cannot tell which texts it shows").arg(site.where));
            continue;
        }
        const QStringList titles = Titles(site);
        // Every text under the site's longest title, and every title over its shortest text (the
        // narrowest box).
        QString longestTitle = titles.front();
        for (const QString& title : titles)
            if (title.size() > longestTitle.size())
                longestTitle = title;
        MessageText shortest = site.texts.front();
        for (const MessageText& text : site.texts) {
            CheckMessageBox(run, site, longestTitle, text);
            if (Shown(text).size() < Shown(shortest).size())
                shortest = text;
        }
        for (const QString& title : titles)
            if (title != longestTitle)
                CheckMessageBox(run, site, title, shortest);
    }
}
