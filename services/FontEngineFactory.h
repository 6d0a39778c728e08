#pragma once
// What the font list asks of the engine's font factory of a document. The document layer hands
// in an adapter over the engine's factory; the list only decides which of the two roads to take.
#include <QByteArray>

#include "services/IFontList.h"
#include "engine/IPD_Document.h"
#include "engine/IPD_Font.h"

class IEngineFontFactory {
public:
    virtual ~IEngineFontFactory() = default;
    // One of the 14 standard fonts by its standard name ("Helvetica-Bold").
    virtual IPD_Font* LoadStandardFont(const char* standardName, int embed) = 0;
    // A font for an installed face.
    virtual IPD_Font* CreateFontFromLogFont(const FontDescription& face, int vertical, int embed) = 0;
};

// The factory of an engine document: fonts it makes belong to that document.
class CEngineFontFactory final : public IEngineFontFactory {
public:
    explicit CEngineFontFactory(IPD_Document* document) : m_document(document) {}

    IPD_Font* LoadStandardFont(const char* standardName, int embed) override
    {
        return m_document ? m_document->LoadStandardFont(standardName, embed) : nullptr;
    }

    IPD_Font* CreateFontFromLogFont(const FontDescription& face, int vertical, int embed) override
    {
        if (!m_document)
            return nullptr;
        const QByteArray name = face.faceName.toUtf8();
        PD_FontRequest request;
        request.faceName = name.constData();
        request.charSet = face.charSet;
        request.weight = face.weight;
        request.italic = face.italic ? 1 : 0;
        request.pitchAndFamily = face.pitchAndFamily;
        return m_document->LoadFont(&request, vertical, embed);
    }

private:
    IPD_Document* m_document;
};
