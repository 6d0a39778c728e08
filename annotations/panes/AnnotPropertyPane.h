#pragma once
// CAnnotPropertyPane: what the three annotation property panes share. A pane shows a row of five
// preset colours with a more-colours button and a preview (the shape pane a second row for the
// fill), and the line and shape panes an opacity slider with a percentage list and a width
// slider with a point list. Every change applies at once.
//
// Tool mode: a creation tool's pane, a translucent popup window that the main frame's tool pane
// shows under the tool's button; it edits the kind's stored defaults and the host's colour for
// the kind, and hands the keys it receives to the page view. Annotation mode: the pane the action
// pane's Properties button opens, a child of the page view's window; it edits the annotation
// through its kind's handler (with undo) and, at the same time, the kind's stored defaults.
//
// A pane hides itself on Esc, on a press outside it, when the pointer moves onto another
// tool-pane button, and when the pointer leaves it after having been inside.
#include <QPointer>
#include <QWidget>

#include "annotations/AnnotServices.h"
#include "annotations/panes/AnnotRef.h"
#include "uikit/DrawingHelpers.h"

class CAnnotSetting;
class CDropDownBox;
class CGradientButton;
class COrvEdt_PDFView;
class COrvEdt_Slider;
class CPaneHideRules;
class IAnnotHandler;
class IPage;
class IPD_Annot;
class ITool;
class IUndoManager;
class QGridLayout;
class QLabel;

class CAnnotPropertyPane : public QWidget {
    Q_OBJECT
public:
    enum class Mode { Tool, Annot };
    // "No colour" (the shape pane's empty fill).
    static constexpr ColorRef kNoColour = 0xFFFFFFFFu;
    static constexpr int kPresetCount = 5;
    static const ColorRef kColourPresets[kPresetCount];
    static const ColorRef kFillPresets[kPresetCount];
    // Rows of colours: the colour (or border), and the shape pane's fill.
    enum Row { kColourRow = 0, kFillRow = 1 };

    ~CAnnotPropertyPane() override;

    Mode GetMode() const { return m_mode; }
    int Kind() const { return m_kind; }
    // Tool mode: the tool, its tool-pane button and the page view that takes the keys.
    void SetTool(ITool* tool, unsigned commandId, COrvEdt_PDFView* view);
    ITool* Tool() const { return m_tool; }
    unsigned Command() const { return m_commandId; }
    // Annotation mode: the annotation the pane edits.
    void SetAnnot(IPage* page, IPD_Annot* annot);
    const CAnnotRef& Ref() const { return m_ref; }
    CPaneHideRules* Rules() const { return m_rules; }
    // Whether the card's corners and shadow let what lies beneath show through; a pane of its
    // own window on X11 without a compositing manager is an opaque framed rectangle instead.
    bool IsTranslucent() const { return m_translucent; }

    // The parts, for tests and the owner.
    CGradientButton* Preset(int row, int index) const;
    CGradientButton* MoreColours(int row) const;
    COrvEdt_Slider* OpacitySlider() const { return m_opacitySlider; }
    COrvEdt_Slider* WidthSlider() const { return m_widthSlider; }
    CDropDownBox* OpacityList() const { return m_opacityList; }
    ColorRef Colour(int row) const { return m_colour[row]; }
    int Opacity() const { return m_opacity; }
    int Width() const { return m_width; }

    // Whether the pane's one colour is a kind's fill (kinds outside line … ink) or its border.
    static bool ColourIsFill(int kind);
    // The percentage of an opacity (0 … 1), truncated.
    static int PercentOf(float opacity);

    // The presets of a row: the one of the colour is selected, the others not.
    void SelectPresetOf(int row, ColorRef colour);
    // A preset of a row was clicked / the more-colours button (the colour picker).
    void ChoosePreset(int row, int index);
    void ChooseMoreColours(int row);

protected:
    CAnnotPropertyPane(const CAnnotServices& services, int kind, Mode mode, QWidget* parent);

    // Reads the annotation's (annotation mode) or the defaults' (tool mode) values as the pane
    // is shown, and shows them.
    virtual void ReadValues() = 0;
    // Puts the row's current colour onto the annotation or the tool's kind, and the defaults.
    virtual void ApplyColour(int row) = 0;

    // Building blocks of the panes' contents.
    void AddColourRow(int row, const QString& label, const ColorRef presets[kPresetCount], bool noColourPicker);
    void AddSliders(const QString& opacityLabel, const QString& widthLabel);
    void FinishLayout();

    // The defaults of the kind (null when the module keeps none).
    CAnnotSetting* Defaults() const;
    void SaveDefaults() const;
    // The handler of the annotation's kind (annotation mode), and the live annotation and page.
    IAnnotHandler* Handler() const;
    IPD_Annot* Annot() const { return m_ref.Annot(); }
    IPage* Page() const { return m_ref.Page(); }
    // The annotation's colour (−1 when none) and interior colour.
    static ColorRef ColourOf(IPD_Annot* annot);
    static ColorRef InteriorColourOf(IPD_Annot* annot);

    // Shows opacity and width on the sliders and lists: the lists' texts, and in tool mode their
    // selections (annotation mode leaves the selections alone).
    void ShowOpacity(bool select);
    void ShowWidth(bool select);
    void TintOpacitySlider(ColorRef colour);

    void setVisible(bool visible) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

    CAnnotServices m_services;
    int m_kind;
    Mode m_mode;
    ColorRef m_colour[2] = {0x29EAFF, kNoColour};
    int m_opacity = 100;
    int m_width = 1;
    // The card's corner ellipse and inset from the shadow.
    int m_cardEllipse = 21;
    int m_cardInset = 0;
    bool m_translucent = true;

private:
    void OnOpacityScrolled(int position);
    void OnWidthScrolled(int position);
    void OnListChosen(int controlId);
    void BeginDrag();
    void EndDrag();
    void PaintPreview(QPainter& painter, int row) const;

    CAnnotRef m_ref;
    ITool* m_tool = nullptr;
    unsigned m_commandId = 0;
    QPointer<COrvEdt_PDFView> m_view;
    CPaneHideRules* m_rules = nullptr;
    QGridLayout* m_grid = nullptr;
    int m_nextGridRow = 0;
    CGradientButton* m_presets[2][kPresetCount] = {};
    CGradientButton* m_more[2] = {};
    QWidget* m_preview[2] = {};
    QWidget* m_separator[2] = {};
    bool m_noColourPicker[2] = {false, false};
    COrvEdt_Slider* m_opacitySlider = nullptr;
    COrvEdt_Slider* m_widthSlider = nullptr;
    CDropDownBox* m_opacityList = nullptr;
    CDropDownBox* m_widthList = nullptr;
    // A slider drag on an annotation is one undo step.
    IUndoManager* m_dragUndo = nullptr;
};
