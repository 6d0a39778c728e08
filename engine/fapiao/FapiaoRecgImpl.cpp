#include "engine/fapiao/FapiaoRecgImpl.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <new>
#include <strings.h>
#include <utility>

#include "engine/DocumentImpl.h"
#include "engine/EngineRef.h"
#include "engine/IPD_AttachmentMgr.h"
#include "engine/IPD_DIBitmap.h"
#include "engine/IPD_Matrix.h"
#include "engine/IPD_Page.h"
#include "engine/IPD_RenderContext.h"
#include "engine/IPD_TextPage.h"
#include "engine/PageImpl.h"
#include "engine/fapiao/FapiaoGrid.h"
#include "engine/fapiao/FapiaoOcr.h"
#include "engine/fapiao/FapiaoQr.h"
#include "engine/fapiao/FapiaoRows.h"
#include "engine/fapiao/FapiaoText.h"
#include "engine/fapiao/OfdInvoiceReader.h"

namespace orvend::engine::fapiao {
namespace {

constexpr float kQrDpi = 200.0f;
constexpr float kOcrDpi = 300.0f;
// No page image grows past this many pixels, whatever size the page claims.
constexpr double kMaxScanPixels = 40.0e6;
constexpr int kOcrTimeoutSeconds = 120;
// An invoice's XML is a few kilobytes; a larger embedded file is something else.
constexpr int64_t kMaxAttachedXmlBytes = 8 << 20;

bool AnyField(const FapiaoFields& f)
{
    return !(f == FapiaoFields{});
}

bool EndsWithXml(const std::string& name)
{
    return name.size() >= 4 && strcasecmp(name.c_str() + name.size() - 4, ".xml") == 0;
}

}  // namespace

void FapiaoRecgImpl::SetPage(IPD_Page* page)
{
    m_page = page;
    m_ofdPath.clear();
    m_fields = {};
    m_sources = 0;
    m_disagreements = 0;
    m_unread = 0;
}

void FapiaoRecgImpl::SetOfdFile(const char* path)
{
    m_page = nullptr;
    m_ofdPath = path ? path : "";
    m_fields = {};
    m_sources = 0;
    m_disagreements = 0;
    m_unread = 0;
}

int FapiaoRecgImpl::Recognize()
{
    m_fields = {};
    m_sources = 0;
    m_disagreements = 0;
    m_unread = 0;
    int result = PD_FAPIAO_UNREADABLE;
    if (m_page)
        result = RecognizePage();
    else if (!m_ofdPath.empty())
        result = RecognizeOfd();
    if (result == PD_FAPIAO_UNREADABLE)
        return result;
    if (m_fields.number.empty()) {
        m_fields = {};
        m_sources = 0;
        m_disagreements = 0;
        m_unread = 0;
        return PD_FAPIAO_NOT_INVOICE;
    }
    return PD_FAPIAO_RECOGNIZED;
}

void FapiaoRecgImpl::TakeLayout(const FapiaoFields& layout, int source)
{
    FapiaoFields before = m_fields;
    m_fields.FillGapsFrom(layout);
    if (!(before == m_fields))
        m_sources |= source;
}

bool FapiaoRecgImpl::ReadQr(FapiaoFields* qr)
{
    int width = 0, height = 0;
    std::vector<uint8_t> grey = RenderGrey(kQrDpi, &width, &height);
    for (const std::string& code : DecodeQrCodes(grey.data(), width, height))
        if (ParseInvoiceQr(code, qr))
            return true;
    return false;
}

void FapiaoRecgImpl::TakeQr(const FapiaoFields& qr, const std::string& pageSum)
{
    const auto& members = FapiaoFields::Members();
    for (size_t i = 0; i < members.size(); ++i) {
        // The QR code's amount is the invoice's sum, not the first line item's.
        const bool amount = members[i] == &FapiaoFields::amount;
        const std::string& mine = amount && !pageSum.empty() ? pageSum : m_fields.*members[i];
        const std::string& theirs = qr.*members[i];
        if (!mine.empty() && !theirs.empty() && mine != theirs)
            m_disagreements |= 1 << i;
    }
    m_fields.FillGapsFrom(qr);
    m_sources |= PD_FAPIAO_FROM_QR;  // read, and compared where the page gave the field too
}

int FapiaoRecgImpl::RecognizePage()
{
    if (!m_page->IsParsed() && m_page->Parse() != PD_OK)
        return PD_FAPIAO_UNREADABLE;
    // The invoice's own data, where the PDF carries it, is what the page shows, field by field,
    // including those the page prints without a label the form reader knows (the railway
    // e-ticket's amount without tax is printed nowhere).
    FapiaoFields attached;
    if (ReadAttachedXml(&attached))
        TakeLayout(attached, PD_FAPIAO_FROM_OFD_DATA);
    std::vector<TextPiece> text = PageText();
    bool hasText = !text.empty();
    // A page whose Chinese is all in fonts without a Unicode map (saved again) shows its names
    // and item only as pictures of characters: those are read as a scan's are.
    const bool chineseUnreadable = hasText && ChineseUnreadable(text);
    bool wantOcr = (!hasText || chineseUnreadable) && !(m_options & PD_FAPIAO_NO_OCR);
    // Text the page carries is what the invoice says, and wins over the QR code; OCR misreads
    // now and then, and fills only what the QR code leaves.
    FapiaoFields layout;
    std::string pageSum;
    if (hasText) {
        layout = ReadLayout(text, &pageSum);
        TakeLayout(layout, PD_FAPIAO_FROM_TEXT);
    }
    FapiaoFields qr;
    const bool hasQr = !(m_options & PD_FAPIAO_NO_QR) && ReadQr(&qr);
    if (hasQr)
        TakeQr(qr, pageSum);
    // Neither party's name found: the labels are in a font without a Unicode map.
    if (hasText && layout.buyerName.empty() && layout.sellerName.empty())
        TakeGrid(ReadGrid(text), hasQr ? &qr : nullptr);
    if (wantOcr) {
        int width = 0, height = 0;
        std::vector<uint8_t> grey = RenderGrey(kOcrDpi, &width, &height);
        if (!grey.empty()) {
            FapiaoFields ocr = ReadLayout(OcrWords(grey.data(), width, height, kOcrTimeoutSeconds));
            // The page's digits, read from its text and QR code, are not read again less surely.
            TakeLayout(chineseUnreadable ? ChineseNamesOf(ocr) : ocr, PD_FAPIAO_FROM_OCR);
        }
    }
    // What neither the text, the QR code nor OCR gave is for the user to fill in by hand.
    if (chineseUnreadable)
        m_unread = EmptyFields();
    return PD_FAPIAO_NOT_INVOICE;  // Recognize decides from the fields found
}

void FapiaoRecgImpl::TakeGrid(const GridReading& grid, const FapiaoFields* qr)
{
    // The QR code carries the invoice's sum, not the first line item's amount.
    FapiaoFields checked = grid.fields;
    if (!grid.sumAmount.empty())
        checked.amount = grid.sumAmount;
    // Two tax ids side by side are the fully digital form's parties where its QR code says the
    // page is one (a 20-digit number).
    const bool pair = grid.taxIdsOnly && qr && qr->number.size() == 20;
    if (!(pair || (qr ? GridAgreesWithQr(checked, *qr) : grid.sumsAgree)))
        return;
    // The sum the QR code filled in stands for the amount only until the page gives the first
    // line item's own (a discount line or a second item under it).
    if (!grid.sumAmount.empty() && !grid.fields.amount.empty() && m_fields.amount == grid.sumAmount)
        m_fields.amount = grid.fields.amount;
    TakeLayout(grid.fields, PD_FAPIAO_FROM_TEXT);
}

int FapiaoRecgImpl::EmptyFields() const
{
    int empty = 0;
    const auto& members = FapiaoFields::Members();
    for (size_t i = 0; i < members.size(); ++i)
        if ((m_fields.*members[i]).empty())
            empty |= 1 << i;
    if (m_fields.number.size() == 20)
        empty &= ~PD_FAPIAO_FIELD_CODE;
    return empty;
}

int FapiaoRecgImpl::RecognizeOfd()
{
    OfdInvoiceData data;
    if (!ReadOfdInvoice(m_ofdPath, &data))
        return PD_FAPIAO_UNREADABLE;
    m_fields = data.structured;
    if (AnyField(m_fields))
        m_sources |= PD_FAPIAO_FROM_OFD_DATA;
    TakeLayout(ReadLayout(data.pageText), PD_FAPIAO_FROM_TEXT);
    return PD_FAPIAO_NOT_INVOICE;
}

bool FapiaoRecgImpl::ReadAttachedXml(FapiaoFields* fields)
{
    PageImpl* page = PageImpl::From(m_page);
    if (!page || !page->Document())
        return false;
    EngineRef<IPD_AttachmentMgr> attachments(PDSDK_CreateAttachmentMgr(page->Document()));
    if (!attachments)
        return false;
    bool found = false;
    for (int i = 0, count = attachments->CountAttachments(0); i < count; ++i) {
        int64_t size = attachments->GetDataSize(i);
        if (!EndsWithXml(attachments->GetFileName(i)) || size <= 0 || size > kMaxAttachedXmlBytes)
            continue;
        std::string bytes(static_cast<size_t>(size), '\0');
        if (attachments->ReadData(i, bytes.data(), size) != size)
            continue;
        FapiaoFields read;
        if (ReadInvoiceXmlBytes(bytes, &read) && !read.number.empty()) {
            fields->FillGapsFrom(read);
            found = true;
        }
    }
    return found;
}

std::vector<TextPiece> FapiaoRecgImpl::PageText()
{
    std::vector<TextPiece> pieces;
    EngineRef<IPD_TextPage> textPage(m_page->GetTextPage());
    if (!textPage || textPage->Load() != PD_OK)
        return pieces;
    int count = textPage->CountChars();
    bool anyVisible = false;
    // The piece of the character just before, while it is one the page draws and no blank.
    size_t lastDrawn = SIZE_MAX;
    for (int i = 0; i < count; ++i) {
        const char* utf8 = textPage->GetText(i, 1);
        PointF upperLeft, lowerRight;
        const size_t previous = std::exchange(lastDrawn, SIZE_MAX);
        if (!utf8 || textPage->GetCharBox(i, &upperLeft, &lowerRight) != PD_OK)
            continue;
        std::u32string text = ToU32(utf8);
        if (text.empty() || text == U"\r\n" || text == U"\n")
            continue;
        anyVisible = anyVisible || !IsSpace(text[0]);
        if (IsBlank(text)) {
            // Kept with the character before it, not as a piece of its own: a label's trailing
            // blank may reach over the value beside it ("号： " over a tax id's first digits).
            if (previous != SIZE_MAX)
                pieces[previous].blankAfter = true;
        } else {
            lastDrawn = pieces.size();
        }
        // Page space has y upwards; the layout reads y downwards.
        pieces.push_back(TextPiece{text, upperLeft.x, -upperLeft.y, lowerRight.x, -lowerRight.y});
    }
    if (!anyVisible)
        pieces.clear();
    return pieces;
}

std::vector<uint8_t> FapiaoRecgImpl::RenderGrey(float dpi, int* width, int* height)
{
    double scale = dpi / 72.0;
    double w = m_page->GetWidth() * scale, h = m_page->GetHeight() * scale;
    if (m_page->GetRotation() % 2)
        std::swap(w, h);
    if (!(w >= 1 && h >= 1))
        return {};
    if (w * h > kMaxScanPixels) {
        double shrink = std::sqrt(kMaxScanPixels / (w * h));
        w *= shrink;
        h *= shrink;
    }
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    EngineRef<IPD_DIBitmap> bitmap(PDSDK_NewDIBitmap(PD_BITMAP_RGB, *width, *height));
    EngineRef<IPD_Matrix> matrix(PDSDK_NewMatrix(1, 0, 0, 1, 0, 0));
    EngineRef<IPD_RenderContext> context(PDSDK_NewRenderContext());
    if (!bitmap || !matrix || !context)
        return {};
    bitmap->Clear(0xFFFFFFFF);
    if (m_page->GetDisplayMatrix(matrix.get(), 0, 0, *width, *height, 0) != PD_OK ||
        context->AppendPage(m_page, matrix.get()) != PD_OK)
        return {};
    context->Render(bitmap.get(), nullptr);  // a part drawn is still worth reading
    std::vector<uint8_t> grey(static_cast<size_t>(*width) * static_cast<size_t>(*height));
    const uint8_t* pixels = bitmap->GetBuffer();
    int stride = bitmap->GetStride();
    for (int y = 0; y < *height; ++y) {
        const uint8_t* row = pixels + static_cast<size_t>(y) * static_cast<size_t>(stride);
        for (int x = 0; x < *width; ++x) {
            const uint8_t* p = row + 4 * x;  // B, G, R, A
            grey[static_cast<size_t>(y) * static_cast<size_t>(*width) + static_cast<size_t>(x)] =
                static_cast<uint8_t>((p[2] * 299 + p[1] * 587 + p[0] * 114) / 1000);
        }
    }
    return grey;
}

}  // namespace orvend::engine::fapiao

IPD_FapiaoRecg* PDSDK_CreateFapiaoRecg()
{
    return new (std::nothrow) orvend::engine::fapiao::FapiaoRecgImpl();
}
