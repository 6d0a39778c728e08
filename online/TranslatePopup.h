#pragma once
// The floating translate card over a page view: the service, the source and the target language
// on top, the translation below, with copy, pin and close. The request runs on a worker thread,
// so the window stays responsive; the card shows "translating", the translation, or why there is
// none (no key set, no answer in time, the service's refusal).
#include <QFrame>
#include <QPoint>
#include <atomic>
#include <functional>
#include <memory>

#include "online/Translator.h"

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QToolButton;

class CTranslatePopup : public QFrame {
    Q_OBJECT
public:
    explicit CTranslatePopup(QWidget* parent);
    ~CTranslatePopup() override;

    // The card of a view (made on first use), a child of that view's visible area.
    static CTranslatePopup* Of(QWidget* viewArea);

    // Shows the card near the point (unless pinned) and translates the text.
    void ShowFor(const QString& text, QPoint near);
    // Ties the card to a place on its page: save(corner) keeps the page point under the card's
    // corner (view coordinates), place(&corner) gives that point's view position now, or false
    // when the page is gone. The card then follows the page when it is scrolled or zoomed.
    void SetPageAnchor(std::function<void(QPoint)> save, std::function<bool(QPoint*)> place);
    // Moves the card back onto its page point (the page moved under it).
    void FollowPage();
    // The same boxes as the page of a tab in the right panel: no frame, pin, close or dragging.
    static CTranslatePopup* MakePanelTab(QWidget* parent);
    bool IsPanelTab() const { return m_panelTab; }
    // Translates the text where the card or tab stands.
    void Translate(const QString& text);

    QString ResultText() const;
    QString StatusText() const;
    bool IsBusy() const { return m_busy; }
    bool IsPinned() const;
    int Service() const { return m_service; }
    int SourceKey() const { return m_sourceKey; }
    int TargetKey() const { return m_targetKey; }

Q_SIGNALS:
    // A request ended (with a translation or a message).
    void Finished();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QComboBox* MakeCombo(const char* name);
    QToolButton* MakeButton(const char* name, unsigned tooltipId);
    void OnServiceChosen(int index);
    void OnSourceChosen(int index);
    void OnTargetChosen(int index);
    void Start();
    void StopRequest();
    void OnResult(quint64 generation, const TranslationResult& result);
    void CopyResult();
    // Opens the keys dialog; the text is translated again with what the user typed there.
    void EnterKeys();
    void PlaceNear(QPoint point);
    void MoveInside(QPoint topLeft);
    void SaveAnchor();

    QComboBox* m_serviceBox = nullptr;
    QComboBox* m_sourceBox = nullptr;
    QComboBox* m_targetBox = nullptr;
    QToolButton* m_pin = nullptr;
    QLabel* m_status = nullptr;
    QToolButton* m_keysLink = nullptr;
    QPlainTextEdit* m_result = nullptr;
    QString m_text;
    int m_service;
    int m_sourceKey;
    int m_targetKey;
    quint64 m_generation = 0;
    // The stop flag of the request under way; set when a newer choice overtakes it.
    std::shared_ptr<std::atomic<bool>> m_stop;
    bool m_busy = false;
    bool m_dragging = false;
    bool m_panelTab = false;
    QToolButton* m_close = nullptr;
    QPoint m_dragOffset;
    std::function<void(QPoint)> m_saveAnchor;
    std::function<bool(QPoint*)> m_placeAnchor;
    bool m_followPending = false;
};
