#pragma once
// COrvEdt_NavAttachmentView: the attachments pane: the files embedded in the document as stacked
// cards (name, size, date, description, page), which scroll. Add files, open one (a PDF in this
// program, another file by the desktop after the user confirmed; programs and scripts never),
// edit its description, save it to disk and delete it. Adding, deleting and describing mark the
// document modified. An opened copy is written under its safe name into a private temporary
// folder that goes with the pane.
#include <QImage>
#include <QList>
#include <QRect>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include "engine/EngineRef.h"
#include "engine/IPD_AttachmentMgr.h"
#include "navigation/NavPane.h"

class QScrollBar;

struct CAttachmentPrompts {
    std::function<QStringList()> chooseFilesToAdd;
    // The path to save to, proposed name given; "" cancels.
    std::function<QString(const QString& proposedName)> chooseSavePath;
    // The new description; false cancels.
    std::function<bool(const QString& current, QString* edited)> editDescription;
    std::function<bool(const QString& text)> confirm;
    std::function<void(const QString& text)> message;
    // Hands a file to the desktop's handler for its type (no shell).
    std::function<void(const QString& path)> openExternally;
};

class COrvEdt_NavAttachmentView : public CNavPane {
    Q_OBJECT
public:
    COrvEdt_NavAttachmentView(const CNavContext& context, QWidget* parent);
    ~COrvEdt_NavAttachmentView() override;

    void OnInitialUpdate() override;
    void OnShown() override { OnInitialUpdate(); }
    CNavPaneTitleBar* CreateHeader(QWidget* parent) override;

    void SetPrompts(const CAttachmentPrompts& prompts) { m_prompts = prompts; }
    const CAttachmentPrompts& Prompts() const { return m_prompts; }
    IPD_AttachmentMgr* Manager() const { return m_manager.get(); }
    int CardCount() const { return int(m_cards.size()); }
    int Selected() const { return m_selected; }
    void Select(int index);
    QRect CardRect(int index) const;
    // The folder opened copies are written to (made on first use, removed with the pane).
    QString TemporaryFolder() const { return m_temporary ? m_temporary->path() : QString(); }
    // Text of the size as the card shows it: "n MB" from 1 MiB, else "n KB".
    static QString SizeText(int64_t bytes);
    // The date the attachment's card shows: its date in the user's locale; empty without one.
    QString DateTextOf(int index) const;

    void OnAdd();
    void OnOpen();
    void OnEditDescription();
    void OnSaveAs();
    void OnDelete();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct Card {
        QRect rect;  // list coordinates
    };
    void LayOut();
    void EnableCommands();
    int CardAt(const QPoint& point) const;
    int MeasureCard(int index) const;
    void RunCommand(unsigned id);

    EngineRef<IPD_AttachmentMgr> m_manager;
    QList<Card> m_cards;
    int m_selected = -1;
    int m_hovered = -1;
    QScrollBar* m_scrollBar;
    QFont m_titleFont;
    QFont m_smallFont;
    QImage m_icon;
    std::unique_ptr<QTemporaryDir> m_temporary;
    CAttachmentPrompts m_prompts;
    class CNavPaneTitleBar* m_header = nullptr;
};
