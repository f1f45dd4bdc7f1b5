// The year builder's field reading on arbitrary input: a daily archive file becomes cells of
// the day table and the month statistic, three typed consumption values are checked, and the
// month line is written into an arbitrary year file.
// Input: month (last byte), gas, water and electricity text, the daily file, then the year file
// (FuzzedDataProvider strings: "\\n" ends one; see tests/korpus/monatszeile).
// Properties: a cell is exactly the text between position 24 and the next ";" of its line; the
// statistic counts every day once (a day at exactly 15 nowhere) and writes sign-column numbers;
// an accepted consumption value never adds a field or a line; the written year file has exactly
// 14 CR LF lines, the chosen month's line is the new month line and every other line is the old
// one byte for byte (empty where the old file had none); a month outside 1 to 12 writes nothing.
#include <QDir>
#include <QFile>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fuzzer/FuzzedDataProvider.h>

#include "common/ansi.h"
#include "common/vbtext.h"
#include "fuzz/fuzzhilfe.h"
#include "year/archivliste.h"
#include "year/jahresarchiv.h"

using namespace warmex;

namespace {

QDir& wurzel()
{
    static QTemporaryDir dir;
    static QDir d(dir.path());
    pruefe(dir.isValid());
    return d;
}

void schreibe(const QString& pfad, const QByteArray& bytes)
{
    QFile f(pfad);
    pruefe(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    pruefe(f.write(bytes) == bytes.size());
}

QByteArray lese(const QString& pfad)
{
    QFile f(pfad);
    pruefe(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

/// The lines of a file at byte level, read independently of Load_Liste: a line ends at CR, an
/// LF right after it belongs to the line end, the last line counts without one.
QList<QByteArray> bytezeilen(const QByteArray& b)
{
    QList<QByteArray> zeilen;
    qsizetype anfang = 0;
    while (anfang < b.size()) {
        const qsizetype cr = b.indexOf('\r', anfang);
        if (cr < 0) {
            zeilen.append(b.mid(anfang));
            break;
        }
        zeilen.append(b.mid(anfang, cr - anfang));
        anfang = cr + 1;
        if (anfang < b.size() && b[anfang] == '\n')
            ++anfang;
    }
    return zeilen;
}

bool istVorzeichenZahl(const QString& s)
{
    if (s.size() < 2 || (s[0] != u' ' && s[0] != u'-'))
        return false;
    for (qsizetype i = 1; i < s.size(); ++i)
        if (!s[i].isDigit())
            return false;
    return s != QStringLiteral("-0");
}

void pruefeTageszellen(const QByteArray& tagesdatei, const Monatstabelle& tabelle)
{
    const QList<QByteArray> zeilen = bytezeilen(tagesdatei);
    for (int c = 0; c < TagesSpalten; ++c) {
        const QString zeile = vonAnsi(zeilen.value(c));
        const QString& zelle = tabelle[0][c];
        pruefe(!zelle.contains(u';'));
        if (!zelle.isEmpty()) {
            pruefe(zeile.mid(23, zelle.size()) == zelle);
            pruefe(zeile.mid(23 + zelle.size(), 1) == u";");
        } else {
            pruefe(zeile.size() < 24 || zeile[23] == u';' || zeile.indexOf(u';', 23) < 0);
        }
    }
    // Only day 1 has a file.
    for (int d = 1; d < 31; ++d)
        for (const QString& zelle : tabelle[d])
            pruefe(zelle.isEmpty());
}

QStringList pruefeStatistik(const Monatstabelle& tabelle)
{
    QStringList aus8;
    QStringList ausMax;
    int genau15 = 0;
    for (int d = 0; d < 29; ++d) {
        aus8.append(tabelle[d][SpalteAus8 - 1]);
        ausMax.append(tabelle[d][SpalteAusMax - 1]);
        genau15 += Val(aus8.last()) == 15 ? 1 : 0;
    }
    const Monatsstatistik s = berechneStatistik(aus8, ausMax);
    std::int64_t gezaehlt = 0;
    for (const std::int64_t n : s.klassen)
        gezaehlt += n;
    pruefe(gezaehlt + genau15 == 29);
    // Days 2 to 29 have no file and count as 0 degrees.
    pruefe(s.niedrigst <= 0 && s.hoechst >= 0);
    pruefe(s.sommertage >= 0 && s.sommertage <= 1);
    const QStringList werte = s.werte();
    pruefe(werte.size() == 9);
    for (const QString& w : werte)
        pruefe(istVorzeichenZahl(w));
    pruefe(s.sommertageText().startsWith(QStringLiteral("Anzahl: ")));
    pruefe(istVorzeichenZahl(s.sommertageText().mid(8)));
    return werte;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t laenge)
{
    FuzzedDataProvider fdp(daten, laenge);
    const int monat = fdp.ConsumeIntegralInRange<int>(0, 13);
    QString verbrauch[3];
    for (QString& v : verbrauch) {
        const std::string s = fdp.ConsumeRandomLengthString(64);
        v = vonAnsi(QByteArrayView(s.data(), qsizetype(s.size())));
    }
    const std::string tag = fdp.ConsumeRandomLengthString(4096);
    const QByteArray tagesdatei(tag.data(), qsizetype(tag.size()));
    const std::string jahr = fdp.ConsumeRemainingBytesAsString();
    const QByteArray jahresdatei(jahr.data(), qsizetype(jahr.size()));

    // Day 1 of February 2008; no other day has a file.
    const QString archiv = wurzel().filePath(QStringLiteral("Archiv"));
    pruefe(QDir().mkpath(archiv));
    schreibe(QDir(archiv).filePath(QStringLiteral("A080201.csv")), tagesdatei);
    const Monatstabelle tabelle = ladeMonat(archiv, u"08", 2);
    pruefeTageszellen(tagesdatei, tabelle);
    const QStringList statistik = pruefeStatistik(tabelle);

    bool angenommen = true;
    QString gespeichert[3];
    for (int i = 0; i < 3; ++i) {
        if (pruefeVerbrauch(verbrauch[i], gespeichert[i]) == Verbrauchspruefung::Abgelehnt) {
            angenommen = false;
            continue;
        }
        pruefe(!gespeichert[i].contains(u',') && !gespeichert[i].contains(u'\r') && !gespeichert[i].contains(u'\n'));
    }
    if (!angenommen)
        return 0;  // the window writes nothing then

    const QString zeile = monatszeile(monat, gespeichert[0], gespeichert[1], gespeichert[2], statistik);
    pruefe(zeile.count(u',') == 14 && zeile.endsWith(u','));
    pruefe(!zeile.contains(u'\r') && !zeile.contains(u'\n'));

    const QString pfad = wurzel().filePath(QStringLiteral("Ja2008.csv"));
    schreibe(pfad, jahresdatei);
    const bool geschrieben = schreibeMonatszeile(pfad, monat, zeile);
    const QByteArray neu = lese(pfad);
    if (monat < 1 || monat > 12) {
        pruefe(!geschrieben);
        pruefe(neu == jahresdatei);
        return 0;
    }
    const QList<QByteArray> alt = bytezeilen(jahresdatei);
    // A file whose lines end with LF alone reads as one line; it is left as it is.
    if (std::any_of(alt.begin(), alt.end(), [](const QByteArray& z) { return z.contains('\n'); })) {
        pruefe(!geschrieben);
        pruefe(neu == jahresdatei);
        return 0;
    }
    pruefe(geschrieben);
    pruefe(neu.endsWith("\r\n") && neu.count('\r') == JahresdateiZeilen && neu.count("\r\n") == JahresdateiZeilen);
    const QList<QByteArray> zeilen = bytezeilen(neu);
    pruefe(zeilen.size() == JahresdateiZeilen);
    for (int i = 0; i < JahresdateiZeilen; ++i)
        pruefe(zeilen[i] == (i == monat ? zuAnsi(zeile) : alt.value(i)));
    return 0;
}
