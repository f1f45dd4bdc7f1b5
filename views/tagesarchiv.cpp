/*
 * Takes a daily archive file from its bytes to the texts of the viewer's boxes. leseArchivDatei()
 * reads and splits it into entries, dekodiereArchiv() decodes these into an Archivtag and copies
 * what was found into the shared Zustand, and archivAnzeige() formats that state. The display
 * depends on the state alone, so values a file lacks appear as they stood before.
 */
#include "views/tagesarchiv.h"

#include <QFileInfo>

#include "common/ansi.h"
#include "common/vbtext.h"
#include "kern/satzzeile.h"
#include "kern/skalen.h"
#include "kern/zustand.h"

namespace warmex {

QStringList archivEintraege(QStringView dateiname, QStringView text)
{
    QStringList eintraege;
    // The date comes from the file name, so one prefix fits every line. mid() past the end of a
    // short line gives an empty string, which leaves the prefix alone.
    const QString vorsatz = tagesdateiDatum(dateiname) + QStringLiteral(";23:59:59;");
    // Lines end as in the year archive, which reads the same files.
    for (const QString& zeile : textZeilen(text))
        eintraege.append(vorsatz + zeile.mid(satzzeile::DatumVorSchluessel));
    return eintraege;
}

bool leseArchivDatei(const QString& pfad, QStringList& eintraege)
{
    // Cleared before the read, so a failure cannot leave the entries of an earlier file with the
    // caller.
    eintraege.clear();
    // Any file of the folder can be chosen, a backup archive as well as a day's file of about a
    // kilobyte; its beginning is enough to see what it is, and the window stays usable. A pipe
    // that somebody links into the folder is not waited on.
    QByteArray bytes;
    if (leseTagesdatei(pfad, bytes) != Dateiergebnis::Ok)
        return false;
    eintraege = archivEintraege(QFileInfo(pfad).fileName(), vonAnsi(bytes));
    return true;
}

void ladeTag(const Archivtag& tag, Zustand& z)
{
    // Tests whether the day has the value, not what it is: a recorded 0 is loaded too.
    const auto lade = [](auto& ziel, const auto& wert) {
        if (wert)
            ziel = *wert;
    };
    lade(z.WasserpumpeSchaltungen, tag.wasserpumpeSchaltungen);
    lade(z.BrennerSchaltungen, tag.brennerSchaltungen);
    lade(z.WasserpumpeMinuten, tag.wasserpumpeMinuten);
    lade(z.BrennerMinuten, tag.brennerMinuten);
    lade(z.HeizpumpeMinuten, tag.heizpumpeMinuten);
    lade(z.InnenMin, tag.innen.min);
    lade(z.InnenMax, tag.innen.max);
    lade(z.Innen8Uhr, tag.innen.achtUhr);
    lade(z.AussenMin, tag.aussen.min);
    lade(z.AussenMax, tag.aussen.max);
    lade(z.Aussen8Uhr, tag.aussen.achtUhr);
    lade(z.WasserMin, tag.wasser.min);
    lade(z.WasserMax, tag.wasser.max);
    lade(z.Wasser8Uhr, tag.wasser.achtUhr);
    lade(z.VorlaufMin, tag.vorlauf.min);
    lade(z.VorlaufMax, tag.vorlauf.max);
    lade(z.Vorlauf8Uhr, tag.vorlauf.achtUhr);
}

void dekodiereArchiv(const QStringList& eintraege, Zustand& z)
{
    Archivtag tag;
    // All entries go into one local day first; z is written once, after the last of them.
    dekodiereSaetze(eintraege, tag);
    ladeTag(tag, z);
}

QString zaehlerText(std::int32_t wert) { return mitNullen(wert, 4); }

QString verbrauchText(std::int64_t tausendstel)
{
    const bool negativ = tausendstel < 0;
    // Negated as unsigned, because the lowest int64 has no positive counterpart. For -150 this
    // gives 150, split into 0 and 150 and shown as "-000.150".
    const std::uint64_t betrag
        = negativ ? 0 - static_cast<std::uint64_t>(tausendstel) : static_cast<std::uint64_t>(tausendstel);
    const auto ganz = static_cast<std::int64_t>(betrag / 1000);
    const auto rest = static_cast<std::int64_t>(betrag % 1000);
    const QString text = mitNullen(ganz, 3) + u'.' + mitNullen(rest, 3);
    return negativ ? u'-' + text : text;
}

QString zehntelText(std::int16_t wert)
{
    // Cuts the printed number by position instead of dividing by ten, so a minus sign takes up a
    // place: -44 gives "-4,4".
    const QString s = QString::number(wert);
    return s.left(2) + u',' + s.mid(2, 1);
}

std::array<QString, 22> archivAnzeige(const Zustand& z)
{
    std::array<QString, 22> t;
    t[1] = zaehlerText(z.BrennerMinuten);
    t[2] = zaehlerText(z.BrennerSchaltungen);
    t[4] = zaehlerText(z.HeizpumpeMinuten);
    // ladeTag() does not set this counter, so the box shows what the state already holds.
    t[5] = zaehlerText(z.HeizpumpeSchaltungen);
    t[7] = zaehlerText(z.WasserpumpeMinuten);
    t[8] = zaehlerText(z.WasserpumpeSchaltungen);
    // Consumption is not stored but worked out from the run-time minutes on each call, so it
    // follows a newly loaded day by itself.
    t[3] = verbrauchText(gasTausendstel(z.BrennerMinuten));
    t[6] = verbrauchText(heizstromTausendstel(z.HeizpumpeMinuten));
    t[9] = verbrauchText(wasserstromTausendstel(z.WasserpumpeMinuten));
    // Each box with the scale its archive record is sent in.
    const auto temperatur = [](int nr, int wert) {
        // nr is the number of the A record, not of the box; it alone decides between tenths and
        // whole degrees.
        return temperaturSkala(u'A', nr) == Skala::Zehntel ? zehntelText(static_cast<std::int16_t>(wert))
                                                           : QString::number(wert);
    };
    // Boxes run maximum, minimum, 8 o'clock, while the records run minimum, maximum, 8 o'clock,
    // hence 7, 6, 8. The flow boxes also come before the water boxes although their records come
    // after, so keep each number with its value when rearranging.
    t[10] = temperatur(7, z.InnenMax);
    t[11] = temperatur(6, z.InnenMin);
    t[12] = temperatur(8, z.Innen8Uhr);
    t[13] = temperatur(10, z.AussenMax);
    t[14] = temperatur(9, z.AussenMin);
    t[15] = temperatur(11, z.Aussen8Uhr);
    t[16] = temperatur(16, z.VorlaufMax);
    t[17] = temperatur(15, z.VorlaufMin);
    t[18] = temperatur(17, z.Vorlauf8Uhr);
    t[19] = temperatur(13, z.WasserMax);
    t[20] = temperatur(12, z.WasserMin);
    t[21] = temperatur(14, z.Wasser8Uhr);
    return t;
}

}  // namespace warmex
