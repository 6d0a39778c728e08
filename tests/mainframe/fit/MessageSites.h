#pragma once
// Every place the program shows a message box, read from its sources: each QMessageBox it makes
// (QMessageBox::information / warning / question / critical, or a QMessageBox of its own), with
// the language texts it can show there. The texts come from the statement itself (LangText,
// LoadLangString, Text, NavText, EditText with a number or a named constant, also inside
// functions of the program that the statement calls); a text held in a variable is looked for
// where the function sets it, and a text handed in as a parameter (a message helper) at every
// call of the helper. So a message added to the program is checked without anyone listing it.
#include <QList>
#include <QString>
#include <QStringList>

struct MessageText {
    QString section;  // the language file's section; empty: the program's (LangText)
    unsigned id = 0;
    bool operator==(const MessageText& other) const { return section == other.section && id == other.id; }
};

struct MessageSite {
    QString where;  // "path:line"
    QString literalTitle;
    QList<MessageText> titles;
    QList<MessageText> texts;
    QList<MessageText> buttons;
    QStringList standardButtons;  // "Yes", "No", "Ok", "Cancel" as the statement names them
    bool question = false;
};

QList<MessageSite> MessageSitesInSource(const QString& sourceRoot);
