/*
 * Builds the name, path and bytes of a day's archive file and reads such a file back into lines,
 * record numbers or an Archivtag. The date travels in the name: tagesdateiStamm reverses its parts
 * and tagesdateiDatum puts them back. When a day is decoded, dekodiereZeile finds the records by
 * identifier and the speichere overloads round each value and drop what does not fit, while
 * wertfeld takes fields by line place alone. The functions that build names and paths do not check
 * them, so istSichererArchivname has to be asked before a name from the controller's date is used.
 */
#include "kern/tagesdatei.h"

#include <QDir>
#include <limits>

#include "common/ansi.h"
#include "common/vbtext.h"
#include "kern/satzzeile.h"

namespace warmex {

bool istSichererArchivname(QStringView datei)
{
    // The test is on the plain text, so a ".." inside a name is refused too, not just one that
    // forms a path part.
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

QString tagesdateiStamm(QStringView datum)
{
    QString stamm(u'A');
    // The parts are copied as text and not passed through a QDate, so a day that no calendar has
    // still gets its own file name.
    stamm.append(datum.mid(6, 2)).append(datum.mid(3, 2)).append(datum.mid(0, 2));
    return stamm;
}

QString tagesdateiStamm(QStringView yy, int monat, int tag)
{
    // The year is taken as it stands, while month and day are padded: "11", 6 and 3 give
    // "A110603", which keeps the six places that tagesdateiMuster expects.
    return u'A' + yy.toString() + mitNullen(monat, 2) + mitNullen(tag, 2);
}

QString tagesdateiName(QStringView stamm) { return stamm.toString() + QStringLiteral(".csv"); }

QString tagesdateiPfad(const QString& ordner, QStringView stamm)
{
    // QDir::filePath returns an absolute name unchanged and then ignores the folder, so the stem
    // must be a bare name.
    return QDir(ordner).filePath(tagesdateiName(stamm));
}

// Each "?" stands for one character of any kind, not just a digit, so a match may still spell no
// date.
QString tagesdateiMuster() { return QStringLiteral("A??????.csv"); }

// The comparison is case-sensitive: a name ending in ".CSV" comes back whole.
QString tagesdateiStammAus(QStringView name) { return (name.endsWith(u".csv") ? name.chopped(4) : name).toString(); }

QString tagesdateiDatum(QStringView name)
{
    QString datum;
    datum.append(name.mid(5, 2)).append(u'.').append(name.mid(3, 2)).append(u'.').append(name.mid(1, 2));
    return datum;
}

QDate tagAusDatum(QStringView datum)
{
    if (datum.size() != 8 || datum[2] != u'.' || datum[5] != u'.')
        return {};
    const auto zahl = [&](qsizetype ab) {
        // The -100 makes the sum negative wherever the bad character stands: "9x" gives 90 - 100 =
        // -10, and "x9" gives -1000 + 9 = -991.
        const auto ziffer
            = [&](qsizetype i) { return datum[i] >= u'0' && datum[i] <= u'9' ? datum[i].unicode() - u'0' : -100; };
        const int n = ziffer(ab) * 10 + ziffer(ab + 1);
        return n < 0 ? -1 : n;
    };
    const int tag = zahl(0), monat = zahl(3), jahr = zahl(6);
    if (tag < 0 || monat < 0 || jahr < 0)
        return {};
    return QDate(2000 + jahr, monat, tag);
}

QString archivText(const ArchivZeilen& AZeile)
{
    QString text;
    // Slot 0 is left out, and empty slots leave no blank line. A line's place can therefore differ
    // from its number: without A002, A003 becomes the second line.
    for (int i = 1; i <= 20; ++i) {
        if (!AZeile[i].isEmpty()) {
            text += AZeile[i];
            text += u"\r\n";
        }
    }
    return text;
}

QByteArray archivInhalt(const ArchivZeilen& AZeile) { return zuAnsi(archivText(AZeile)); }

namespace {

// Returns 0 both for a missing key and for a number outside 1 to 20, so callers can use the result
// directly as a condition.
int satzNummer(QStringView zeile)
{
    // A whole line: its key stands behind its date and time.
    const int nr = schluesselNr(zeile, satzzeile::DatumVorSchluessel, u'A');
    return nr >= 1 && nr <= 20 ? nr : 0;
}

}  // namespace

QSet<int> archivSaetze(const QByteArray& inhalt)
{
    QSet<int> nummern;
    // 22 bytes are the 18 before the key and its 4 characters. Latin-1 gives one character per
    // byte, so the key keeps its place whatever the bytes are.
    for (const QByteArray& zeile : inhalt.split('\n'))
        if (const int nr = satzNummer(QString::fromLatin1(zeile.left(22))))
            nummern.insert(nr);
    return nummern;
}

ArchivZeilen archivZeilenAus(const QByteArray& inhalt)
{
    ArchivZeilen zeilen;
    for (QByteArray zeile : inhalt.split('\n')) {
        // archivText adds CR LF itself, so a CR kept here would be doubled when the lines are
        // written again.
        if (zeile.endsWith('\r'))
            zeile.chop(1);
        const QString text = vonAnsi(zeile);
        // The first line of a number is kept and later ones are ignored, unlike in dekodiereZeile,
        // where a later fitting value replaces an earlier one.
        if (const int nr = satzNummer(text); nr > 0 && zeilen[nr].isEmpty())
            zeilen[nr] = text;
    }
    return zeilen;
}

QSet<int> archivSaetze(const ArchivZeilen& AZeile)
{
    // The numbers come from the slots that are filled; the keys in the lines are not read again.
    QSet<int> nummern;
    for (int i = 1; i <= 20; ++i)
        if (!AZeile[i].isEmpty())
            nummern.insert(i);
    return nummern;
}

Dateiergebnis leseTagesdatei(const QString& pfad, QByteArray& bytes)
{
    return leseDatei(pfad, GroessteTagesdatei, Uebergroesse::GanzeZeilen, bytes);
}

Dateiergebnis ersetzeTagesdatei(const QString& pfad, const QByteArray& bytes, QString* grund)
{
    return ersetze(pfad, bytes, schreibeFest, grund);
}

namespace {

// An absent run time gives an absent consumption, not 0. For the heating pump, 100 minutes give
// 100 / 6 = 16 thousandths.
std::optional<std::int64_t> tausendstel(std::optional<std::int32_t> minuten, std::int64_t (*faktor)(std::int32_t))
{
    return minuten ? std::optional<std::int64_t>(faktor(*minuten)) : std::nullopt;
}

}  // namespace

std::optional<std::int64_t> Archivtag::gasverbrauch() const { return tausendstel(brennerMinuten, gasTausendstel); }

std::optional<std::int64_t> Archivtag::heizpumpeVerbrauch() const
{
    return tausendstel(heizpumpeMinuten, heizstromTausendstel);
}

std::optional<std::int64_t> Archivtag::wasserpumpeVerbrauch() const
{
    return tausendstel(wasserpumpeMinuten, wasserstromTausendstel);
}

QString wertfeld(QStringView zeile)
{
    // Characters 1 to 23 are the fixed-width date, time and identifier with their separators.
    constexpr qsizetype anfang = wertAnfang(satzzeile::DatumVorSchluessel);
    // A line that ends before the value field makes the search return -1 and so gives the empty
    // field.
    const qsizetype ende = zeile.indexOf(u';', anfang);
    return ende < 0 ? QString() : zeile.mid(anfang, ende - anfang).toString();
}

namespace {

// Stores a rounded value only where it fits; a wrapped number would pass for a real reading.
template <typename T>
void speichere(std::optional<T>& ziel, double wert)
{
    // Rounding comes before the range test: for an 8-bit field 255.4 becomes 255 and is stored,
    // while 255.5 becomes 256 and is dropped.
    const std::int64_t ganz = rundeGerade(wert);
    if (ganz >= std::numeric_limits<T>::min() && ganz <= std::numeric_limits<T>::max())
        ziel = static_cast<T>(ganz);
}

// The field chosen here also sets the range, through its type: -1 is kept for A009, which is
// signed, but dropped for A012, which is not.
void speichere(Archivtag& t, int nr, double wert)
{
    switch (nr) {
    case 1:
        return speichere(t.wasserpumpeSchaltungen, wert);
    case 2:
        return speichere(t.brennerSchaltungen, wert);
    case 3:
        return speichere(t.wasserpumpeMinuten, wert);
    case 4:
        return speichere(t.brennerMinuten, wert);
    case 5:
        return speichere(t.heizpumpeMinuten, wert);
    case 6:
        return speichere(t.innen.min, wert);
    case 7:
        return speichere(t.innen.max, wert);
    case 8:
        return speichere(t.innen.achtUhr, wert);
    case 9:
        return speichere(t.aussen.min, wert);
    case 10:
        return speichere(t.aussen.max, wert);
    case 11:
        return speichere(t.aussen.achtUhr, wert);
    case 12:
        return speichere(t.wasser.min, wert);
    case 13:
        return speichere(t.wasser.max, wert);
    case 14:
        return speichere(t.wasser.achtUhr, wert);
    case 15:
        return speichere(t.vorlauf.min, wert);
    case 16:
        return speichere(t.vorlauf.max, wert);
    case 17:
        return speichere(t.vorlauf.achtUhr, wert);
    default:
        return;
    }
}

// The value field without the blanks, tabs and line feeds that the numeric reading skips; it
// ends at its ";" in any case.
QString ohneLeerraum(QStringView zeile, qsizetype von)
{
    QString feld;
    for (qsizetype i = von; i < zeile.size() && zeile[i] != u';'; ++i) {
        const QChar c = zeile[i];
        if (c != u' ' && c != u'\t' && c != u'\n')
            feld.append(c);
    }
    return feld;
}

void dekodiereZeile(QStringView zeile, Archivtag& tag)
{
    // Built once, at the first call. Slot 0 is unused, so that a record's number is its index.
    static const std::array<QString, 18> kennungen = [] {
        std::array<QString, 18> k;
        for (int nr = 1; nr <= 17; ++nr)
            k[nr] = QStringLiteral("A%1").arg(nr, 3, 10, QLatin1Char('0'));
        return k;
    }();
    for (int nr = 1; nr <= 17; ++nr) {
        // Each identifier is searched from the start of the line, so one line may fill several
        // fields. In "A004;95;" the value begins at 5, the ";" at 7 closes it, and 95 goes to
        // brennerMinuten.
        const qsizetype p = zeile.indexOf(kennungen[nr]);
        // The value starts behind the identifier and its separator; a ";" must close it.
        if (p < 0 || zeile.indexOf(u';', p + 6) < 0)
            continue;
        speichere(tag, nr, Val(ohneLeerraum(zeile, wertAnfang(p))));
    }
}

}  // namespace

void dekodiereSaetze(const QStringList& zeilen, Archivtag& tag)
{
    for (const QString& zeile : zeilen)
        dekodiereZeile(zeile, tag);
}

Archivtag dekodiereTag(QStringView name, QStringView text)
{
    Archivtag t;
    t.datum = tagesdateiDatum(name);
    // The day comes from the file name, not from the stamps in the lines. For "A110631.csv" datum
    // keeps "31.06.11" while tag is invalid.
    t.tag = tagAusDatum(t.datum);
    // Lines end as the viewer and the year archive have always split them.
    const QStringList zeilen = textZeilen(text);
    // A line of 18 characters or fewer leaves an empty view here and stores nothing.
    for (const QString& zeile : zeilen)
        dekodiereZeile(QStringView(zeile).mid(satzzeile::DatumVorSchluessel), t);
    // These fields go by place and need the uncut line, since wertfeld counts the stamp in. In a
    // file without A002, felder[1] holds the value of A003, while brennerSchaltungen stays absent.
    for (int i = 0; i < TagesdateiFelder && i < zeilen.size(); ++i)
        t.felder[i] = wertfeld(zeilen[i]);
    return t;
}

}  // namespace warmex
