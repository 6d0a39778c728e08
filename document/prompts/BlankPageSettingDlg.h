#pragma once
// The dialog that describes a new empty document: page size (named or custom), orientation,
// number of pages and title. After OK the caller reads width and height (points), page count
// and title.
#include <QDialog>
#include <QList>

class CMyComboBox;
class CNumberEdit;
class QLabel;
class QLineEdit;
class QSpinBox;

class CBlankPageSettingDlg : public QDialog {
    Q_OBJECT
public:
    struct SizeEntry {
        QString name;
        int width;  // hundredths of a point
        int height;  // hundredths of a point
    };
    // The custom size is typed in points, within what a PDF page can hold.
    static constexpr double kMinSide = 10.0;
    static constexpr double kMaxSide = 14400.0;

    explicit CBlankPageSettingDlg(QWidget* parent = nullptr);
    int DoModal() { return exec() == QDialog::Accepted ? 1 : 2; }

    // The named sizes of a text of lines "name\nwidth\nheight\n…".
    static QList<SizeEntry> ParseSizes(const QString& text);
    // The title without a trailing ".pdf" (ignoring case) when it has at least five characters.
    static QString TitleWithoutExtension(const QString& title);

    float m_width = 612;
    float m_height = 792;
    int m_pageCount = 1;
    QString m_title;
    int m_orientation = 0;

    CMyComboBox* SizeBox() const { return m_sizeBox; }
    CMyComboBox* OrientationBox() const { return m_orientationBox; }
    CNumberEdit* WidthField() const { return m_widthField; }
    CNumberEdit* HeightField() const { return m_heightField; }
    QSpinBox* PagesField() const { return m_pagesField; }
    QLineEdit* TitleField() const { return m_titleField; }
    bool IsCustomRowVisible() const;

public Q_SLOTS:
    void accept() override;

private:
    void OnSizeChanged(int index);
    void ShowCustomRow(bool show);

    QList<SizeEntry> m_sizes;
    CMyComboBox* m_sizeBox = nullptr;
    CMyComboBox* m_orientationBox = nullptr;
    CNumberEdit* m_widthField = nullptr;
    CNumberEdit* m_heightField = nullptr;
    QSpinBox* m_pagesField = nullptr;
    QLineEdit* m_titleField = nullptr;
    QList<QWidget*> m_customRow;
};
