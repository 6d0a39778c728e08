/*
 * Reads the program's sources as plain text and lists the places that make a QMessageBox, with the
 * titles, texts and buttons each can show. The files are first stripped of comments and indexed by
 * function and by numeric constant; sites are looked for only after that, since a text may be
 * made, assigned or handed over in another file. A box's arguments go through TextsOf, which finds
 * text calls and follows variables, functions, setters and callers, and from there through IdsOf,
 * which reduces an expression to numeric ids. Depth limits end these recursions. The path of the
 * current site is shared state that makes lookups prefer definitions of the same file.
 */
#include "MessageSites.h"

#include "ProgramSources.h"

#include <QHash>
#include <QRegularExpression>

#include <functional>

namespace {

// The source with its comments blanked (newlines kept, so that line numbers stay): an apostrophe
// or a bracket in a comment must not upset the bracket matching below.
QString WithoutComments(const QString& text)
{
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out[i];
        // Quoted text is stepped over first, so that "//" inside a string does not start a
        // comment. A backslash also skips the character after it, so an escaped quote does not end
        // the string.
        if (c == u'"' || c == u'\'') {
            for (++i; i < out.size() && out[i] != c; ++i)
                if (out[i] == u'\\')
                    ++i;
        } else if (c == u'/' && i + 1 < out.size() && out[i + 1] == u'/') {
            // Each character is replaced by one space, never removed, so indices into the result
            // are also indices into the source.
            for (; i < out.size() && out[i] != u'\n'; ++i)
                out[i] = u' ';
        } else if (c == u'/' && i + 1 < out.size() && out[i + 1] == u'*') {
            // Stops at the closing star and slash, or at the last character when the comment is
            // never closed; only in the first case are there two more characters to blank below.
            for (; i + 1 < out.size() && !(out[i] == u'*' && out[i + 1] == u'/'); ++i)
                if (out[i] != u'\n')
                    out[i] = u' ';
            if (i + 1 < out.size())
                out[i] = out[i + 1] = u' ';
        }
    }
    return out;
}

// The index of the bracket that closes the one at open, or -1.
qsizetype MatchingClose(const QString& text, qsizetype open)
{
    // One counter serves all three kinds of bracket, so open must be the index of a bracket and
    // the code well formed. In "F(a[1], {2})" with open at 1 the depth goes 1, 2, 1, 2, 1, 0 and
    // the result is 11.
    int depth = 0;
    for (qsizetype i = open; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'"' || c == u'\'') {
            for (++i; i < text.size() && text[i] != c; ++i)
                if (text[i] == u'\\')
                    ++i;
        } else if (c == u'(' || c == u'[' || c == u'{') {
            ++depth;
        } else if ((c == u')' || c == u']' || c == u'}') && --depth == 0) {
            return i;
        }
    }
    return -1;
}

// The arguments of the call whose '(' is at open, split at its own commas.
QStringList Arguments(const QString& text, qsizetype open)
{
    const qsizetype close = MatchingClose(text, open);
    if (close < 0)
        return {};
    // A comma splits only outside nested brackets and quotes: (this, F(1, 2), "a, b") gives the
    // three arguments this, F(1, 2) and "a, b".
    QStringList arguments;
    int depth = 0;
    qsizetype start = open + 1;
    for (qsizetype i = open + 1; i < close; ++i) {
        const QChar c = text[i];
        if (c == u'"' || c == u'\'') {
            for (++i; i < close && text[i] != c; ++i)
                if (text[i] == u'\\')
                    ++i;
        } else if (c == u'(' || c == u'[' || c == u'{') {
            ++depth;
        } else if (c == u')' || c == u']' || c == u'}') {
            --depth;
        } else if (c == u',' && depth <= 0) {
            arguments << text.mid(start, i - start).trimmed();
            start = i + 1;
        }
    }
    // The last argument has no comma after it and is added here. An empty pair of brackets
    // therefore gives a list of one empty string, while an unmatched bracket gave an empty list
    // above.
    arguments << text.mid(start, close - start).trimmed();
    return arguments;
}

// Both positions are indices into the text of the File that holds the function, so that text must
// not change once its functions are read.
struct Function {
    QString name;
    QString parameters;
    qsizetype bodyStart = 0;  // its '{'
    qsizetype bodyEnd = 0;    // its '}'
};

struct File {
    QString path;
    QString text;  // without comments
    QList<Function> functions;
};

// Only a bare name passes; "a.b", "f()" and an empty string do not. TextsOf and ReadSite ask this
// before a name is built, unescaped, into a regular expression.
bool IsIdentifier(const QString& text)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_]\\w*$"));
    return identifier.match(text).hasMatch();
}

// Indexes the whole source tree in its constructor, then answers from the index. The depth
// arguments count how many names have been followed so far: IdsOf follows no further at 3, and
// TextsOf enters no more functions at 2, which brings an end even when functions call each other.
class SourceReader {
public:
    explicit SourceReader(const QString& root);
    QList<MessageSite> Sites() const;

private:
    void ReadFunctions(File& file) const;
    void ReadConstants(const File& file);
    const Function* Enclosing(const File& file, qsizetype at) const;
    QString Context(const File& file, qsizetype at) const;
    QList<unsigned> IdsOf(const QString& expression, const QString& context, int depth) const;
    QList<MessageText> TextsOf(const QString& expression, const QString& context, int depth) const;
    QList<MessageText> HelperTexts(const File& file, qsizetype at, const QString& variable) const;
    QList<MessageText> CallerTexts(const QString& helper, int depth = 0) const;
    QList<MessageText> SetterTexts(const QString& expression, int depth) const;
    void ReadSite(const File& file, qsizetype at, const QStringList& arguments, int first, const QString& variable,
                  QList<MessageSite>* sites) const;

    // Filled by the constructor alone. Enclosing returns pointers into these lists, and they stay
    // valid only as long as the lists are not changed.
    QList<File> m_files;
    // The same name may have different values in different files, so each value carries its file
    // and ConstantValues chooses among them.
    struct Constant {
        QString file;
        unsigned value;
    };
    QMultiHash<QString, Constant> m_constants;  // "kName" and "Scope::kName"
    QList<unsigned> ConstantValues(const QString& scope, const QString& name) const;
    QList<unsigned> FieldIds(const QString& variable, const QString& field, const QString& context, int depth) const;
    QMultiHash<QString, QString> m_bodies;  // function name -> body
    QMultiHash<QString, QString> m_bodyFiles;  // function name -> the file of each body, in the same order
    // ReadSite sets it before it resolves anything, and BodiesOf and ConstantValues depend on it.
    // It is mutable because the reading methods are const, so one reader can work on only one site
    // at a time.
    mutable QString m_sitePath;  // the file of the site being read
    QStringList BodiesOf(const QString& name) const;
};

SourceReader::SourceReader(const QString& root)
{
    for (const ProgramSource& source : ProgramSourcesIn(root)) {
        File file{source.path, WithoutComments(source.text), {}};
        ReadFunctions(file);
        ReadConstants(file);
        // The two hashes must receive a file's functions in the same order, because BodiesOf pairs
        // their entries by position. An entry made in only one of them would attach bodies to the
        // wrong files.
        for (const Function& function : file.functions)
            m_bodies.insert(function.name, file.text.mid(function.bodyStart, function.bodyEnd - function.bodyStart + 1));
        for (const Function& function : file.functions)
            m_bodyFiles.insert(function.name, file.path);
        m_files << file;
    }
}

void SourceReader::ReadFunctions(File& file) const
{
    // A function is a name with brackets and then a '{', with at most const, noexcept and override
    // between them; a plain call has no such brace. Statements like "if (..) {" have the same
    // shape and are ruled out by name. A lambda has ']' before its '(', so it gets no entry and
    // its code counts as part of the function around it.
    static const QRegularExpression call(QStringLiteral("\\b([A-Za-z_]\\w*)\\s*\\("));
    static const QRegularExpression after(QStringLiteral("^\\s*(?:const\\s*)?(?:noexcept\\s*)?(?:override\\s*)?\\{"));
    static const QStringList keywords = {QStringLiteral("if"),     QStringLiteral("for"),   QStringLiteral("while"),
                                         QStringLiteral("switch"), QStringLiteral("catch"), QStringLiteral("return"),
                                         QStringLiteral("sizeof"), QStringLiteral("connect")};
    for (auto it = call.globalMatch(file.text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        if (keywords.contains(match.captured(1)))
            continue;
        const qsizetype open = match.capturedEnd() - 1;
        const qsizetype close = MatchingClose(file.text, open);
        if (close < 0)
            continue;
        const QRegularExpressionMatch body = after.match(QStringView(file.text).mid(close + 1, 40));
        if (!body.hasMatch())
            continue;
        // The match starts just after the ')' and ends with the '{', so its length added to close
        // is the brace's index. In "F() {" close is 2, the match " {" is 2 long and the brace is
        // at 4.
        const qsizetype brace = close + body.capturedLength();
        const qsizetype end = MatchingClose(file.text, brace);
        if (end > brace)
            file.functions.append({match.captured(1), file.text.mid(open + 1, close - open - 1), brace, end});
    }
}

void SourceReader::ReadConstants(const File& file)
{
    // Only plain decimal numbers are stored: in "0x10" or "100u" a letter follows the digits, so
    // the closing word boundary fails.
    static const QRegularExpression constant(QStringLiteral("\\b(k[A-Z]\\w*)\\s*=\\s*(\\d+)\\b"));
    static const QRegularExpression scope(QStringLiteral("\\b(?:namespace|struct|class|enum(?:\\s+class)?)\\s+(\\w+)[^;{()]*\\{"));
    for (auto it = constant.globalMatch(file.text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const Constant value{file.path, match.captured(2).toUInt()};
        // Stored under the bare name here and under Scope::name below, since code may use either
        // form.
        m_constants.insert(match.captured(1), value);
        // The scope it is named by from elsewhere: the last one opened before it.
        QString last;
        for (auto s = scope.globalMatch(QStringView(file.text).left(match.capturedStart())); s.hasNext();)
            last = s.next().captured(1);
        if (!last.isEmpty())
            m_constants.insert(last + QStringLiteral("::") + match.captured(1), value);
    }
}

// A named constant's values: the one of its scope when named with it, else the site file's own,
// else every one of that name.
QList<unsigned> SourceReader::ConstantValues(const QString& scope, const QString& name) const
{
    // A scope that is named but has no such constant stored does not give an empty answer; the
    // search falls back to the site file's values and then to those of all files. Only a name with
    // no stored value at all gives an empty list.
    QList<unsigned> scoped, local, all;
    for (const Constant& constant : m_constants.values(scope + QStringLiteral("::") + name))
        scoped << constant.value;
    for (const Constant& constant : m_constants.values(name)) {
        all << constant.value;
        if (constant.file == m_sitePath)
            local << constant.value;
    }
    return !scope.isEmpty() && !scoped.isEmpty() ? scoped : !local.isEmpty() ? local : all;
}

// The bodies of the functions of that name: only those of the site's file when it has any (a
// helper of the file, not a namesake elsewhere).
QStringList SourceReader::BodiesOf(const QString& name) const
{
    // For one name, values() lists the entries of both hashes in the same order, the newest first,
    // so files[i] belongs to bodies[i].
    const QStringList bodies = m_bodies.values(name);
    const QStringList files = m_bodyFiles.values(name);
    QStringList local;
    for (qsizetype i = 0; i < bodies.size() && i < files.size(); ++i)
        if (files[i] == m_sitePath)
            local << bodies[i];
    return local.isEmpty() ? bodies : local;
}

const Function* SourceReader::Enclosing(const File& file, qsizetype at) const
{
    // Bodies can nest, as with a method of a class declared inside a function; the one that starts
    // last is the innermost. Null means that the position lies in no body, and Context then takes
    // the whole file.
    const Function* inner = nullptr;
    for (const Function& function : file.functions)
        if (function.bodyStart < at && at < function.bodyEnd && (!inner || function.bodyStart > inner->bodyStart))
            inner = &function;
    return inner;
}

// The code a site's variables are set in: its function's body, or its file.
QString SourceReader::Context(const File& file, qsizetype at) const
{
    const Function* function = Enclosing(file, at);
    return function ? file.text.mid(function->bodyStart, function->bodyEnd - function->bodyStart + 1) : file.text;
}

// Assignments "variable = value;" (also in declarations) of the context.
QStringList AssignedValues(const QString& variable, const QString& context)
{
    QStringList values;
    // The value may not begin with '=', which keeps a comparison such as "v == 3;" from being
    // taken for an assignment.
    const QRegularExpression assignment(QStringLiteral("\\b%1\\s*=\\s*([^;=][^;]*);").arg(variable));
    for (auto it = assignment.globalMatch(context); it.hasNext();) {
        // Up to the bracket that closes around the declaration: "if (const unsigned v = F()) {".
        QString value = it.next().captured(1);
        // From "if (const unsigned v = F()) { Use(v);" the pattern captures "F()) { Use(v)". The
        // depth goes to 1, 0 and then -1 at the second ')', where the value is cut to "F()".
        int depth = 0;
        for (qsizetype i = 0; i < value.size(); ++i) {
            if (value[i] == u'(' || value[i] == u'{' || value[i] == u'[')
                ++depth;
            else if ((value[i] == u')' || value[i] == u'}' || value[i] == u']') && --depth < 0) {
                value.truncate(i);
                break;
            }
        }
        values << value;
    }
    return values;
}

// What stands in the expression itself comes first. Only when it holds neither a number nor a
// known constant are its variable's assignments, or the return statements of the functions it
// calls, followed.
QList<unsigned> SourceReader::IdsOf(const QString& expression, const QString& context, int depth) const
{
    // Numbers standing alone, or as a choice, an argument or a member of a list: "34135",
    // "ok ? 64902 : 64903", "{34136, 34077}". Smaller numbers are counts and flags, not texts.
    static const QRegularExpression number(QStringLiteral("(?:^|[?:{,(])\\s*(\\d+)\\s*(?=$|[,;}):?])"));
    static const QRegularExpression constant(QStringLiteral("\\b(?:(\\w+)::)?(k[A-Z]\\w*)\\b"));
    static const QRegularExpression variable(QStringLiteral("^\\s*([A-Za-z_]\\w*)(?:\\.(\\w+))?\\s*$"));
    static const QRegularExpression programCall(QStringLiteral("\\b([A-Z]\\w*)\\s*\\("));
    static const QRegularExpression returned(QStringLiteral("\\breturn\\s+([^;]+);"));
    QList<unsigned> ids;
    // The sign after a number is looked at but not consumed, because it may also have to open the
    // next match: in "{34136, 34077}" the comma ends the first number and introduces the second.
    for (auto it = number.globalMatch(expression); it.hasNext();)
        ids << it.next().captured(1).toUInt();
    for (auto it = constant.globalMatch(expression); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        ids += ConstantValues(match.captured(1), match.captured(2));
    }
    if (ids.isEmpty() && depth < 3) {
        // A variable (or a member of one) set before; a function of the program that returns it.
        if (const QRegularExpressionMatch match = variable.match(expression); match.hasMatch()) {
            if (!match.captured(2).isEmpty())
                ids += FieldIds(match.captured(1), match.captured(2), context, depth);
            else
                for (const QString& value : AssignedValues(match.captured(1), context))
                    ids += IdsOf(value, context, depth + 1);
        }
        // Only names with a capital are taken as the program's functions, which leaves out Qt's
        // lower-case methods. A returned expression is resolved in the body it stands in, as its
        // variables are set there.
        for (auto it = programCall.globalMatch(expression); it.hasNext();)
            for (const QString& body : BodiesOf(it.next().captured(1)))
                for (auto r = returned.globalMatch(body); r.hasNext();)
                    ids += IdsOf(r.next().captured(1), body, depth + 1);
    }
    // Applied last, so that numbers, constants and followed names are all held to the same limit:
    // 99 is dropped, 100 stays.
    ids.removeIf([](unsigned id) { return id < 100; });
    return ids;
}

// A field of a struct variable set from a function returning braced lists ("const T v = F();",
// "return {1, 2, 3};"): the list's member at the field's place in T's declaration.
QList<unsigned> SourceReader::FieldIds(const QString& variable, const QString& field, const QString& context, int depth) const
{
    const QRegularExpressionMatch declared =
        QRegularExpression(QStringLiteral("\\b(\\w+)\\s+%1\\s*=\\s*(\\w+)\\s*\\(").arg(variable)).match(context);
    if (!declared.hasMatch())
        return {};
    // The field's place among the struct's members. "struct T { unsigned title, text; }" splits
    // into " unsigned title", " text" and a blank rest, so text has place 1, and from "return
    // {34135, 64902};" the id 64902 is taken.
    int place = -1;
    for (const File& file : m_files) {
        const QRegularExpressionMatch type =
            QRegularExpression(QStringLiteral("\\bstruct\\s+%1\\s*\\{([^}]*)\\}").arg(declared.captured(1))).match(file.text);
        if (!type.hasMatch())
            continue;
        const QStringList names = type.captured(1).split(QRegularExpression(QStringLiteral("[,;]")));
        for (int i = 0; i < names.size(); ++i)
            if (QRegularExpression(QStringLiteral("\\b%1\\s*$").arg(field)).match(names[i]).hasMatch())
                place = i;
        // The first file that declares the struct decides, even if the field is not found in it.
        break;
    }
    QList<unsigned> ids;
    static const QRegularExpression returned(QStringLiteral("\\breturn\\s*\\{([^}]*)\\}"));
    for (const QString& body : BodiesOf(declared.captured(2)))
        for (auto it = returned.globalMatch(body); it.hasNext();) {
            const QStringList members = it.next().captured(1).split(u',');
            // A field that was not found (place -1) or a list too short to reach it adds nothing.
            if (place >= 0 && place < members.size())
                ids += IdsOf(members[place], body, depth + 1);
        }
    return ids;
}

// Works in stages. Text calls in the expression are read first, then those in the functions it
// calls. The assignments of a bare name, and after them the setters of a kept callable, are tried
// only while nothing has been found. The result may hold duplicates, which ReadSite removes.
QList<MessageText> SourceReader::TextsOf(const QString& expression, const QString& context, int depth) const
{
    static const QRegularExpression textCall(QStringLiteral("\\b(LangText|Text|NavText|EditText|LoadLangString)\\s*\\("));
    static const QRegularExpression programCall(QStringLiteral("\\b([A-Z]\\w*)\\s*\\("));
    QList<MessageText> texts;
    for (auto it = textCall.globalMatch(expression); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QStringList arguments = Arguments(expression, match.capturedEnd() - 1);
        if (arguments.isEmpty())
            continue;
        QString section;
        QString id = arguments.front();
        if (match.captured(1) == QLatin1String("EditText")) {
            section = QStringLiteral("OrvPDFEdt");
        } else if (match.captured(1) == QLatin1String("LoadLangString") && arguments.size() > 1) {
            section = arguments[0].section(u'"', 1, 1);
            // An empty section is what LangText texts have. Clearing this name gives a text the
            // same key whichever of the two calls loads it, so it is listed once.
            if (section == QLatin1String("OrvendPDF"))
                section.clear();
            id = arguments[1];
        }
        for (unsigned value : IdsOf(id, context, 0))
            texts.append({section, value});
    }
    if (depth < 2) {
        // Texts that a function of the program makes for the statement.
        for (auto it = programCall.globalMatch(expression); it.hasNext();) {
            // The text calls begin with a capital too, and were already read above; they must not
            // be entered here as functions of the program.
            const QString name = it.next().captured(1);
            if (name != QLatin1String("LangText") && name != QLatin1String("Text") && name != QLatin1String("NavText") &&
                name != QLatin1String("EditText") && name != QLatin1String("LoadLangString"))
                for (const QString& body : BodiesOf(name))
                    texts += TextsOf(body, body, depth + 1);
        }
    }
    if (texts.isEmpty() && depth < 3 && IsIdentifier(expression.trimmed()))
        for (const QString& value : AssignedValues(expression.trimmed(), context))
            texts += TextsOf(value, context, depth + 1);
    if (texts.isEmpty() && depth < 3)
        texts = SetterTexts(expression, depth + 1);
    return texts;
}

// A callable kept in a member (m_check(value)) gives the texts of what its setters are handed.
QList<MessageText> SourceReader::SetterTexts(const QString& expression, int depth) const
{
    static const QRegularExpression memberCall(QStringLiteral("\\b(m_\\w+)\\s*\\("));
    QList<MessageText> texts;
    for (auto it = memberCall.globalMatch(expression); it.hasNext();) {
        // Any function whose body assigns the member counts as a setter. For "m_check(value)" that
        // is one containing "m_check = ..", and the arguments of its calls, whole lambdas
        // included, are then searched for texts.
        const QRegularExpression kept(QStringLiteral("\\b%1\\s*=").arg(it.next().captured(1)));
        for (const File& file : m_files)
            for (const Function& function : file.functions)
                if (kept.match(QStringView(file.text).mid(function.bodyStart, function.bodyEnd - function.bodyStart)).hasMatch())
                    texts += CallerTexts(function.name, depth);
    }
    return texts;
}

// The texts of every call of a message helper, anywhere in the program.
QList<MessageText> SourceReader::CallerTexts(const QString& helper, int depth) const
{
    QList<MessageText> texts;
    const QRegularExpression call(QStringLiteral("\\b%1\\s*\\(").arg(helper));
    for (const File& file : m_files)
        for (auto it = call.globalMatch(file.text); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            // Variables in an argument belong to the caller, so each call is resolved in the code
            // around it and not in the helper's. All arguments are searched, which makes the order
            // of the helper's parameters irrelevant.
            const QString context = Context(file, match.capturedStart());
            for (const QString& argument : Arguments(file.text, match.capturedEnd() - 1))
                texts += TextsOf(argument, context, depth);
        }
    return texts;
}

// A text that a site was handed: the parameter of a lambda kept under a name (m_message =
// [..](const QString& text) {..}), or of the function around the site; the helper's callers
// give it.
QList<MessageText> SourceReader::HelperTexts(const File& file, qsizetype at, const QString& variable) const
{
    const Function* function = Enclosing(file, at);
    const qsizetype from = function ? function->bodyStart : 0;
    static const QRegularExpression lambda(QStringLiteral("\\b(\\w+)\\s*=\\s*\\[[^\\]]*\\]\\s*\\(([^)]*)\\)"));
    const QRegularExpression parameter(QStringLiteral("\\b%1\\s*$").arg(variable));
    QString helper;
    // Lambdas come before the enclosing function because a lambda's parameter hides one of the
    // same name outside it. Of several that match, the last one before the site is kept.
    for (auto it = lambda.globalMatch(QStringView(file.text).mid(from, at - from)); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        for (const QString& declared : match.captured(2).split(u','))
            if (parameter.match(declared).hasMatch())
                helper = match.captured(1);
    }
    // The default value is cut off at '=' so that the name comes last: "const QString& text =
    // QString()" is still recognised as text.
    if (helper.isEmpty() && function)
        for (const QString& declared : function->parameters.split(u','))
            if (parameter.match(declared.section(u'=', 0, 0)).hasMatch())
                helper = function->name;
    return helper.isEmpty() ? QList<MessageText>() : CallerTexts(helper);
}

QStringList StandardButtons(const QString& text)
{
    // The closing word boundary keeps YesToAll from being read as Yes and NoButton as No.
    static const QRegularExpression standard(QStringLiteral("QMessageBox::(Yes|No|Ok|Cancel)\\b"));
    QStringList names;
    for (auto it = standard.globalMatch(text); it.hasNext();)
        names << it.next().captured(1);
    names.removeDuplicates();
    return names;
}

void Unique(QList<MessageText>* texts)
{
    // Keeps the first of equal texts, in the order in which they were found.
    QList<MessageText> unique;
    for (const MessageText& text : *texts)
        if (!unique.contains(text))
            unique << text;
    *texts = unique;
}

void SourceReader::ReadSite(const File& file, qsizetype at, const QStringList& arguments, int first, const QString& variable,
                            QList<MessageSite>* sites) const
{
    // first is the place of the title, and the text follows it. With first at 1, a call of fewer
    // than three arguments carries no title and text to read, and no site is recorded.
    if (arguments.size() < first + 2)
        return;
    MessageSite site;
    m_sitePath = file.path;
    // Blanked comments kept their newlines, so counting those before the site gives its line in
    // the real source.
    site.where = file.path + u':' + QString::number(file.text.left(at).count(u'\n') + 1);
    const QString context = Context(file, at);
    const QString title = arguments[first];
    if (title.contains(u'"'))
        site.literalTitle = title.section(u'"', 1, 1);
    else
        site.titles = TextsOf(title, context, 0);
    if (title.contains(QLatin1String("windowTitle()"))) {
        // The dialog's own title, as its file sets it.
        static const QRegularExpression setTitle(QStringLiteral("\\bsetWindowTitle\\s*\\("));
        for (auto it = setTitle.globalMatch(file.text); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            for (const QString& argument : Arguments(file.text, match.capturedEnd() - 1))
                site.titles += TextsOf(argument, Context(file, match.capturedStart()), 0);
        }
    }
    const QString text = arguments[first + 1];
    // Goes from narrow to wide: what the expression leads to, then what callers hand over for a
    // bare parameter, and at last any text in the surrounding code, begun at depth 1 so that fewer
    // functions are entered. If all three find nothing the list stays empty, and the message
    // opener reports a fault for the site.
    site.texts = TextsOf(text, context, 0);
    if (site.texts.isEmpty() && IsIdentifier(text))
        site.texts = HelperTexts(file, at, text);
    if (site.texts.isEmpty())
        site.texts = TextsOf(context, context, 1);
    // A constructed box is known by the Question icon among its arguments, a static call by its
    // own name: "QMessageBox::question" is 21 characters long and so fits in the 30 looked at.
    site.question = arguments.join(u' ').contains(QLatin1String("Question")) || file.text.mid(at, 30).contains(QLatin1String("question"));
    site.standardButtons = StandardButtons(arguments.mid(first + 2).join(u' '));
    if (!variable.isEmpty()) {
        // Buttons the code adds to its box: box.addButton(text, role), or AddButton(&box, textId, ...).
        const Function* function = Enclosing(file, at);
        // Buttons are added after the box is made, so the search runs from the site to the end of
        // its function, or of the file when no function surrounds it.
        const qsizetype end = function ? function->bodyEnd : file.text.size();
        const QString rest = file.text.mid(at, end - at);
        const QRegularExpression added(QStringLiteral("\\b%1\\s*(?:\\.|->)\\s*addButton\\s*\\(|\\bAddButton\\s*\\(\\s*&?%1\\s*,").arg(variable));
        for (auto it = added.globalMatch(rest); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            // A match of addButton ends at its '(', and the text is argument 0. A match of
            // AddButton ends at the comma after the box, so its '(' is looked up again from the
            // start of the match and the text is argument 1. A missing argument gives an empty
            // string.
            const QString argument = match.captured(0).contains(QLatin1String("addButton"))
                                         ? Arguments(rest, match.capturedEnd() - 1).value(0)
                                         : Arguments(rest, rest.indexOf(u'(', match.capturedStart())).value(1);
            QList<MessageText> button = TextsOf(argument, context, 0);
            // A bare id, as in AddButton(&box, 34603, ..), contains no text call. It is read as a
            // number and given the empty section, as for LangText.
            if (button.isEmpty())
                for (unsigned id : IdsOf(argument, context, 0))
                    button.append({QString(), id});
            site.buttons += button;
        }
        // Reads the statement that makes the box, up to its first ';'. This meets the buttons of
        // the argument list a second time, which is why duplicates are removed below.
        site.standardButtons += StandardButtons(rest.left(rest.indexOf(u';') + 1));
    }
    Unique(&site.titles);
    Unique(&site.texts);
    Unique(&site.buttons);
    site.standardButtons.removeDuplicates();
    sites->append(site);
}

QList<MessageSite> SourceReader::Sites() const
{
    static const QRegularExpression call(QStringLiteral("\\bQMessageBox::(?:information|warning|question|critical)\\s*\\("));
    static const QRegularExpression made(
        QStringLiteral("\\bQMessageBox\\s+(\\w+)\\s*\\(|\\b(\\w+)\\s*=\\s*new\\s+QMessageBox\\s*\\("));
    // Both forms have the title at index 1: the static calls take the parent before it, the
    // constructor the icon. A static call leaves no box to add buttons to, so it passes an empty
    // variable name and ReadSite skips that search.
    QList<MessageSite> sites;
    for (const File& file : m_files) {
        for (auto it = call.globalMatch(file.text); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            ReadSite(file, match.capturedStart(), Arguments(file.text, match.capturedEnd() - 1), 1, QString(), &sites);
        }
        for (auto it = made.globalMatch(file.text); it.hasNext();) {
            const QRegularExpressionMatch match = it.next();
            const QString variable = match.captured(1).isEmpty() ? match.captured(2) : match.captured(1);
            ReadSite(file, match.capturedStart(), Arguments(file.text, match.capturedEnd() - 1), 1, variable, &sites);
        }
    }
    return sites;
}

}  // namespace

QList<MessageSite> MessageSitesInSource(const QString& sourceRoot)
{
    // The reader is a temporary, so each call reads and indexes the whole source tree again.
    return SourceReader(sourceRoot).Sites();
}
