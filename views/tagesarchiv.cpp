#include "views/tagesarchiv.h"

#include <QFileInfo>
#include <limits>

#include "common/ansi.h"
#include "common/dateien.h"
#include "common/vbtext.h"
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
void speichere(T& ziel, double wert)
{
    const std::int64_t ganz = RundeGerade(wert);
    if (ganz >= std::numeric_limits<T>::min() && ganz <= std::numeric_limits<T>::max())
        ziel = static_cast<T>(ganz);
}

void speichereKennung(Zustand& z, int nr, double wert)
{
    switch (nr) {
    case 1:
        speichere(z.WasserpumpeSchaltungen, wert);
        break;
    case 2:
        speichere(z.BrennerSchaltungen, wert);
        break;
    case 3:
        speichere(z.WasserpumpeMinuten, wert);
        break;
    case 4:
        speichere(z.BrennerMinuten, wert);
        break;
    case 5:
        speichere(z.HeizpumpeMinuten, wert);
        break;
    case 6:
        speichere(z.InnenMin, wert);
        break;
    case 7:
        speichere(z.InnenMax, wert);
        break;
    case 8:
        speichere(z.Innen8Uhr, wert);
        break;
    case 9:
        speichere(z.AussenMin, wert);
        break;
    case 10:
        speichere(z.AussenMax, wert);
        break;
    case 11:
        speichere(z.Aussen8Uhr, wert);
        break;
    case 12:
        speichere(z.WasserMin, wert);
        break;
    case 13:
        speichere(z.WasserMax, wert);
        break;
    case 14:
        speichere(z.Wasser8Uhr, wert);
        break;
    case 15:
        speichere(z.VorlaufMin, wert);
        break;
    case 16:
        speichere(z.VorlaufMax, wert);
        break;
    case 17:
        speichere(z.Vorlauf8Uhr, wert);
        break;
    default:
        break;
    }
}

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

void DekodiereArchiv(const QStringList& eintraege, Zustand& z)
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
            speichereKennung(z, nr, Val(wertFeld(eintrag, p + 5)));
        }
    }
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
    t[10] = ZehntelText(z.InnenMax);
    t[11] = ZehntelText(z.InnenMin);
    t[12] = ZehntelText(z.Innen8Uhr);
    t[13] = QString::number(z.AussenMax);
    t[14] = QString::number(z.AussenMin);
    t[15] = QString::number(z.Aussen8Uhr);
    t[16] = QString::number(z.VorlaufMax);
    t[17] = QString::number(z.VorlaufMin);
    t[18] = QString::number(z.Vorlauf8Uhr);
    t[19] = QString::number(z.WasserMax);
    t[20] = QString::number(z.WasserMin);
    t[21] = QString::number(z.Wasser8Uhr);
    return t;
}

}  // namespace warmex
