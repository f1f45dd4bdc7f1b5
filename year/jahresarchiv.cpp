#include "year/jahresarchiv.h"

#include <QDir>
#include <algorithm>
#include <limits>

#include "common/ansi.h"
#include "common/dateien.h"
#include "common/vbtext.h"
#include "year/archivliste.h"

namespace warmex {

QString vierstelligesJahrAus(QStringView jahresdatei) { return jahresdatei.mid(2, 4).toString(); }

QString zweistelligesJahrAus(QStringView jahresdatei) { return jahresdatei.mid(4, 2).toString(); }

bool istSchaltjahr(QStringView vierstelligesJahr)
{
    if (vierstelligesJahr.size() != 4)
        return false;
    int jahr = 0;
    for (const QChar c : vierstelligesJahr) {
        if (c < u'0' || c > u'9')
            return false;
        jahr = jahr * 10 + (c.unicode() - u'0');
    }
    return (jahr % 4 == 0 && jahr % 100 != 0) || jahr % 400 == 0;
}

int monatslaenge(QStringView vierstelligesJahr, int monat)
{
    switch (monat) {
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12:
        return 31;
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    case 2:
        return istSchaltjahr(vierstelligesJahr) ? 29 : 28;
    default:
        return 0;
    }
}

Monatstabelle ladeMonat(const QString& archivOrdner, QStringView yy, int monat)
{
    Monatstabelle tabelle;
    for (int tag = 1; tag <= 31; ++tag) {
        const QString datei = tagesdateiStamm(yy, monat, tag);
        // The year part comes from a file name in the year folder; it must not lead elsewhere.
        if (!istSichererArchivname(datei))
            continue;
        // Read as the daily viewer reads it: a pipe in the folder is not waited on, and of an
        // oversized file only the lines within the cap count (the table needs its first 17).
        QByteArray bytes;
        if (leseTagesdatei(tagesdateiPfad(archivOrdner, datei), bytes) == Dateiergebnis::Ok)
            tabelle[tag - 1] = dekodiereTag(tagesdateiName(datei), vonAnsi(bytes)).felder;
    }
    return tabelle;
}

QStringList Monatsstatistik::werte() const
{
    QStringList w{vorzeichenSpalte(niedrigst), vorzeichenSpalte(hoechst)};
    for (const std::int64_t n : klassen)
        w.append(vorzeichenSpalte(n));
    return w;
}

QString Monatsstatistik::sommertageText() const { return QStringLiteral("Anzahl: ") + vorzeichenSpalte(sommertage); }

Monatsstatistik berechneStatistik(const QStringList& aus8, const QStringList& ausMax)
{
    Monatsstatistik s;
    for (const QString& zelle : aus8) {
        // The statistic works in 16-bit values: a reading beyond them (a 40-digit value in a
        // file) is taken as the range's end, so it shows as out of range but still has its class.
        const double v = std::clamp(Val(zelle), double(std::numeric_limits<std::int16_t>::min()),
                                    double(std::numeric_limits<std::int16_t>::max()));
        if (v > double(s.hoechst))
            s.hoechst = rundeGerade(v);
        if (v < double(s.niedrigst))
            s.niedrigst = rundeGerade(v);
        if (v < -10)
            ++s.klassen[0];
        else if (v < -5)
            ++s.klassen[1];
        else if (v < 0)
            ++s.klassen[2];
        else if (v < 5)
            ++s.klassen[3];
        else if (v < 10)
            ++s.klassen[4];
        else if (v < 15)
            ++s.klassen[5];
        else if (v > 15)
            ++s.klassen[6];
    }
    for (const QString& zelle : ausMax)
        if (Val(zelle) >= 25)
            ++s.sommertage;
    return s;
}

const QStringList& statistikBeschriftungen()
{
    static const QStringList texte{
        QStringLiteral("Min °C"),  QStringLiteral("Max °C"),  QStringLiteral("< -10 °C"),
        QStringLiteral("< -5 °C"), QStringLiteral("< 0 °C"),  QStringLiteral("< 5 °C"),
        QStringLiteral("< 10 °C"), QStringLiteral("< 15 °C"), QStringLiteral("> 15 °C "),
    };
    return texte;
}

const QStringList& tagesKoepfe()
{
    static const QStringList texte{
        QStringLiteral("Tag"),          QStringLiteral("Anz Wasser"),    QStringLiteral("Anz Brenner"),
        QStringLiteral("Wasser [min]"), QStringLiteral("Brenner [min]"), QStringLiteral("Heizen [min]"),
        QStringLiteral("In min °C"),    QStringLiteral("In max °C"),     QStringLiteral("In 8 °C"),
        QStringLiteral("Aus min °C"),   QStringLiteral("Aus max °C"),    QStringLiteral("Aus 8 °C"),
        QStringLiteral("Was min °C"),   QStringLiteral("Was max °C"),    QStringLiteral("Was 8 °C"),
        QStringLiteral("Vor min °C"),   QStringLiteral("Vor max °C"),    QStringLiteral("Vor 8 °C"),
    };
    return texte;
}

Verbrauchspruefung pruefeVerbrauch(const QString& eingabe, QString& gespeichert)
{
    gespeichert = eingabe;
    if (eingabe.contains(u'\r') || eingabe.contains(u'\n'))
        return Verbrauchspruefung::Abgelehnt;
    const qsizetype kommas = eingabe.count(u',');
    if (kommas == 0)
        return Verbrauchspruefung::Unveraendert;
    // "1.234,5" would turn into "1.234.5" and be read as 1.234: refuse rather than guess.
    if (kommas > 1 || eingabe.contains(u'.'))
        return Verbrauchspruefung::Abgelehnt;
    gespeichert.replace(u',', u'.');
    return Verbrauchspruefung::Dezimalkomma;
}

QString monatszeile(int monat, const QString& gas, const QString& wasser, const QString& strom,
                    const QStringList& statistik)
{
    QString zeile = mitNullen(monat, 2) + u',' + gas + u',' + wasser + u',' + strom + u',' + u'S' + u',';
    for (int r = 0; r < 9; ++r)
        zeile += statistik.value(r) + u',';
    return zeile;
}

QStringList ersetzeMonatszeile(const QStringList& jahresdatei, int monat, const QString& zeile)
{
    QStringList neu;
    for (int i = 0; i < JahresdateiZeilen; ++i)
        neu.append(i == monat ? zeile : jahresdatei.value(i));
    return neu;
}

bool schreibeMonatszeile(const QString& pfad, int monat, const QString& zeile)
{
    if (monat < 1 || monat > 12)
        return false;
    // A file that is there but cannot be read whole would otherwise be replaced by its month
    // line and empty lines: the other months and the prices would be lost.
    QStringList alt;
    if (!Load_Liste(pfad, alt))
        return false;
    // A line feed inside a line means the file ends its lines with LF alone (edited on Linux):
    // it then reads as one long line, and writing would push all its months into the header.
    for (const QString& z : alt)
        if (z.contains(u'\n'))
            return false;
    return Save_Liste(pfad, ersetzeMonatszeile(alt, monat, zeile));
}

QString jahresdateiname(int jahr) { return QStringLiteral("Ja%1.csv").arg(jahr); }

QStringList neueJahresdatei(int jahr)
{
    // The header is never read back; column names make the file readable in a spreadsheet.
    QStringList zeilen{QStringLiteral("Jahr %1,Gas [qm],Wasser [qm],Strom [kwh],Betrieb,").arg(jahr)};
    for (int r = 0; r < 9; ++r)
        zeilen[0] += statistikBeschriftungen()[r].trimmed() + u',';
    for (int m = 1; m <= 12; ++m)
        zeilen.append(mitNullen(m, 2) + u',' + QString(13, u','));
    zeilen.append(QStringLiteral("Preise,") + QString(6, u','));
    return zeilen;
}

NeuesJahrErgebnis legeJahresdateiAn(const QString& jahrOrdner, int jahr)
{
    if (jahr < 1000 || jahr > 9999)
        return NeuesJahrErgebnis::UngueltigesJahr;
    const QString name = jahresdateiname(jahr);
    QDir ordner(jahrOrdner);
    if (!ordner.mkpath(QStringLiteral(".")))
        return NeuesJahrErgebnis::Fehler;
    // The year list matches names without regard to case, as Windows does; a
    // "JA2027.CSV" already stands for that year.
    if (!ordner.entryList({name}, QDir::AllEntries | QDir::Hidden | QDir::System).isEmpty())
        return NeuesJahrErgebnis::Vorhanden;

    QString text;
    for (const QString& zeile : neueJahresdatei(jahr))
        text += zeile + QStringLiteral("\r\n");
    // A file that appeared since the check is kept, not replaced; a crash or a full disk leaves
    // no empty or cut year file that would then count as there.
    switch (legeNeuAn(ordner.filePath(name), zuAnsi(text))) {
    case Dateiergebnis::Ok:
        return NeuesJahrErgebnis::Angelegt;
    case Dateiergebnis::Vorhanden:
        return NeuesJahrErgebnis::Vorhanden;
    default:
        return NeuesJahrErgebnis::Fehler;
    }
}

}  // namespace warmex
