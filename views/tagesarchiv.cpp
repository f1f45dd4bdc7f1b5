#include "views/tagesarchiv.h"

#include <QFileInfo>
#include <functional>
#include <limits>

#include "common/ansi.h"
#include "common/dateien.h"
#include "common/vbtext.h"
#include "kern/skalen.h"
#include "kern/zustand.h"

namespace warmex {

QString DatumsVorsatz(QStringView dateiname)
{
    QString vorsatz;
    vorsatz.append(dateiname.mid(5, 2)).append(u'.').append(dateiname.mid(3, 2)).append(u'.');
    vorsatz.append(dateiname.mid(1, 2)).append(u';');
    return vorsatz;
}

QStringList ArchivEintraege(QStringView dateiname, QStringView text)
{
    QStringList eintraege;
    const QString vorsatz = DatumsVorsatz(dateiname) + QStringLiteral("23:59:59;");
    // Lines end as in the year archive, which reads the same files.
    for (const QString& zeile : TextZeilen(text))
        eintraege.append(vorsatz + zeile.mid(18));
    return eintraege;
}

bool LeseArchivDatei(const QString& pfad, QStringList& eintraege)
{
    eintraege.clear();
    // Any file of the folder can be chosen, a backup archive as well as a day's file of about a
    // kilobyte; its beginning is enough to see what it is, and the window stays usable. A pipe
    // that somebody links into the folder is not waited on.
    QByteArray bytes;
    if (leseDatei(pfad, GroessteArchivDatei, Uebergroesse::GanzeZeilen, bytes) != Dateiergebnis::Ok)
        return false;
    eintraege = ArchivEintraege(QFileInfo(pfad).fileName(), vonAnsi(bytes));
    return true;
}

namespace {

// Stores a rounded value only where it fits; a wrapped number would pass for a real reading.
template <typename T>
bool speichere(T& ziel, double wert)
{
    const std::int64_t ganz = RundeGerade(wert);
    if (ganz < std::numeric_limits<T>::min() || ganz > std::numeric_limits<T>::max())
        return false;
    ziel = static_cast<T>(ganz);
    return true;
}

}  // namespace

bool SpeichereArchivwert(Zustand& z, int nr, double wert)
{
    switch (nr) {
    case 1:
        return speichere(z.WasserpumpeSchaltungen, wert);
    case 2:
        return speichere(z.BrennerSchaltungen, wert);
    case 3:
        return speichere(z.WasserpumpeMinuten, wert);
    case 4:
        return speichere(z.BrennerMinuten, wert);
    case 5:
        return speichere(z.HeizpumpeMinuten, wert);
    case 6:
        return speichere(z.InnenMin, wert);
    case 7:
        return speichere(z.InnenMax, wert);
    case 8:
        return speichere(z.Innen8Uhr, wert);
    case 9:
        return speichere(z.AussenMin, wert);
    case 10:
        return speichere(z.AussenMax, wert);
    case 11:
        return speichere(z.Aussen8Uhr, wert);
    case 12:
        return speichere(z.WasserMin, wert);
    case 13:
        return speichere(z.WasserMax, wert);
    case 14:
        return speichere(z.Wasser8Uhr, wert);
    case 15:
        return speichere(z.VorlaufMin, wert);
    case 16:
        return speichere(z.VorlaufMax, wert);
    case 17:
        return speichere(z.Vorlauf8Uhr, wert);
    default:
        return false;
    }
}

namespace {

// The value field without the blanks, tabs and line feeds that the numeric reading skips; it
// ends at its ";" in any case.
QString wertFeld(QStringView eintrag, qsizetype von)
{
    QString feld;
    for (qsizetype i = von; i < eintrag.size() && eintrag[i] != u';'; ++i) {
        const QChar c = eintrag[i];
        if (c != u' ' && c != u'\t' && c != u'\n')
            feld.append(c);
    }
    return feld;
}

}  // namespace

void FuerJedenArchivwert(const QStringList& eintraege, const std::function<void(int nr, double wert)>& f)
{
    static const std::array<QString, 18> kennungen = [] {
        std::array<QString, 18> k;
        for (int nr = 1; nr <= 17; ++nr)
            k[nr] = QStringLiteral("A%1").arg(nr, 3, 10, QLatin1Char('0'));
        return k;
    }();
    for (const QString& eintrag : eintraege) {
        for (int nr = 1; nr <= 17; ++nr) {
            const qsizetype p = eintrag.indexOf(kennungen[nr]);
            if (p < 0)
                continue;
            // The value starts behind the identifier and its separator; a ";" must close it.
            if (eintrag.indexOf(u';', p + 6) < 0)
                continue;
            f(nr, Val(wertFeld(eintrag, p + 5)));
        }
    }
}

void DekodiereArchiv(const QStringList& eintraege, Zustand& z)
{
    FuerJedenArchivwert(eintraege, [&z](int nr, double wert) { (void)SpeichereArchivwert(z, nr, wert); });
}

QString ZaehlerText(std::int32_t wert) { return MitNullen(wert, 4); }

QString VerbrauchText(std::int64_t tausendstel)
{
    const bool negativ = tausendstel < 0;
    const std::uint64_t betrag
        = negativ ? 0 - static_cast<std::uint64_t>(tausendstel) : static_cast<std::uint64_t>(tausendstel);
    const auto ganz = static_cast<std::int64_t>(betrag / 1000);
    const auto rest = static_cast<std::int64_t>(betrag % 1000);
    const QString text = MitNullen(ganz, 3) + u'.' + MitNullen(rest, 3);
    return negativ ? u'-' + text : text;
}

QString ZehntelText(std::int16_t wert)
{
    const QString s = QString::number(wert);
    return s.left(2) + u',' + s.mid(2, 1);
}

std::array<QString, 22> ArchivAnzeige(const Zustand& z)
{
    std::array<QString, 22> t;
    t[1] = ZaehlerText(z.BrennerMinuten);
    t[2] = ZaehlerText(z.BrennerSchaltungen);
    t[4] = ZaehlerText(z.HeizpumpeMinuten);
    t[5] = ZaehlerText(z.HeizpumpeSchaltungen);
    t[7] = ZaehlerText(z.WasserpumpeMinuten);
    t[8] = ZaehlerText(z.WasserpumpeSchaltungen);
    t[3] = VerbrauchText(std::int64_t{z.BrennerMinuten} * 30);
    // The heating pump's division by 6 drops its remainder before the thousandths are split.
    t[6] = VerbrauchText(std::int64_t{z.HeizpumpeMinuten} / 6);
    t[9] = VerbrauchText(z.WasserpumpeMinuten);
    // Each box with the scale its archive record is sent in.
    const auto temperatur = [](int nr, int wert) {
        return temperaturSkala(u'A', nr) == Skala::Zehntel ? ZehntelText(static_cast<std::int16_t>(wert))
                                                           : QString::number(wert);
    };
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
