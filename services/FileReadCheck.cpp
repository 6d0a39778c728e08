#include "services/FileReadCheck.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
EFileReadProblem ProblemOfErrno(int error)
{
    switch (error) {
    case EACCES:
    case EPERM: return EFileReadProblem::NoPermission;
    case ENOENT:
    case ENOTDIR: return EFileReadProblem::Missing;
    default: return EFileReadProblem::Other;
    }
}
}  // namespace

EFileReadProblem CheckFileReadable(const QString& path)
{
    if (path.isEmpty())
        return EFileReadProblem::Missing;
    const QByteArray name = QFile::encodeName(path);
    struct stat info {};
    if (::stat(name.constData(), &info) != 0)
        return ProblemOfErrno(errno);
    // Opening a pipe for reading would wait for a writer.
    if (!S_ISREG(info.st_mode))
        return EFileReadProblem::NotAFile;
    // open(2), not access(2): it asks exactly what the engine will do, with this process's rights.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return ProblemOfErrno(errno);
    ::close(fd);
    return EFileReadProblem::None;
}

unsigned OpenErrorTextId(EFileReadProblem problem)
{
    return problem == EFileReadProblem::NoPermission ? kNoReadPermissionTextId : 0;
}
