#include "services/HttpMultipartBody.h"

#include <algorithm>
#include <cstring>

#include "services/TransferObserver.h"

CHttpMultipartBody::CHttpMultipartBody(const QString& filePath, const QStringList& fieldNames,
                                       const QStringList& fieldValues, ITransferObserver* observer)
    : m_file(filePath),
      m_names(fieldNames),
      m_values(fieldValues),
      m_useFields(!fieldNames.isEmpty() && fieldNames.size() == fieldValues.size()),
      m_observer(observer)
{
    m_head = BuildHead();
    m_tail = QByteArray("\r\n--") + kBoundary + "--\r\n";
}

bool CHttpMultipartBody::Open()
{
    if (!m_file.open(QIODevice::ReadOnly))
        return false;
    m_fileLength = m_file.size();
    return true;
}

QString CHttpMultipartBody::UploadFileName(const QString& filePath)
{
    const qsizetype slash = filePath.lastIndexOf(u'/');
    return slash > 0 ? filePath.mid(slash + 1) : QStringLiteral("Unknow.pdf");
}

QString CHttpMultipartBody::UploadContentType(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    return QStringLiteral("application/") + (dot > 0 ? fileName.mid(dot + 1) : QStringLiteral("pdf"));
}

QByteArray CHttpMultipartBody::QuotedParameter(const QString& text)
{
    QByteArray escaped = text.toUtf8();
    escaped.replace("\"", "%22").replace("\r", "%0D").replace("\n", "%0A");
    return escaped;
}

QByteArray CHttpMultipartBody::BuildHead() const
{
    QByteArray head;
    if (m_useFields) {
        for (qsizetype i = 0; i < m_names.size(); ++i) {
            if (i > 0)
                head += "\r\n";
            head += QByteArray("--") + kBoundary + "\r\nContent-Disposition: form-data; name=\"" +
                QuotedParameter(m_names[i]) + "\"\r\n\r\n" + m_values[i].toUtf8();
        }
    }
    const QString fileName = UploadFileName(m_file.fileName());
    head += QByteArray("\r\n--") + kBoundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" +
        QuotedParameter(fileName) + "\"\r\nContent-Type: " + UploadContentType(fileName).toUtf8() + "\r\n\r\n";
    return head;
}

std::int64_t CHttpMultipartBody::TotalLength() const
{
    return m_head.size() + m_fileLength + m_tail.size();
}

bool CHttpMultipartBody::Rewind()
{
    m_position = 0;
    return m_file.isOpen() && m_file.seek(0);
}

std::int64_t CHttpMultipartBody::Read(char* buffer, std::size_t room)
{
    if (m_observer && m_observer->IsCancelled())
        return -1;
    const qint64 headEnd = m_head.size();
    const qint64 fileEnd = headEnd + m_fileLength;
    if (m_position < headEnd)
        return ReadBytes(m_head, buffer, room);
    if (m_position < fileEnd)
        return ReadFilePiece(buffer, room);
    return ReadBytes(m_tail, buffer, room);
}

std::int64_t CHttpMultipartBody::ReadBytes(const QByteArray& bytes, char* buffer, std::size_t room)
{
    const qint64 start = bytes.data() == m_head.data() ? m_position : m_position - m_head.size() - m_fileLength;
    const qint64 count = std::min<qint64>(static_cast<qint64>(room), bytes.size() - start);
    if (count <= 0)
        return 0;
    std::memcpy(buffer, bytes.constData() + start, static_cast<std::size_t>(count));
    m_position += count;
    return count;
}

std::int64_t CHttpMultipartBody::ReadFilePiece(char* buffer, std::size_t room)
{
    const qint64 fileOffset = m_position - m_head.size();
    const qint64 wanted = std::min({static_cast<qint64>(room), kPieceSize, m_fileLength - fileOffset});
    const qint64 read = m_file.read(buffer, wanted);
    if (read <= 0)
        return -1;  // the file shrank or failed while it was sent: the declared length would lie
    m_position += read;
    const float percent = static_cast<float>(fileOffset + read) / static_cast<float>(m_fileLength) * 100.0f;
    if (m_observer && percent > 1.0f)
        m_observer->OnProgress(percent);
    return read;
}
