#pragma once
// CPlaceSignDlg: the modal dialog that makes a new hand-made signature, typed (a name in a
// script face), drawn with the mouse, or a picture file, and puts it into the signature store
// (CSignatureStore) as the new 1.pdf. Apply with nothing to save keeps the dialog open; a store
// that cannot be written is reported and the dialog stays open, so nothing the user made is
// lost. After Accepted, ResultPath() names the stored file.
#include <QDialog>
#include <QImage>
#include <QString>

#include <functional>

class CDrawSignWnd;
class CImgSignWnd;
class QAbstractButton;
class QFont;
class QLineEdit;
class QPushButton;
class QStackedWidget;

class CPlaceSignDlg : public QDialog {
    Q_OBJECT
public:
    enum Mode { kTyped = 0, kDrawn = 1, kPicture = 2 };

    explicit CPlaceSignDlg(QWidget* parent = nullptr);

    QString ResultPath() const { return m_result; }
    Mode CurrentMode() const { return m_mode; }
    void SetMode(Mode mode);

    // The picture Apply would store: the typed text drawn anew, the drawing, or the chosen
    // picture; null when there is nothing to store.
    QImage CurrentPicture() const;
    // Apply: stores the picture; true when the dialog was accepted.
    bool Apply();
    // Clear: empties the surface on show.
    void ClearCurrent();

    // The typed text drawn in black on a transparent ground, exactly as wide and high as the
    // text in the font; null for empty text.
    static QImage RenderTypedText(const QString& text, const QFont& font);
    // The face of typed signatures: a script face, 96 pixels at 96 dots per inch.
    static QFont SignatureFont(qreal dpiScale);

    // Tests answer the picture file dialog; an empty function restores it.
    static void SetPictureChooser(std::function<QString(QWidget*)> chooser);

    QLineEdit* TextBox() const { return m_text; }
    CDrawSignWnd* DrawCanvas() const { return m_draw; }
    CImgSignWnd* PictureCanvas() const { return m_picture; }
    QAbstractButton* ModeButton(Mode mode) const;
    QPushButton* ApplyButton() const { return m_apply; }
    QAbstractButton* ClearButton() const { return m_clear; }

private:
    void ChoosePicture();

    QStackedWidget* m_stack = nullptr;
    QLineEdit* m_text = nullptr;
    CDrawSignWnd* m_draw = nullptr;
    CImgSignWnd* m_picture = nullptr;
    QAbstractButton* m_modes[3] = {};
    QPushButton* m_apply = nullptr;
    QAbstractButton* m_clear = nullptr;
    Mode m_mode = kTyped;
    QString m_result;
};
