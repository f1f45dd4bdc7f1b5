/*
 * Works out what a user needs to know when no serial device was chosen, the device does not exist,
 * or its file rights shut the user out. geraeteHinweis looks at the file system and collects the
 * facts in a GeraeteHinweis. hinweisText and hinweisProtokoll only turn that record into lines,
 * German and English. The choice of a device and the missing rights are independent parts, so a
 * result can hold either, both or no lines.
 */
#include "link/geraetehinweis.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "kern/umgebung.h"

#ifdef Q_OS_UNIX
#include <cerrno>
#include <pwd.h>
#include <unistd.h>
#endif

namespace warmex {

namespace {

/// The entries of `ordner` matching `muster`, ttyUSB2 before ttyUSB10.
QStringList eintraege(const QString& ordner, const QString& muster)
{
    // Device nodes count as system entries on Unix, so without QDir::System they would not be
    // listed. A folder that does not exist gives an empty list.
    QStringList namen = QDir(ordner).entryList({muster}, QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    // Length before text gives numeric order for names with a common prefix; plain text order
    // would put ttyUSB10 first. Names in by-id are likewise sorted by length first.
    std::sort(namen.begin(), namen.end(),
              [](const QString& a, const QString& b) { return a.size() != b.size() ? a.size() < b.size() : a < b; });
    for (QString& n : namen)
        n = QDir(ordner).filePath(n);
    return namen;
}

// The arrow appears only for entries with a known target, as in "  /dev/serial/by-id/x ->
// /dev/ttyUSB0".
QString geraetZeile(const SeriellesGeraet& g)
{
    return QStringLiteral("  ") + g.pfad + (g.ziel.isEmpty() ? QString() : QStringLiteral(" -> ") + g.ziel);
}

/// Only a group of its own (dialout, uucp ...) is one to join.
bool gruppeZumBeitreten(const GeraeteHinweis& h) { return !h.gruppe.isEmpty() && h.gruppe != u"root"; }

#ifdef Q_OS_UNIX
QString benutzerName()
{
    // The name is copied at once because getpwuid returns storage that a later call may overwrite.
    // Without an account entry the USER variable serves, and last the literal $USER, which a shell
    // expands when the suggested command is pasted.
    if (const passwd* pw = ::getpwuid(::geteuid()))
        return QString::fromLocal8Bit(pw->pw_name);
    const QString name = qEnvironmentVariable("USER");
    return name.isEmpty() ? QStringLiteral("$USER") : name;
}
#endif

}  // namespace

// One adapter can appear twice, first by its by-id link with the target and again under its ttyUSB
// or ttyACM name with an empty target.
QList<SeriellesGeraet> serielleGeraete(const QString& geraeteOrdner)
{
    QList<SeriellesGeraet> geraete;
    const QDir dev(geraeteOrdner);
    for (const QString& pfad : eintraege(dev.filePath(QStringLiteral("serial/by-id")), QStringLiteral("*"))) {
        const QFileInfo info(pfad);
        // A link left behind by an adapter that is gone leads nowhere.
        if (info.exists())
            geraete.append({pfad, info.canonicalFilePath()});
    }
    for (const QString& muster : {QStringLiteral("ttyUSB*"), QStringLiteral("ttyACM*")}) {
        for (const QString& pfad : eintraege(geraeteOrdner, muster))
            geraete.append({pfad, {}});
    }
    return geraete;
}

GeraeteHinweis geraeteHinweis(const Umgebung& umgebung, const QString& geraet)
{
    GeraeteHinweis h;
    const bool da = QFileInfo::exists(geraet);
    // A device that was named and exists needs no list; a named one that is missing does.
    h.auswahl = !umgebung.portGegeben || !da;
    if (h.auswahl) {
        // Without a device folder (Windows) only the way to choose one is named.
        if (!umgebung.geraeteOrdner.isEmpty()) {
            // The cleaned path has no trailing separator, so "/dev/" still reads "/dev/ttyUSB*" in
            // the messages.
            h.geraeteOrdner = QDir(umgebung.geraeteOrdner).path();
            h.geraete = serielleGeraete(umgebung.geraeteOrdner);
        }
        h.einstellungsDatei = umgebung.einstellungsDatei;
    }
#ifdef Q_OS_UNIX
    // Refused by the file's rights, not by another program that holds the device.
    if (da && ::access(QFile::encodeName(geraet).constData(), R_OK | W_OK) != 0 && errno == EACCES) {
        // Links are resolved so that the message names the node whose owner and group it gives. A
        // filled gesperrt is also the mark by which the text functions know that access was
        // refused.
        const QFileInfo info(QFileInfo(geraet).canonicalFilePath());
        h.gesperrt = info.filePath();
        h.besitzer = info.owner();
        h.gruppe = info.group();
        h.benutzer = benutzerName();
    }
#endif
    return h;
}

// A missing device yields only the lines on choosing, and a named device without rights only those
// on access. When no port was named but the device exists and is locked, both appear.
QStringList hinweisText(const GeraeteHinweis& h)
{
    QStringList zeilen;
    // Without a device folder nothing was searched, so nothing is said about devices found or not
    // found.
    if (h.auswahl && !h.geraeteOrdner.isEmpty()) {
        if (h.geraete.isEmpty()) {
            zeilen << QStringLiteral("Kein serielles Gerät gefunden (%1/serial/by-id, %1/ttyUSB*, %1/ttyACM*).")
                          .arg(h.geraeteOrdner);
        } else {
            zeilen << QStringLiteral("Serielle Geräte auf diesem Rechner:");
            for (const SeriellesGeraet& g : h.geraete)
                zeilen << geraetZeile(g);
        }
    }
    if (h.auswahl) {
        zeilen << (h.einstellungsDatei.isEmpty()
                       ? QStringLiteral("Gerät wählen mit --port GERÄT.")
                       : QStringLiteral("Gerät wählen mit --port GERÄT oder mit port=GERÄT in %1.")
                             .arg(QDir::toNativeSeparators(h.einstellungsDatei)));
    }
    if (!h.gesperrt.isEmpty()) {
        if (gruppeZumBeitreten(h)) {
            // The -a matters: usermod -G alone would replace the user's other supplementary
            // groups. A running session keeps its old groups, hence the new login.
            zeilen << QStringLiteral("%1 gehört der Gruppe %2. Den Benutzer aufnehmen mit").arg(h.gesperrt, h.gruppe)
                   << QStringLiteral("  sudo usermod -aG %1 %2").arg(h.gruppe, h.benutzer)
                   << QStringLiteral("und danach neu anmelden.");
        } else {
            // Reached when the group is root or its name is unknown; no command is offered then.
            zeilen << QStringLiteral("%1 gehört %2:%3; der Benutzer %4 darf es nicht öffnen.")
                          .arg(h.gesperrt, h.besitzer, h.gruppe, h.benutzer);
        }
    }
    return zeilen;
}

// Takes the same decisions in the same order as hinweisText, so a changed condition has to be
// changed in both.
QStringList hinweisProtokoll(const GeraeteHinweis& h)
{
    QStringList zeilen;
    if (h.auswahl && !h.geraeteOrdner.isEmpty()) {
        if (h.geraete.isEmpty()) {
            zeilen << QStringLiteral("no serial device found (%1/serial/by-id, %1/ttyUSB*, %1/ttyACM*)")
                          .arg(h.geraeteOrdner);
        } else {
            zeilen << QStringLiteral("serial devices on this machine:");
            for (const SeriellesGeraet& g : h.geraete)
                zeilen << geraetZeile(g);
        }
    }
    if (h.auswahl) {
        zeilen << (h.einstellungsDatei.isEmpty() ? QStringLiteral("choose one with --port DEVICE")
                                                 : QStringLiteral("choose one with --port DEVICE or port=DEVICE in %1")
                                                       .arg(QDir::toNativeSeparators(h.einstellungsDatei)));
    }
    if (!h.gesperrt.isEmpty()) {
        if (gruppeZumBeitreten(h))
            zeilen << QStringLiteral("%1 belongs to the group %2; add the user with `sudo usermod -aG %2 %3`, then "
                                     "log in again")
                          .arg(h.gesperrt, h.gruppe, h.benutzer);
        else
            zeilen << QStringLiteral("%1 belongs to %2:%3; the user %4 may not open it")
                          .arg(h.gesperrt, h.besitzer, h.gruppe, h.benutzer);
    }
    return zeilen;
}

}  // namespace warmex
