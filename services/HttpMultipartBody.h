#pragma once
// The multipart/form-data body of an upload: the text fields, the file part head, the file's
// bytes streamed from disk in 64 KiB pieces, and the closing delimiter.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringList>

#include "services/HttpBodySource.h"

class ITransferObserver;

class CHttpMultipartBody : public IHttpBodySource {
public:
    static constexpr const char* kBoundary = "----OrvEdt_OCRPOST";
    static constexpr qint64 kPieceSize = 65536;

    // The fields are used only when both lists have the same length.
    CHttpMultipartBody(const QString& filePath, const QStringList& fieldNames, const QStringList& fieldValues,
                       ITransferObserver* observer);

    // Opens the file; false when it cannot be read.
    bool Open();

    // The name the file is sent under: the last path element, or "Unknow.pdf" for a bare name.
    static QString UploadFileName(const QString& filePath);
    // "application/" and the file name's extension, or "application/pdf" without one.
    static QString UploadContentType(const QString& fileName);
    // A name inside a quoted Content-Disposition parameter, with '"', CR and LF percent-escaped
    // as browsers do, so that it can neither end the quotes nor the line.
    static QByteArray QuotedParameter(const QString& text);

    bool HasFields() const { return m_useFields; }

    std::int64_t TotalLength() const override;
    std::int64_t Read(char* buffer, std::size_t room) override;
    bool Rewind() override;

private:
    QByteArray BuildHead() const;
    std::int64_t ReadBytes(const QByteArray& bytes, char* buffer, std::size_t room);
    std::int64_t ReadFilePiece(char* buffer, std::size_t room);

    QFile m_file;
    QStringList m_names;
    QStringList m_values;
    bool m_useFields = false;
    ITransferObserver* m_observer = nullptr;
    QByteArray m_head;
    QByteArray m_tail;
    qint64 m_fileLength = 0;
    qint64 m_position = 0;  // bytes of the whole body already handed out
};
