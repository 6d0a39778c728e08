#include "document/model/SaveProgress.h"

#include "document/model/IDocumentProgress.h"

void CSaveProgress::SetRange(float from, float to)
{
    if (m_window)
        m_window->SetRange(int(from), int(to));
}

int CSaveProgress::SetPosition(float position)
{
    if (!m_window)
        return m_cancelled;
    m_window->SetPos(int(position));
    m_window->PumpMessages();
    if (m_window->IsCancelled())
        m_cancelled = 1;
    return m_cancelled;
}
