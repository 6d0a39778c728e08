#pragma once
// The progress window of a document's long opening or save: the kit's progress popup, modal to
// the program, on the window that owns the document's prompts.
#include <memory>

#include "document/model/IDocumentProgress.h"

class CProgressPopup;
class QWidget;

class CDocumentProgressWindow : public IDocumentProgress {
public:
    // The popup shows the title as its text until told otherwise; it appears at its first step.
    CDocumentProgressWindow(QWidget* owner, const QString& title);
    ~CDocumentProgressWindow() override;

    void SetText(const QString& text) override;
    void SetRange(int lower, int upper) override;
    void SetPos(int position) override;
    void PumpMessages() override;
    bool IsCancelled() const override;

private:
    std::unique_ptr<CProgressPopup> m_popup;
};
