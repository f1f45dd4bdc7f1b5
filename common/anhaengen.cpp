/*
 * Appends a line to a text file after checking what stands at the path, and tries to put the file
 * back when the write comes up short. On Unix the work sits in Anhaenger: oeffne checks the file
 * and notes how it ends, haengeAn relies on those notes, and haengeZeileAn runs the pair once on a
 * temporary object. Elsewhere the direction is reversed: Anhaenger keeps only the path and head,
 * and haengeAn hands each line to haengeZeileAn. Both ways build their bytes in ganzeZeile, and
 * oeffne must succeed before haengeAn.
 */
#include "common/anhaengen.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdint>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace warmex {

namespace {

// Adds no line end of its own, so `zeile` must bring its CR LF. Size 0 gives head plus line; size
// 120 ending in 'x' gives LF plus line; ending in LF, the line alone.
QByteArray ganzeZeile(qint64 groesse, char letztesZeichen, const QByteArray& zeile, const QByteArray& kopf)
{
    QByteArray bytes;
    if (groesse == 0)
        bytes = kopf;
    else if (letztesZeichen != '\n')
        bytes = "\n";
    bytes += zeile;
    return bytes;
}

}  // namespace

Dateiergebnis haengeZeileAn(const QString& pfad, const QByteArray& zeile, const QByteArray& kopf)
{
    if (pfad.isEmpty())
        return Dateiergebnis::Fehler;
#ifdef Q_OS_UNIX
    Anhaenger datei;
    const Dateiergebnis geoeffnet = datei.oeffne(pfad, kopf);
    return geoeffnet == Dateiergebnis::Ok ? datei.haengeAn(zeile) : geoeffnet;
#else
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(fs::path(pfad.toStdWString()), ec);
    if (status.type() == fs::file_type::symlink)
        return Dateiergebnis::Verknuepfung;
    const bool neu = status.type() == fs::file_type::not_found;
    if (!neu && status.type() != fs::file_type::regular)
        return Dateiergebnis::KeineDatei;
    if (!neu) {
        const std::uintmax_t namen = fs::hard_link_count(fs::path(pfad.toStdWString()), ec);
        if (!ec && namen > 1)
            return Dateiergebnis::HarterLink;
    }
    QFile datei(pfad);
    if (!datei.open(QIODevice::ReadWrite | QIODevice::Append | QIODevice::Unbuffered))
        return Dateiergebnis::Fehler;
    const qint64 groesse = datei.size();
    char letztes = '\n';
    // Append mode still writes at the end, so this seek only serves the read.
    if (groesse > 0 && (!datei.seek(groesse - 1) || datei.read(&letztes, 1) != 1))
        return Dateiergebnis::Fehler;
    const QByteArray bytes = ganzeZeile(groesse, letztes, zeile, kopf);
    if (datei.write(bytes) != bytes.size()) {
        if (neu)
            (void)datei.remove();
        else
            (void)datei.resize(groesse);
        return Dateiergebnis::Fehler;
    }
    // Closing can fail too, so the error is looked at only afterwards.
    datei.close();
    return datei.error() == QFileDevice::NoError ? Dateiergebnis::Ok : Dateiergebnis::Fehler;
#endif
}

#ifdef Q_OS_UNIX

void Anhaenger::schliesse()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    m_pfad.clear();
}

Dateiergebnis Anhaenger::oeffne(const QString& pfad, const QByteArray& kopf)
{
    const QByteArray name = QFile::encodeName(pfad);
    struct stat st {};
    // Compares the name's present device and inode with those held; a match keeps the descriptor,
    // the earlier head and the last line as they are.
    if (m_fd >= 0 && pfad == m_pfad && ::lstat(name.constData(), &st) == 0 && S_ISREG(st.st_mode)
        && quint64(st.st_dev) == m_geraet && quint64(st.st_ino) == m_knoten && st.st_nlink == 1)
        return Dateiergebnis::Ok;
    schliesse();
    m_letzteZeile.clear();
    // Reading is needed for the look at the file's end. O_NOFOLLOW turns a link into ELOOP, and
    // O_NONBLOCK keeps the open from waiting on a pipe.
    constexpr int art = O_RDWR | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    bool neu = true;
    // Exclusive creation first, so `neu` is true only if this call made the file; only such a file
    // may be removed after a failed write.
    int fd = ::open(name.constData(), art | O_CREAT | O_EXCL, 0644);
    if (fd < 0 && errno == EEXIST) {
        neu = false;
        fd = ::open(name.constData(), art);
    }
    if (fd < 0) {
        if (errno == ELOOP)
            return Dateiergebnis::Verknuepfung;
        if (errno == ENOENT)
            return Dateiergebnis::Fehlt;
        return errno == ENXIO || errno == EISDIR ? Dateiergebnis::KeineDatei : Dateiergebnis::Fehler;
    }
    // Checked on the descriptor, so the result holds for the very file written to, even if the
    // name is swapped.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Dateiergebnis::KeineDatei;
    }
    if (st.st_nlink > 1) {
        ::close(fd);
        return Dateiergebnis::HarterLink;
    }
    // The end of the file: whether its last line is whole, and that line.
    constexpr off_t Ende = 4096;
    const off_t ab = st.st_size > Ende ? st.st_size - Ende : 0;
    QByteArray rest(qsizetype(st.st_size - ab), '\0');
    if (!rest.isEmpty() && ::pread(fd, rest.data(), size_t(rest.size()), ab) != rest.size()) {
        ::close(fd);
        return Dateiergebnis::Fehler;
    }
    m_ohneEnde = !rest.isEmpty() && !rest.endsWith('\n');
    if (rest.endsWith("\r\n")) {
        // The search starts at the CR and so skips the final LF. For "a", CR, LF, "bc", CR, LF it
        // finds index 2 and slices 2 characters from 3: "bc". With no earlier LF, the line is
        // whole only if the block starts at the file's beginning.
        const qsizetype vorige = rest.lastIndexOf('\n', rest.size() - 2);
        if (vorige >= 0 || ab == 0)
            m_letzteZeile = rest.sliced(vorige + 1, rest.size() - 2 - (vorige + 1));
    }
    m_fd = fd;
    m_pfad = pfad;
    m_kopf = kopf;
    m_leer = st.st_size == 0;
    m_neu = neu;
    m_geraet = quint64(st.st_dev);
    m_knoten = quint64(st.st_ino);
    return Dateiergebnis::Ok;
}

Dateiergebnis Anhaenger::haengeAn(const QByteArray& zeile)
{
    if (m_fd < 0)
        return Dateiergebnis::Fehler;
    // ganzeZeile only asks whether the size is zero and the last character is LF, so the flags are
    // passed as such values.
    const QByteArray bytes = ganzeZeile(m_leer ? 0 : 1, m_ohneEnde ? ' ' : '\n', zeile, m_kopf);
    struct stat st {};
    const off_t groesse = ::fstat(m_fd, &st) == 0 ? st.st_size : -1;
    qsizetype geschrieben = 0;
    // A write may take only part of the bytes or be interrupted by a signal; the loop carries on
    // with the rest.
    while (geschrieben < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.constData() + geschrieben, size_t(bytes.size() - geschrieben));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        geschrieben += n;
    }
    if (geschrieben != bytes.size()) {
        // As haengeZeileAn: the part that made it would be a cut line, and a file made for this
        // line would be left empty or headed only.
        if (m_neu) {
            (void)::unlink(QFile::encodeName(m_pfad).constData());
        } else if (groesse >= 0) {
            [[maybe_unused]] const int zurueck = ::ftruncate(m_fd, groesse);
        }
        // Comes after the unlink, which still needs m_pfad.
        schliesse();
        return Dateiergebnis::Fehler;
    }
    m_leer = m_ohneEnde = m_neu = false;
    return Dateiergebnis::Ok;
}

#else

void Anhaenger::schliesse() { m_pfad.clear(); }

Dateiergebnis Anhaenger::oeffne(const QString& pfad, const QByteArray& kopf)
{
    // Elsewhere each line opens the file on its own.
    m_pfad = pfad;
    m_kopf = kopf;
    m_letzteZeile.clear();
    QFile datei(pfad);
    if (datei.exists() && datei.open(QIODevice::ReadOnly)) {
        const qint64 ab = qMax<qint64>(0, datei.size() - 4096);
        if (datei.seek(ab)) {
            const QByteArray rest = datei.readAll();
            if (rest.endsWith("\r\n")) {
                const qsizetype vorige = rest.lastIndexOf('\n', rest.size() - 2);
                m_letzteZeile = rest.sliced(vorige + 1, rest.size() - 2 - (vorige + 1));
            }
        }
    }
    const QDir ordner = QFileInfo(pfad).dir();
    // Ok says only that the folder exists; links and other file kinds are refused when the line is
    // appended.
    return ordner.exists() ? Dateiergebnis::Ok : Dateiergebnis::Fehlt;
}

Dateiergebnis Anhaenger::haengeAn(const QByteArray& zeile) { return haengeZeileAn(m_pfad, zeile, m_kopf); }

#endif

}  // namespace warmex
