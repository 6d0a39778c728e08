#pragma once
// Internal to the engine: writes page objects back as one content stream.
//
// Objects are written in order. Each keeps its state exactly: clipping paths (in page space,
// right after a q), the CTM (one cm), ExtGStates (soft masks under the CTM they were set at),
// colours, line and text state, and its marked-content sequences (opened and closed around it,
// outside any q of ours, so q/Q and BDC/EMC nest). Consecutive objects that share clip, CTM and
// ExtGStates share one q … Q, only state that differs from the object before is written, and
// consecutive text objects share one BT … ET, so a page read and written without edits comes
// out about as large as it went in.
#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/content/ContentState.h"

namespace orvend::engine::content {

class ResourceNamer;

class ContentWriter {
public:
    ContentWriter(fz_context* ctx, pdf_document* doc, ResourceNamer& names);

    // Appends object. Its resources may be replaced by copies in the document, and an inline
    // image becomes an image XObject. Throws MuPdfError or std::bad_alloc.
    void Write(ObjectData& object);
    // Closes what is open and hands out the stream.
    std::string Finish();

private:
    // What the stream has set so far; nullopt where it is not known.
    struct Emitted {
        std::optional<Colour> fill;
        std::optional<Colour> stroke;
        std::optional<float> lineWidth;
        std::optional<int> lineCap;
        std::optional<int> lineJoin;
        std::optional<float> miterLimit;
        std::optional<std::pair<std::vector<float>, float>> dash;
        std::optional<std::string> intent;
        std::optional<float> flatness;
        std::optional<std::string> fontName;
        std::optional<float> fontSize;
        std::optional<float> charSpace;
        std::optional<float> wordSpace;
        std::optional<float> scale;
        std::optional<float> rise;
        std::optional<int> render;
    };
    static Emitted InitialState();

    // How many of the open marks the object's marks begin with.
    size_t CommonMarks(const MarkList& marks) const;
    // Where an open mark was opened: outside our q, inside it, or inside the text object.
    // Leaving a text object or our q closes the marks opened inside it first.
    enum class Scope : uint8_t { Page, Group, Text };
    // Closes the open marks after the first common: inside the text object when they were
    // opened there or ended inside the text object next is part of where they were read, else
    // after ending the text object (and the group, for marks opened outside it).
    void CloseMarksAfter(size_t common, const ObjectData& next);
    void OpenMark(const std::shared_ptr<const Mark>& mark, Scope scope);
    // Opens the object's marks not open yet, each where it was begun as far as our q allows.
    void OpenMarks(const ObjectData& object, bool keepsText);
    void CloseTopMark();
    bool ContinuesTextObject(const ObjectData& object) const;
    void OpenGroup(ObjectData& object);
    void CloseGroup();
    bool FitsGroup(const ObjectData& object) const;
    void WriteExtGState(const ExtGState& gs);
    void WriteClip(const ClipEntry& clip);
    void WriteParams(ObjectData& object);
    void WriteColour(bool stroke, const Colour& colour);
    void WriteTextParams(const TextParams& text);
    void WritePath(const PathData& path);
    void WriteText(ObjectData& object);
    void WriteShow(const TextShow& show, const fz_matrix& tm);
    void WriteMarkOperator(const Mark& mark, const char* op);
    void WriteInlineDict(const PdfRef& dict);
    bool WriteInlineImage(const ObjectData& object);
    void BeginText();
    void EndText();
    void SetCtm(const fz_matrix& target);
    std::shared_ptr<const GraphicsParams> LocalisedParams(const std::shared_ptr<const GraphicsParams>& params);
    void Num(float value);
    void Op(const char* op);

    fz_context* m_ctx;
    pdf_document* m_doc;
    ResourceNamer& m_names;
    std::string m_out;
    MarkList m_openMarks;
    std::vector<Scope> m_openScopes;  // parallel to m_openMarks
    bool m_inText = false;
    int m_textObject = 0;  // where the text last written in the open BT was read (0: unknown)
    bool m_inGroup = false;
    std::shared_ptr<const ClipList> m_groupClips;
    std::vector<ExtGState> m_groupGs;
    fz_matrix m_ctm = fz_identity;  // the CTM in effect in the stream
    Emitted m_state = InitialState();
    Emitted m_outsideGroup = InitialState();
    const GraphicsParams* m_lastParams = nullptr;  // the params last written in full
};

}  // namespace orvend::engine::content
