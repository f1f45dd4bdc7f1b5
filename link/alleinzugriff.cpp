#include "link/alleinzugriff.h"

#ifdef Q_OS_UNIX
#include <cerrno>
#include <sys/file.h>
#endif

namespace warmex {

bool nimmAlleinzugriff(qintptr handle)
{
#ifdef Q_OS_UNIX
    // Released with the last close of this open, also when the program is killed.
    while (::flock(int(handle), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        return errno != EWOULDBLOCK;
    }
    return true;
#else
    // Windows opens a serial port for one program only.
    Q_UNUSED(handle);
    return true;
#endif
}

void gibAlleinzugriffFrei(qintptr handle)
{
#ifdef Q_OS_UNIX
    if (handle >= 0)
        (void)::flock(int(handle), LOCK_UN);
#else
    Q_UNUSED(handle);
#endif
}

QString belegtText(const QString& geraet)
{
    return QStringLiteral("Device or resource busy: another program has %1 open").arg(geraet);
}

}  // namespace warmex
