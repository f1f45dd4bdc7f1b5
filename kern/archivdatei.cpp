#include "kern/archivdatei.h"

#include <QDir>
#include <cstdio>

#include "common/ansi.h"
#include "common/dateien.h"

namespace warmex {

bool istSichererArchivname(QStringView datei)
{
    if (datei.isEmpty() || datei.contains(u".."))
        return false;
    // Windows opens its AUX device for "AUX.csv", also with more behind a dot or with blanks.
    if (datei.left(datei.indexOf(u'.')).trimmed().compare(u"AUX", Qt::CaseInsensitive) == 0)
        return false;
    for (QChar c : datei) {
        const char16_t u = c.unicode();
        // C0 and C1 controls alike: bytes 81, 8D, 8F, 90 and 9D of the line arrive as C1
        // controls, and a name holding them would drive a terminal that lists the folder.
        if (u < 0x20 || (u >= 0x7F && u <= 0x9F))
            return false;
        switch (u) {
        case u'/':
        case u'\\':
        case u':':
        case u'*':
        case u'?':
        case u'"':
        case u'<':
        case u'>':
        case u'|':
            return false;
        default:
            break;
        }
    }
    return true;
}

QByteArray archivInhalt(const ArchivZeilen& AZeile)
{
    QString text;
    for (int i = 1; i <= 20; ++i) {
        if (!AZeile[i].isEmpty()) {
            text += AZeile[i];
            text += u"\r\n";
        }
    }
    return zuAnsi(text);
}

Tagesarchiv::Ergebnis Tagesarchiv::schreibeDatei(const QString& datei, const ArchivZeilen& AZeile)
{
    if (!istSichererArchivname(datei)) {
        if (!m_gemeldet.contains(datei)) {
            m_gemeldet.insert(datei);
            std::fprintf(stderr, "warmex: Archivname \"%s\" abgelehnt, keine Datei geschrieben\n",
                         datei.toUtf8().toPercentEncoding(" ").constData());
        }
        return Ergebnis::Abgelehnt;
    }
    const QString pfad = QDir(m_ordner).filePath(datei + QStringLiteral(".csv"));
    const QByteArray bytes = archivInhalt(AZeile);
    // An answer that stays in the buffer comes back every second; leave an identical file be.
    // Reading one byte more than the new content is enough to tell.
    QByteArray alt;
    if (leseDatei(pfad, bytes.size(), Uebergroesse::Ablehnen, alt) == Dateiergebnis::Ok && alt == bytes)
        return Ergebnis::Unveraendert;
    if (!QDir(m_ordner).exists())
        return Ergebnis::Abgelehnt;
    const Dateiergebnis ergebnis = ersetze(pfad, bytes);
    if (ergebnis == Dateiergebnis::Verknuepfung)
        meldeVerknuepfung(pfad, m_gemeldeteLinks);
    return ergebnis == Dateiergebnis::Ok ? Ergebnis::Geschrieben : Ergebnis::Abgelehnt;
}

}  // namespace warmex
