/*
 * Keeps the path, password and page count of the file chosen as a design element's source, and
 * hands them to the design object. Choose tells PDF from image by the suffix; a PDF is opened once
 * to find its password and page count, then passed on through SetPage. The fields change only
 * after a file has been accepted, so a refused one leaves the earlier choice standing.
 */
#include "pages/DesignSourceFile.h"

#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>

#include "engine/EngineRef.h"
#include "engine/IPD_Document.h"
#include "engine/IPD_PageDesign.h"
#include "engine/PDSDK.h"
#include "services/LangService.h"

namespace {

bool AskPassword(QWidget* parent, const QString& fileName, QString* password)
{
    bool ok = false;
    *password = QInputDialog::getText(parent, fileName, LangText(65419).replace(QStringLiteral("%s"), fileName),
                                      QLineEdit::Password, QString(), &ok);
    return ok;
}

// One asker serves all CDesignSourceFile objects, because it is a variable of the file and not a
// member.
DesignPasswordAsker g_ask = AskPassword;

// Opens the PDF (asking for its password when it needs one); its page count, or 0.
int OpenPdf(QWidget* parent, const QString& path, QString* password)
{
    EngineRef<IPD_Document> document(PDSDK_NewDocument());
    if (!document)
        return 0;
    const QByteArray file = path.toUtf8();
    int status = document->Load(file.constData(), 0);
    // The load above runs without a password, so an unprotected file opens with no prompt. A
    // status other than PD_LOAD_PASSWORD ends the loop at once.
    for (int attempt = 0; status == PD_LOAD_PASSWORD && attempt < 3; ++attempt) {
        QString typed;
        if (!g_ask(parent, QFileInfo(path).fileName(), &typed))
            return 0;
        document->SetPassword(typed.toUtf8().constData());
        status = document->Load(file.constData(), 0);
        if (status == PD_LOAD_OK)
            *password = typed;
    }
    return status == PD_LOAD_OK ? document->CountPages() : 0;
}

}  // namespace

void CDesignSourceFile::SetPasswordAsker(DesignPasswordAsker ask)
{
    g_ask = ask ? ask : AskPassword;
}

bool CDesignSourceFile::Choose(QWidget* parent, IPD_PageDesign* design, int kind, const QString& path)
{
    const QByteArray file = path.toUtf8();
    if (QFileInfo(path).suffix().compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0) {
        QString password;
        const int pages = OpenPdf(parent, path, &password);
        // Zero covers a cancelled prompt, a failed load and a document without pages alike.
        if (pages <= 0) {
            QMessageBox::warning(parent, parent ? parent->windowTitle() : QString(), LangText(65420));
            return false;
        }
        m_path = path;
        m_password = password;
        m_pages = pages;
        // Must follow the assignments: SetPage reads m_path, m_password and m_pages, and returns
        // without a word while m_pages is 0.
        SetPage(design, kind, 0);
        return true;
    }
    if (!QFileInfo(path).isFile()) {
        QMessageBox::warning(parent, parent ? parent->windowTitle() : QString(), LangText(34054));
        return false;
    }
    m_path = path;
    m_password.clear();
    m_pages = 0;
    design->SetSource(kind, PD_SOURCE_IMAGE, nullptr, file.constData(), nullptr, 0);
    return true;
}

void CDesignSourceFile::SetPage(IPD_PageDesign* design, int kind, int page) const
{
    // An image source has m_pages 0, so asking it for a page does nothing.
    if (m_pages <= 0 || page < 0 || page >= m_pages)
        return;
    const QByteArray file = m_path.toUtf8(), secret = m_password.toUtf8();
    design->SetSource(kind, PD_SOURCE_PDF, nullptr, file.constData(),
                      m_password.isEmpty() ? nullptr : secret.constData(), page);
}

void CDesignSourceFile::Clear()
{
    m_path.clear();
    m_password.clear();
    m_pages = 0;
}
