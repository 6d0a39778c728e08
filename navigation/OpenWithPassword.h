#pragma once
// Opens a PDF file into an engine document, asking for its password (up to three times) through
// the document services' prompt. Returns the engine's load status (0 opened), or -1 when the
// user cancelled the prompt.
#include <QString>

class IPD_Document;
struct CDocumentServices;

int OpenPdfWithPasswordPrompt(IPD_Document* document, const QString& path, const CDocumentServices& services);
