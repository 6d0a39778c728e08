#pragma once
// What the security of an open document means to other readers.
class IPD_Document;

// Non-zero when the document's file is encrypted and its owner password is empty: whatever its
// open password, every reader but this engine (MuPDF, like Acrobat, refuses an empty owner
// password) opens it without a password and with every right. Files were written so before
// the creator made the open password the owner password. Reads the file's trailer again; 0 for
// null, an unencrypted document, or one without a file.
int PDSDK_IsOwnerPasswordEmpty(IPD_Document* document);
