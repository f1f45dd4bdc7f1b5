/*
 * Reads recorded history rows from daily files and reduces them to what a chart of a given width
 * can show. leseVerlauf gathers the points of several days through leseVerlaufszeilen and puts
 * them in order of time. verdichte then makes a curve's points and einZeiten an output's on
 * periods, both for the half-open range from `von` to `bis`. These two find their range by binary
 * search, so they need points sorted by time.
 */
#include "verlauf/verlaufsdaten.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <limits>

#include "common/dateien.h"
#include "kern/satztabelle.h"
#include "kern/skalen.h"
#include "verlauf/verlaufsschreiber.h"

namespace warmex {

namespace {

// Stands for a value without a number; verdichte leaves such points out with isnan.
constexpr float Fehlt = std::numeric_limits<float>::quiet_NaN();

// The curves are the temperatures V001 to V004, each with its scale.
static_assert([] {
    // Checked at compile time because leseVerlaufszeilen dereferences the result of inGrad for
    // these four records without a test.
    for (int nr = 1; nr <= 4; ++nr) {
        if (!findeSatz(u'V', nr)->skala)
            return false;
    }
    return true;
}());

/// The leading number of a value: blanks, a sign, digits and a decimal point; NaN without one.
float zahl(QByteArrayView feld)
{
    // " -26.5" gives -26.5, and whatever follows the number is ignored.
    qsizetype i = 0;
    while (i < feld.size() && feld[i] == ' ')
        ++i;
    bool negativ = false;
    if (i < feld.size() && (feld[i] == '-' || feld[i] == '+'))
        negativ = feld[i++] == '-';
    double wert = 0;
    bool ziffer = false;
    for (; i < feld.size() && feld[i] >= '0' && feld[i] <= '9'; ++i, ziffer = true)
        wert = wert * 10 + (feld[i] - '0');
    if (i < feld.size() && feld[i] == '.') {
        double stelle = 0.1;
        for (++i; i < feld.size() && feld[i] >= '0' && feld[i] <= '9'; ++i, ziffer = true, stelle /= 10)
            wert += (feld[i] - '0') * stelle;
    }
    // Empty text, a lone sign or a lone point has no digit and must not pass for 0; ".5" and "5."
    // are numbers.
    if (!ziffer)
        return Fehlt;
    return float(negativ ? -wert : wert);
}

bool ziffern(QByteArrayView t, qsizetype ab, qsizetype n, int& wert)
{
    // The caller guarantees that `ab + n` lies within the text; pcZeit does so by checking the
    // length first.
    wert = 0;
    for (qsizetype i = ab; i < ab + n; ++i) {
        if (t[i] < '0' || t[i] > '9')
            return false;
        wert = wert * 10 + (t[i] - '0');
    }
    return true;
}

/// Local midnight of the last day asked for, kept: a file holds one day.
struct Tagesanfang {
    // Parsed digits are never negative, so -1 makes the first call compute its day.
    int jahr = -1, monat = -1, tag = -1;
    qint64 ms = 0;
    bool gueltig = false;

    bool nimm(int j, int m, int t)
    {
        // An impossible date is remembered too, and stays invalid without being computed again.
        if (j != jahr || m != monat || t != tag) {
            jahr = j, monat = m, tag = t;
            const QDate d(j, m, t);
            gueltig = d.isValid();
            if (gueltig)
                ms = QDateTime(d, QTime(0, 0)).toMSecsSinceEpoch();
        }
        return gueltig;
    }
};

/// "yyyy-MM-ddTHH:mm:ss" to ms since the epoch.
bool pcZeit(QByteArrayView t, Tagesanfang& anfang, qint64& ms)
{
    int j, mo, d, h, mi, s;
    if (t.size() != 19 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' || t[16] != ':'
        || !ziffern(t, 0, 4, j) || !ziffern(t, 5, 2, mo) || !ziffern(t, 8, 2, d) || !ziffern(t, 11, 2, h)
        || !ziffern(t, 14, 2, mi) || !ziffern(t, 17, 2, s) || h > 23 || mi > 59 || s > 59 || !anfang.nimm(j, mo, d))
        return false;
    // For 08:04:41 this adds (8 * 60 + 4) * 60 + 41 = 29081 seconds to midnight.
    ms = anfang.ms + ((h * 60 + mi) * 60 + s) * qint64(1000);
    return true;
}

}  // namespace

// Appends to `ziel` without clearing it, which lets leseVerlauf collect several days in one
// vector. Only lines ending in CR LF with the exact number of fields and a valid PC time count;
// others are skipped, and reading goes on after them.
void leseVerlaufszeilen(QByteArrayView bytes, std::vector<Verlaufspunkt>& ziel)
{
    constexpr int Felder = 3 + VerlaufsWerte;  // the PC time, the stamp, the values
    Tagesanfang anfang;
    std::array<QByteArrayView, Felder> feld;
    qsizetype ab = 0;
    while (ab < bytes.size()) {
        const qsizetype lf = bytes.indexOf('\n', ab);
        if (lf < 0)
            break;  // the last line, cut short
        const QByteArrayView zeile = bytes.sliced(ab, lf - ab);
        ab = lf + 1;
        if (zeile.isEmpty() || zeile.back() != '\r')
            continue;
        const QByteArrayView inhalt = zeile.chopped(1);
        int n = 0;
        qsizetype von = 0;
        for (;;) {
            const qsizetype semi = inhalt.indexOf(';', von);
            // Tested before the field is stored, so that a surplus one is not written past the
            // array. The -1 then makes the line fail the count below.
            if (n == Felder) {
                n = -1;  // one field too many
                break;
            }
            feld[n++] = inhalt.sliced(von, (semi < 0 ? inhalt.size() : semi) - von);
            if (semi < 0)
                break;
            von = semi + 1;
        }
        Verlaufspunkt p;
        // The count is compared first: after a short line, `feld` still holds parts of earlier
        // lines.
        if (n != Felder || !pcZeit(feld[0], anfang, p.zeit))
            continue;
        for (int i = 0; i < 4; ++i)
            p.grad[i] = static_cast<float>(*inGrad(u'V', i + 1, zahl(feld[3 + i])));
        for (int i = 0; i < 3; ++i)
            p.ein[i] = feld[7 + i] == "1";
        ziel.push_back(p);
    }
}

std::vector<Verlaufspunkt> leseVerlauf(const QString& ordner, QDate erster, int tage)
{
    // A week of pushes every two seconds is about 30 MB of rows.
    constexpr qint64 GroessterTag = 64 * 1024 * 1024;
    std::vector<Verlaufspunkt> punkte;
    for (int t = 0; t < tage; ++t) {
        QByteArray bytes;
        if (leseDatei(verlaufsdatei(ordner, erster.addDays(t)), GroessterTag, Uebergroesse::GanzeZeilen, bytes)
            == Dateiergebnis::Ok) {
            // A guess at 60 bytes a row, applied to all days left: 6000000 bytes with 7 days to go
            // reserve room for 700000 points. A wrong guess costs memory or a reallocation, not
            // correctness.
            if (punkte.empty())
                punkte.reserve(size_t(bytes.size() / 60 * (tage - t)));
            leseVerlaufszeilen(bytes, punkte);
        }
    }
    // The PC clock may have been set back.
    if (!std::is_sorted(punkte.begin(), punkte.end(), [](const auto& a, const auto& b) { return a.zeit < b.zeit; }))
        std::stable_sort(punkte.begin(), punkte.end(), [](const auto& a, const auto& b) { return a.zeit < b.zeit; });
    return punkte;
}

namespace {

std::span<const Verlaufspunkt> imBereich(std::span<const Verlaufspunkt> punkte, qint64 von, qint64 bis)
{
    // The first point at or after `von`; the second search finds the first at or after `bis`,
    // which is excluded. Times 10, 20 and 30 with the range 10 to 30 give 10 and 20.
    const auto anfang = std::lower_bound(punkte.begin(), punkte.end(), von,
                                         [](const Verlaufspunkt& p, qint64 t) { return p.zeit < t; });
    const auto ende
        = std::lower_bound(anfang, punkte.end(), bis, [](const Verlaufspunkt& p, qint64 t) { return p.zeit < t; });
    return {anfang, ende};
}

}  // namespace

// Keeps the lowest and the highest point of each column, so short peaks survive however many
// points share it. With a range of 0 to 1000 and 10 columns, a column is 100 wide and time 250
// falls into column 2.
QList<QPointF> verdichte(std::span<const Verlaufspunkt> punkte, Kurve kurve, qint64 von, qint64 bis, int spalten)
{
    QList<QPointF> ergebnis;
    if (bis <= von || spalten <= 0)
        return ergebnis;
    const int k = int(kurve);
    const double breite = double(bis - von) / spalten;
    ergebnis.reserve(2 * spalten);
    const Verlaufspunkt *tief = nullptr, *hoch = nullptr;
    qint64 spalte = -1;
    auto abschliessen = [&] {
        if (!tief)
            return;
        // The two go out in order of time, so that the curve never runs backwards. Values 20, 22
        // and 19 at 210, 250 and 290 give the points at 250 and 290; a column with a single point
        // gives just that one.
        const Verlaufspunkt* erst = tief->zeit <= hoch->zeit ? tief : hoch;
        const Verlaufspunkt* dann = erst == tief ? hoch : tief;
        ergebnis.append(QPointF(double(erst->zeit), erst->grad[k]));
        if (dann != erst)
            ergebnis.append(QPointF(double(dann->zeit), dann->grad[k]));
        tief = hoch = nullptr;
    };
    for (const Verlaufspunkt& p : imBereich(punkte, von, bis)) {
        const float w = p.grad[k];
        // A NaN that came first in a column would stay both lowest and highest, since every
        // comparison with it is false.
        if (std::isnan(w))
            continue;
        const qint64 s = qint64(double(p.zeit - von) / breite);
        if (s != spalte) {
            abschliessen();
            spalte = s;
        }
        // Strict comparisons keep the earliest of equal values.
        if (!tief || w < tief->grad[k])
            tief = &p;
        if (!hoch || w > hoch->grad[k])
            hoch = &p;
    }
    // No change of column follows the last one, so it is closed here.
    abschliessen();
    return ergebnis;
}

QList<Zeitspanne> einZeiten(std::span<const Verlaufspunkt> punkte, Ausgang ausgang, qint64 von, qint64 bis, int spalten)
{
    QList<Zeitspanne> ergebnis;
    if (bis <= von || spalten <= 0)
        return ergebnis;
    const int a = int(ausgang);
    // Rounded up and at least 1 ms: 1001 ms over 100 columns give 11.
    const qint64 breite = std::max<qint64>(1, (bis - von + spalten - 1) / spalten);
    // Widens a period to at least one column, and joins it to the previous one when the gap is no
    // more than a column. With a column of 10, a point at 100 becomes 100 to 110, and one at 115
    // extends that to 125. Only the last entry is looked at, so periods must come in order of
    // their start.
    auto nimm = [&](qint64 anfang, qint64 ende) {
        anfang = std::max(anfang, von);
        ende = std::min(std::max(ende, anfang + breite), bis);
        if (!ergebnis.isEmpty() && anfang <= ergebnis.last().bis + breite)
            ergebnis.last().bis = std::max(ergebnis.last().bis, ende);
        else
            ergebnis.append({anfang, ende});
    };
    const std::span<const Verlaufspunkt> bereich = imBereich(punkte, von, bis);
    for (size_t i = 0; i < bereich.size(); ++i) {
        const Verlaufspunkt& p = bereich[i];
        if (!p.ein[a])
            continue;
        const Verlaufspunkt* naechster = i + 1 < bereich.size() ? &bereich[i + 1] : nullptr;
        // An output counts as on until the next point, whatever that one says. After a gap longer
        // than LueckeMs, or with no further point in the range, the period ends at the point
        // itself and nimm gives it its width.
        const qint64 ende = naechster && naechster->zeit - p.zeit <= LueckeMs ? naechster->zeit : p.zeit;
        nimm(p.zeit, ende);
    }
    return ergebnis;
}

}  // namespace warmex
