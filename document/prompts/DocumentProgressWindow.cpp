#include "document/prompts/DocumentProgressWindow.h"

#include "uikit/ProgressPopup.h"

CDocumentProgressWindow::CDocumentProgressWindow(QWidget* owner, const QString& title)
    : m_popup(std::make_unique<CProgressPopup>(owner, title, false, true, true))
{
    m_popup->SetText(title);
    m_popup->BeginModal(QStringLiteral("Progress"), false);
}

CDocumentProgressWindow::~CDocumentProgressWindow() = default;

void CDocumentProgressWindow::SetText(const QString& text)
{
    m_popup->SetText(text);
}

void CDocumentProgressWindow::SetRange(int lower, int upper)
{
    m_popup->SetRange(lower, upper, 1);
}

void CDocumentProgressWindow::SetPos(int position)
{
    m_popup->SetPos(position);
}

void CDocumentProgressWindow::PumpMessages()
{
    m_popup->PumpMessages(true);
}

bool CDocumentProgressWindow::IsCancelled() const
{
    return m_popup->IsCancelled();
}
