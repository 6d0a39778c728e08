#pragma once
// Fixtures of the document tests: the engine and an application object (whose notifications the
// documents send), PDF files made through the engine, a recording document observer and a driver
// that answers the modal prompts a document shows.
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "contracts/PluginInterfaces.h"
#include "engine/EngineTypes.h"

class QDialog;
class QTimer;
class CHost;
struct CDocumentServices;

namespace doctest {

// Loads the engine and makes the one host of the test program.
CHost* App();
// What the program hands its documents: this host, the program's own prompts and lists, and a
// reading history of the test program. Templates and documents of the tests are made with it.
const CDocumentServices& Services();

struct PdfSpec {
    QList<float> widths{200, 300, 400};  // one page per width; the width tells pages apart
    QString userPassword{};
    QString ownerPassword{};
    int cipher = 0;  // 0: not encrypted
    int keyLength = 16;
    int permissions = -4;
};
// Writes a PDF through the engine; returns the path.
QString MakePdf(const QString& path, const PdfSpec& spec = PdfSpec());
QString ScratchDir(const char* prefix);
QByteArray ReadBytes(const QString& path);
// qpdf --check (with the password when given) accepts the file.
bool QpdfAccepts(const QString& path, const QString& password = QString());
// The page widths of the file (opened with the password), rounded; empty when it does not open.
QList<int> PageWidthsOfFile(const QString& path, const QString& password = QString());

// Answers the modal dialogs as they appear, one step per dialog, in order. A step gets the
// dialog and closes it in some way. Dialogs seen are recorded by class name.
class ModalDriver {
public:
    using Step = std::function<void(QDialog*)>;
    explicit ModalDriver(std::vector<Step> steps);
    ~ModalDriver();
    QStringList Seen() const { return m_seen; }
    int Remaining() const { return int(m_steps.size() - m_next); }

private:
    void Poll();
    std::vector<Step> m_steps;
    size_t m_next = 0;
    QStringList m_seen;
    QDialog* m_last = nullptr;
    QTimer* m_timer;
};

// Steps for the common prompts.
ModalDriver::Step TypePassword(const QString& password);
ModalDriver::Step CancelDialog();
ModalDriver::Step AcceptDialog();

// Logs every document observer notice as text, e.g. "BeforeDelete 1 2 pages=5".
class RecordingObserver : public IDocObserver {
public:
    explicit RecordingObserver(IDocument* document) : m_document(document) {}
    QStringList log;
    void OnBeforeInsertPages(IDocument* d, int p, int c) override { Add(d, "BeforeInsert", p, c); }
    void OnAfterInsertPages(IDocument* d, int p, int c) override { Add(d, "AfterInsert", p, c); }
    void OnBeforeDeletePages(IDocument* d, int f, int c) override { Add(d, "BeforeDelete", f, c); }
    void OnAfterDeletePages(IDocument* d, int f, int c) override { Add(d, "AfterDelete", f, c); }
    void OnBeforeReplacePages(IDocument* d, int p, IPD_Document*, const QList<int>* s) override
    {
        Add(d, "BeforeReplace", p, List(s));
    }
    void OnAfterReplacePages(IDocument* d, int p, IPD_Document*, const QList<int>* s) override
    {
        Add(d, "AfterReplace", p, List(s));
    }
    void OnBeforePageOp16(IDocument*, int, int) override {}
    void OnAfterPageOp16(IDocument*, int, int) override {}
    void OnBeforeRotatePage(IDocument* d, int p, int r) override { Add(d, "BeforeRotate", p, r); }
    void OnAfterRotatePage(IDocument* d, int p, int r) override { Add(d, "AfterRotate", p, r); }
    void OnBeforeSetPageBoxes(IDocument* d, int p, const FloatRect& a, const FloatRect& b) override
    {
        Add(d, "BeforeBoxes", p, Box(a) + "/" + Box(b));
    }
    void OnAfterSetPageBoxes(IDocument* d, int p, const FloatRect& a, const FloatRect& b) override
    {
        Add(d, "AfterBoxes", p, Box(a) + "/" + Box(b));
    }
    void OnBeforeExtractPages(IDocument* d, const QList<int>* s, IPD_Document*) override
    {
        Add(d, "BeforeExtract", -1, List(s));
    }
    void OnAfterExtractPages(IDocument* d, const QList<int>* s, IPD_Document*) override
    {
        Add(d, "AfterExtract", -1, List(s));
    }
    void OnBeforeMovePages(IDocument* d, int p, const QList<int>* s) override { Add(d, "BeforeMove", p, List(s)); }
    void OnAfterMovePages(IDocument* d, int p, const QList<int>* s) override { Add(d, "AfterMove", p, List(s)); }

private:
    static QString List(const QList<int>* pages);
    static QString Box(const FloatRect& box);
    void Add(IDocument* document, const char* what, int a, int b) { Add(document, what, a, QString::number(b)); }
    void Add(IDocument* document, const char* what, int a, const QString& b);
    IDocument* m_document;
};

}  // namespace doctest
