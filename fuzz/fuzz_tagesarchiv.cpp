// The daily archive viewer on arbitrary file bytes: the records are listed line for line behind
// the archive date, decoding touches only the targets whose identifier occurs, counting on from
// any decoded counter stays defined, and every box shows its text in its own format with the
// value it stands for.
//
// Input: "<file name>|<file bytes>" when a "|" stands within the first 16 bytes; otherwise the
// whole input is the content of A110523.csv.
#include <QRegularExpression>
#include <QStringList>
#include <cstdint>
#include <cstdlib>

#include "common/ansi.h"
#include "fuzz/fuzzhilfe.h"
#include "kern/lokalmodi.h"
#include "kern/zustand.h"
#include "views/tagesarchiv.h"

using namespace warmex;

namespace {

bool passt(const QString& text, const char* muster)
{
    static QHash<const char*, QRegularExpression> cache;
    auto it = cache.find(muster);
    if (it == cache.end())
        it = cache.insert(muster, QRegularExpression(QString::fromLatin1(muster)));
    return it->match(text).hasMatch();
}

/// Checks all 21 boxes against the state they were made from.
void pruefeAnzeige(const Zustand& z)
{
    const std::array<QString, 22> t = archivAnzeige(z);
    const std::int64_t zaehler[]
        = {0, z.BrennerMinuten,     z.BrennerSchaltungen,    0, z.HeizpumpeMinuten, z.HeizpumpeSchaltungen,
           0, z.WasserpumpeMinuten, z.WasserpumpeSchaltungen};
    for (int i : {1, 2, 4, 5, 7, 8}) {
        pruefe(passt(t[i], "^-?[0-9]{4,}$"));
        pruefe(t[i].toLongLong() == zaehler[i]);
    }
    // Consumption in thousandths, computed wide: the true amount, never a wrapped one.
    const std::int64_t tausendstel[]
        = {std::int64_t{z.BrennerMinuten} * 30, std::int64_t{z.HeizpumpeMinuten} / 6, z.WasserpumpeMinuten};
    for (int n = 0; n < 3; ++n) {
        const QString& s = t[3 + 3 * n];
        pruefe(passt(s, "^-?[0-9]{3,}\\.[0-9]{3}$"));
        const bool negativ = s.startsWith(u'-');
        pruefe(negativ == (tausendstel[n] < 0));
        QString ziffern = s;
        ziffern.remove(u'.').remove(u'-');
        const std::int64_t betrag = ziffern.toLongLong();
        pruefe((negativ ? -betrag : betrag) == tausendstel[n]);
    }
    // Room values in tenths: at most two characters of the number, a comma, one more digit.
    const std::int16_t raum[] = {z.InnenMax, z.InnenMin, z.Innen8Uhr};
    for (int n = 0; n < 3; ++n) {
        const QString& s = t[10 + n];
        pruefe(passt(s, "^(-[0-9]|[0-9]{1,2}),[0-9]?$"));
        pruefe(QString(s).remove(u',') == QString::number(raum[n]).left(3));
    }
    const std::int64_t rest[] = {z.AussenMax,   z.AussenMin, z.Aussen8Uhr, z.VorlaufMax, z.VorlaufMin,
                                 z.Vorlauf8Uhr, z.WasserMax, z.WasserMin,  z.Wasser8Uhr};
    for (int n = 0; n < 9; ++n) {
        pruefe(passt(t[13 + n], "^-?[0-9]+$"));
        pruefe(t[13 + n].toLongLong() == rest[n]);
    }
}

/// The decoded fields in identifier order A001 to A017.
std::array<std::int64_t, 18> ziele(const Zustand& z)
{
    return {0,
            z.WasserpumpeSchaltungen,
            z.BrennerSchaltungen,
            z.WasserpumpeMinuten,
            z.BrennerMinuten,
            z.HeizpumpeMinuten,
            z.InnenMin,
            z.InnenMax,
            z.Innen8Uhr,
            z.AussenMin,
            z.AussenMax,
            z.Aussen8Uhr,
            z.WasserMin,
            z.WasserMax,
            z.Wasser8Uhr,
            z.VorlaufMin,
            z.VorlaufMax,
            z.Vorlauf8Uhr};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t laenge)
{
    QByteArrayView bytes(reinterpret_cast<const char*>(daten), qsizetype(laenge));
    QString name = QStringLiteral("A110523.csv");
    const qsizetype strich = bytes.first(std::min<qsizetype>(bytes.size(), 16)).indexOf('|');
    if (strich >= 0) {
        name = vonAnsi(bytes.first(strich));
        bytes = bytes.sliced(strich + 1);
    }
    const QString text = vonAnsi(bytes);

    // One entry per line ended by CR LF or a lone CR, a last line without its end included.
    const QStringList eintraege = archivEintraege(name, text);
    QStringList zeilen = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\r")).split(u'\r');
    if (zeilen.last().isEmpty())
        zeilen.removeLast();
    pruefe(eintraege.size() == zeilen.size());
    const QString vorsatz = tagesdateiDatum(name) + QStringLiteral(";23:59:59;");
    pruefe(vorsatz.size() <= 18 && vorsatz.endsWith(u';'));
    for (qsizetype i = 0; i < eintraege.size(); ++i)
        pruefe(eintraege[i] == vorsatz + zeilen[i].mid(18));

    // Decoding changes only targets whose identifier occurs, and never HeizpumpeSchaltungen.
    Zustand z;
    z.HeizpumpeSchaltungen = 7;
    const auto vorher = ziele(z);
    dekodiereArchiv(eintraege, z);
    const auto nachher = ziele(z);
    for (int nr = 1; nr <= 17; ++nr) {
        if (nachher[nr] != vorher[nr])
            pruefe(eintraege.join(u'\n').contains(QStringLiteral("A%1").arg(nr, 3, 10, QLatin1Char('0'))));
    }
    pruefe(z.HeizpumpeSchaltungen == 7);
    pruefeAnzeige(z);

    // Counting goes on from whatever the file loaded, without overflow.
    z.WinterEin = -1;
    (void)BrennerSchalten(z, -1);
    (void)HeizpumpeSchalten(z, -1);
    (void)WasserpumpeSchalten(z, -1);
    minutenSchritt(z);
    pruefe(z.BrennerMinuten >= nachher[4] && z.HeizpumpeMinuten >= nachher[5] && z.WasserpumpeMinuten >= nachher[3]);
    pruefe(z.BrennerSchaltungen >= nachher[2] && z.WasserpumpeSchaltungen >= nachher[1]);
    pruefeAnzeige(z);
    return 0;
}
