#include "common/dateien.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "common/logbuch.h"

namespace warmex {

namespace fs = std::filesystem;

namespace {

fs::path fsPfad(const QString& pfad)
{
#ifdef Q_OS_WIN
    return fs::path(pfad.toStdWString());
#else
    return fs::path(QFile::encodeName(pfad).toStdString());
#endif
}

/// Opens a new hidden temporary file beside `ziel`, created exclusively: an existing file or
/// link of the chosen name is never opened, so nothing is written outside the folder.
bool oeffneZwischendatei(const QString& ziel, QFile& datei)
{
    static constexpr char zeichen[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const QFileInfo info(ziel);
    const QDir ordner = info.dir();
    for (int versuch = 0; versuch < 16; ++versuch) {
        QString name = u'.' + info.fileName() + u'.';
        for (int i = 0; i < 6; ++i)
            name += QLatin1Char(zeichen[QRandomGenerator::global()->bounded(int(sizeof zeichen) - 1)]);
        name += QStringLiteral(".tmp");
        datei.setFileName(ordner.filePath(name));
        if (datei.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
            return true;
        // Only a name already taken is worth another try; a full or read-only disk is not.
        std::error_code ec;
        if (!fs::exists(fs::symlink_status(fsPfad(datei.fileName()), ec)))
            return false;
    }
    return false;
}

/// Writes all of `bytes` and closes the file; true only when every byte reached the disk. The
/// file is unbuffered, so a full disk fails the write itself rather than a later flush.
bool schreibeGanz(QFile& datei, const QByteArray& bytes, const Festschreiben& fest)
{
    if (datei.write(bytes) != bytes.size() || !datei.flush())
        return false;
    if (!fest(datei))
        return false;
    if (datei.size() != bytes.size())
        return false;
    datei.close();
    return datei.error() == QFileDevice::NoError;
}

/// A temporary beside `ziel` that holds all of `bytes`; false, and nothing left behind, otherwise,
/// with the system's reason in `grund` when asked for.
bool schreibeZwischendatei(const QString& ziel, const QByteArray& bytes, QFile& neu, const Festschreiben& fest,
                           QString* grund = nullptr)
{
    const bool offen = oeffneZwischendatei(ziel, neu);
    if (offen && schreibeGanz(neu, bytes, fest))
        return true;
    // Taken before the temporary goes, which may set an error of its own.
    const int fehler = errno;
    if (grund)
        *grund = neu.error() != QFileDevice::NoError ? neu.errorString() : qt_error_string(fehler);
    if (offen)
        neu.remove();
    return false;
}

/// Makes a rename or a new name in the folder itself survive a power cut.
void syncOrdner([[maybe_unused]] const QString& pfad)
{
#ifdef Q_OS_UNIX
    const int fd
        = ::open(QFile::encodeName(QFileInfo(pfad).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)::fsync(fd);
        ::close(fd);
    }
#endif
}

}  // namespace

bool schreibeFest([[maybe_unused]] QFile& datei)
{
#ifdef Q_OS_UNIX
    return ::fsync(datei.handle()) == 0;
#else
    return true;
#endif
}

Dateiergebnis leseDatei(const QString& pfad, qint64 grenze, Uebergroesse ueber, QByteArray& bytes)
{
    bytes.clear();
    if (pfad.isEmpty() || grenze < 0)
        return Dateiergebnis::Fehler;
    QFile f;
    qint64 groesse = 0;
#ifdef Q_OS_UNIX
    // Looked at before opening, so that no device is ever opened, and again on the open file, in
    // case the name was swapped in between; O_NONBLOCK keeps that open from waiting on a pipe.
    const QByteArray name = QFile::encodeName(pfad);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0)
        return errno == ENOENT ? Dateiergebnis::Fehlt : Dateiergebnis::Fehler;
    if (!S_ISREG(st.st_mode))
        return Dateiergebnis::KeineDatei;
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT ? Dateiergebnis::Fehlt : Dateiergebnis::Fehler;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Dateiergebnis::KeineDatei;
    }
    if (!f.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Dateiergebnis::Fehler;
    }
    groesse = st.st_size;
#else
    const QFileInfo info(pfad);
    if (!info.exists())
        return Dateiergebnis::Fehlt;
    if (!info.isFile())
        return Dateiergebnis::KeineDatei;
    f.setFileName(pfad);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return Dateiergebnis::Fehler;
    groesse = f.size();
#endif
    if (ueber == Uebergroesse::Ablehnen && groesse > grenze)
        return Dateiergebnis::ZuGross;

    // One byte past the cap tells whether there is more. The size given may be wrong (files under
    // /proc give 0) or change while we read, so the reading itself stops there.
    const qint64 hoechstens = grenze + 1;
    QByteArray puffer(qsizetype(std::min(std::max<qint64>(groesse + 1, 4096), hoechstens)), Qt::Uninitialized);
    qint64 n = 0;
    while (n < hoechstens) {
        if (n == puffer.size())
            puffer.resize(qsizetype(std::min<qint64>(hoechstens, 2 * n)));
        const qint64 r = f.read(puffer.data() + n, puffer.size() - n);
        if (r < 0)
            return Dateiergebnis::Fehler;
        if (r == 0)
            break;
        n += r;
    }
    puffer.truncate(qsizetype(n));
    if (n > grenze) {
        if (ueber == Uebergroesse::Ablehnen)
            return Dateiergebnis::ZuGross;
        puffer.truncate(qsizetype(grenze));
        const qsizetype zeilenende = puffer.lastIndexOf('\r');
        if (zeilenende >= 0)
            puffer.truncate(zeilenende);
    }
    bytes = std::move(puffer);
    return Dateiergebnis::Ok;
}

namespace {

/// What stands at `pfad` itself (a link as a link); none for an empty path or one that cannot be
/// looked at.
fs::file_type artAn(const QString& pfad)
{
    if (pfad.isEmpty())
        return fs::file_type::none;
    std::error_code ec;
    return fs::symlink_status(fsPfad(pfad), ec).type();
}

}  // namespace

Dateiergebnis ersetze(const QString& pfad, const QByteArray& bytes, const Festschreiben& fest, QString* grund)
{
    const fs::file_type art = artAn(pfad);
    if (art == fs::file_type::none)
        return Dateiergebnis::Fehler;
    // The rename below would replace a link itself and not write through it; still the link was
    // put there by someone, and the file it names is not ours to replace.
    if (art == fs::file_type::symlink)
        return Dateiergebnis::Verknuepfung;
    const bool vorhanden = art != fs::file_type::not_found;
    if (vorhanden && art != fs::file_type::regular)
        return Dateiergebnis::KeineDatei;

    QFile neu;
    if (!schreibeZwischendatei(pfad, bytes, neu, fest, grund))
        return Dateiergebnis::Fehler;
    if (vorhanden)
        (void)neu.setPermissions(QFile::permissions(pfad));
    // Replaces the old name in one step, on Windows as well.
    std::error_code ec;
    fs::rename(fsPfad(neu.fileName()), fsPfad(pfad), ec);
    if (ec) {
        if (grund)
            *grund = QString::fromStdString(ec.message());
        neu.remove();
        return Dateiergebnis::Fehler;
    }
    syncOrdner(pfad);
    return Dateiergebnis::Ok;
}

Dateiergebnis legeNeuAn(const QString& pfad, const QByteArray& bytes, const Festschreiben& fest)
{
    const fs::file_type art = artAn(pfad);
    if (art == fs::file_type::none)
        return Dateiergebnis::Fehler;
    if (art != fs::file_type::not_found)
        return Dateiergebnis::Vorhanden;

    QFile neu;
    if (!schreibeZwischendatei(pfad, bytes, neu, fest))
        return Dateiergebnis::Fehler;
    // A hard link gives the complete file its name only if the name is still free.
    std::error_code ec;
    fs::create_hard_link(fsPfad(neu.fileName()), fsPfad(pfad), ec);
    neu.remove();
    if (!ec) {
        syncOrdner(pfad);
        return Dateiergebnis::Ok;
    }
    if (ec == std::errc::file_exists)
        return Dateiergebnis::Vorhanden;
    // A file system without hard links (FAT): the name is created exclusively and written
    // directly; a failed write removes it again.
    QFile datei(pfad);
    if (!datei.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
        return fs::exists(fs::symlink_status(fsPfad(pfad), ec)) ? Dateiergebnis::Vorhanden : Dateiergebnis::Fehler;
    if (!schreibeGanz(datei, bytes, fest)) {
        datei.remove();
        return Dateiergebnis::Fehler;
    }
    syncOrdner(pfad);
    return Dateiergebnis::Ok;
}

bool istVerknuepfung(const QString& pfad)
{
    std::error_code ec;
    return !pfad.isEmpty() && fs::is_symlink(fs::symlink_status(fsPfad(pfad), ec));
}

void meldeVerknuepfung(const Logbuch& logbuch, const QString& pfad, QSet<QString>& gemeldet)
{
    if (gemeldet.contains(pfad))
        return;
    gemeldet.insert(pfad);
    // The name comes from a folder listing or the controller: no control character reaches the terminal.
    logbuch.schreibe(QStringLiteral("%1 is a symbolic link and is not written")
                         .arg(QString::fromLatin1(QDir::toNativeSeparators(pfad).toUtf8().toPercentEncoding(" /\\:"))));
}

bool istZwischendatei(QStringView dateiname)
{
    // "." + name + "." + XXXXXX + ".tmp"
    constexpr qsizetype hinten = 11;
    const qsizetype n = dateiname.size();
    if (n < 2 + hinten || !dateiname.startsWith(u'.') || !dateiname.endsWith(u".tmp") || dateiname[n - hinten] != u'.')
        return false;
    return std::all_of(dateiname.begin() + (n - 10), dateiname.begin() + (n - 4), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
    });
}

QStringList dateienNachMuster(const QString& ordner, const QString& muster)
{
    QStringList filter{muster};
    if (muster.endsWith(u".*"))
        filter.append(muster.chopped(2));
    // Without QDir::CaseSensitive the name filters ignore case; without QDir::Hidden dot names
    // stay out, and the check below keeps our temporaries out where hiding is an attribute.
    QStringList namen
        = QDir(ordner).entryList(filter, QDir::Files | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    namen.removeIf([](const QString& name) { return istZwischendatei(name); });
    return namen;
}

int entferneAlteZwischendateien(const QString& ordner, const QDateTime& jetzt)
{
    int entfernt = 0;
    const QFileInfoList dateien = QDir(ordner).entryInfoList(
        {QStringLiteral(".*.tmp")}, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QFileInfo& info : dateien) {
        if (!istZwischendatei(info.fileName()) || info.lastModified().secsTo(jetzt) <= 24 * 60 * 60)
            continue;
        if (QFile::remove(info.filePath()))
            ++entfernt;
    }
    return entfernt;
}

}  // namespace warmex
