#pragma once
// The small floating bar beside a selected image: rotate left and right, export, crop, replace,
// delete, a keep-ratio toggle and the image's width and height in points. Every button calls the
// image handler; a size typed into a box is applied 300 ms after the last keystroke (Enter
// applies at once). The pane acts only on an object that is still on its page.
#include <QPointer>
#include <QTimer>
#include <QWidget>

class CIconTextButton;
class CImageObjectHandler;
class IPage;
class IPD_PageObject;
class QLineEdit;

class CImageObjectPane : public QWidget {
    Q_OBJECT
public:
    // The delay between the last keystroke in a size box and the resize.
    static constexpr int kApplyDelayMs = 300;

    CImageObjectPane(CImageObjectHandler* handler, QWidget* parent);

    void SetObject(IPage* page, IPD_PageObject* object);
    IPD_PageObject* Object() const { return m_object; }
    // Shows the object's size in the two boxes. Showing values is not typing them: it starts no
    // resize.
    void Refresh();
    bool IsKeepRatio() const { return m_keepRatio; }
    // Resizes the object to the two boxes' values (when both hold one above 0; otherwise the
    // boxes show the object's size again).
    void ApplySize();
    // The size a box's text gives: above 0 and a number, else 0 (nothing to apply: an image of
    // width or height 0 is gone from sight and from the pane's reach).
    static float SizeValue(const QString& text);
    QLineEdit* WidthBox() const { return m_width; }
    QLineEdit* HeightBox() const { return m_height; }

protected:
    void paintEvent(QPaintEvent* event) override;
    // Clicks on the pane are its own: they never reach the page under it.
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CIconTextButton* AddButton(const char* name, const char* icon, unsigned tipId);
    // The object when it still is on the page the pane was given; null otherwise.
    IPD_PageObject* LiveObject() const;
    void Run(void (CImageObjectHandler::*action)(IPage*, IPD_PageObject*));
    void BoxEdited(QLineEdit* box, float* last, QTimer* timer);
    void HandOverKey(QKeyEvent* event);

    CImageObjectHandler* m_handler;
    IPage* m_page = nullptr;
    IPD_PageObject* m_object = nullptr;
    QLineEdit* m_width = nullptr;
    QLineEdit* m_height = nullptr;
    CIconTextButton* m_ratioButton = nullptr;
    QTimer m_widthTimer;
    QTimer m_heightTimer;
    float m_lastWidth = 0;
    float m_lastHeight = 0;
    bool m_keepRatio = false;
};
