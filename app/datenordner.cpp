#include "app/datenordner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace warmex {

QString standardDatenordner()
{
#ifdef Q_OS_WIN
    return QStringLiteral("F:\\Warmex");
#else
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
#endif
}

bool standardWirdAngelegt()
{
#ifdef Q_OS_WIN
    return false;
#else
    return true;
#endif
}

Datenordner waehleDatenordner(const std::optional<QString>& genannt, const QString& standard)
{
    Datenordner d;
    d.genannt = genannt.has_value();
    d.wurzel = genannt.value_or(standard);
    const QDir wurzel(d.wurzel);
    if (!d.genannt && standardWirdAngelegt()) {
        // A failure shows below as the missing archive folder. Made anew, the folder is the
        // user's alone (the days tell when the house is empty), as the service's is its group's.
        if (!wurzel.exists()) {
            (void)QDir().mkpath(QFileInfo(d.wurzel).absolutePath());
            (void)QDir().mkdir(d.wurzel, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        (void)wurzel.mkpath(QStringLiteral("Archiv"));
        (void)wurzel.mkpath(QStringLiteral("Jahr"));
    }
    const QString archiv = wurzel.filePath(QStringLiteral("Archiv"));
    if (!QDir(archiv).exists())
        d.fehlendesArchiv = archiv;
    // The access check of the system (a read-only mount, another user's folder), not the mode bits.
    const auto gesperrt = [](const QString& ordner) {
        const QFileInfo i(ordner);
        return i.isDir() && !i.isWritable();
    };
    d.tageGesperrt = gesperrt(archiv);
    const QString verlauf = wurzel.filePath(QStringLiteral("Verlauf"));
    d.verlaufGesperrt = gesperrt(QFileInfo::exists(verlauf) ? verlauf : d.wurzel);
    return d;
}

QString sperrMeldung(const Datenordner& ordner)
{
    if (!ordner.tageGesperrt && !ordner.verlaufGesperrt)
        return {};
    const QString was = !ordner.verlaufGesperrt ? QStringLiteral("no daily files are")
                        : ordner.tageGesperrt   ? QStringLiteral("no daily files and no value history are")
                                                : QStringLiteral("no value history is");
    return QStringLiteral("data folder %1 cannot be written (read-only, or another user's): %2 written there")
        .arg(QDir::toNativeSeparators(ordner.wurzel), was);
}

}  // namespace warmex
