/*
 * Cuts the receive buffer into daily archives and writes them as files. ScanArchiv indexes the
 * keys A000 to A020 once, then makes one pass per A000, fills the 21 rows of AZeile and calls
 * MakeArchiv with a name built from the date. Tagesarchiv::schreibe takes such a name and the
 * rows, checks the name, turns the rows into bytes with archivInhalt and replaces the file if its
 * content differs.
 */
#include "app/archivscan.h"

#include <QDir>
#include <QFile>
#include <QTextStream>
#include <cstdio>
#include <vector>

#include "app/werte.h"
#include "common/ansi.h"

namespace warmex {

namespace {

bool istZiffer(QChar c) { return c >= u'0' && c <= u'9'; }

/// Positions of "A000" to "A020" in buffer order, one list per key, from one pass over "A".
std::array<std::vector<qsizetype>, 21> archivSchluessel(QStringView puffer)
{
    std::array<std::vector<qsizetype>, 21> pos;
    const qsizetype n = puffer.size();
    // The bound i + 4 <= n keeps the three digit reads inside the buffer when an "A" stands near
    // its end.
    for (qsizetype i = puffer.indexOf(u'A'); i >= 0 && i + 4 <= n; i = puffer.indexOf(u'A', i + 1)) {
        if (puffer[i + 1] == u'0' && istZiffer(puffer[i + 2]) && istZiffer(puffer[i + 3])) {
            const int nr = (puffer[i + 2].unicode() - u'0') * 10 + (puffer[i + 3].unicode() - u'0');
            // "A015" gives 1 * 10 + 5 = 15 and is kept; "A021" to "A099" match the pattern but
            // have no row.
            if (nr <= 20)
                pos[nr].push_back(i);
        }
    }
    return pos;
}

/// First CR LF at or after a position, for positions in any order: the buffer is read forward
/// once, as far as the questions reach, and the pairs found are kept.
class ZeilenEnden {
public:
    ZeilenEnden(QStringView puffer, qsizetype ab) : m_puffer(puffer), m_gelesen(ab) {}

    qsizetype ab(qsizetype ab)
    {
        // Kept pairs ascend because the buffer is read forward, so a binary search finds the first
        // one at or after the position.
        if (!m_enden.empty() && m_enden.back() >= ab)
            return *std::lower_bound(m_enden.begin(), m_enden.end(), ab);
        // Every pair before m_gelesen is known, so the answer lies ahead: read on to it.
        const qsizetype n = m_puffer.size();
        while (m_gelesen < n) {
            const qsizetype cr = m_puffer.indexOf(u'\r', m_gelesen);
            if (cr < 0 || cr + 1 >= n)
                break;
            // Reading resumes one character after the CR, not two, so that in CR CR LF the second
            // CR is still found.
            m_gelesen = cr + 1;
            if (m_puffer[cr + 1] == u'\n') {
                m_enden.push_back(cr);
                if (cr >= ab)
                    return cr;
            }
        }
        // Marks the buffer as read to its end, so later questions beyond the last kept pair get -1
        // without another search.
        m_gelesen = n;
        return -1;
    }

private:
    QStringView m_puffer;
    std::vector<qsizetype> m_enden;
    qsizetype m_gelesen;
};

}  // namespace

// AZeile is not cleared between passes: a row that is not found keeps its earlier text. At most 62
// passes run, and the scan ends early when no further A000 follows or the date row is empty.
void ScanArchiv(QStringView puffer, ArchivZeilen& AZeile, const std::function<void(const QString&)>& MakeArchiv)
{
    const auto pos = archivSchluessel(puffer);
    if (pos[0].empty())
        return;
    const qsizetype erstes = pos[0].front();
    std::array<std::size_t, 21> naechster{};  // per key: first list entry not before the pass
    NaechstesZeichen semikolon(puffer, u';');
    ZeilenEnden zeilenEnden(puffer, erstes);

    qsizetype ab = 0;
    for (int durchgang = 0; durchgang < 62; ++durchgang) {
        // Finds the first position of a key at or after ab. The cursor in naechster never moves
        // back, which is right because ab never decreases; each list is thus walked once over all
        // passes.
        auto erster = [&](int nr) -> qsizetype {
            const auto& liste = pos[nr];
            std::size_t& k = naechster[nr];
            while (k < liste.size() && liste[k] < ab)
                ++k;
            return k < liste.size() ? liste[k] : -1;
        };
        const qsizetype j = erster(0);
        if (j < 0)
            return;
        // The date text starts five characters after the start of A000 and ends before the
        // semicolon.
        const qsizetype e = semikolon.ab(j + 5);
        if (e >= 0)
            AZeile[0] = puffer.mid(j + 5, e - j - 5).toString();
        if (AZeile[0].isEmpty())
            return;

        // The other keys are sought from this A000 on, so rows in front of it are passed over.
        ab = j;
        for (int i = 1; i <= 20; ++i) {
            const qsizetype q = erster(i);
            if (q < 0)
                continue;
            // A row begins 18 characters before its key and ends before the CR: with the key at
            // 100 and the CR at 130, it is the 48 characters from 82. A key nearer than 18 to the
            // buffer start is skipped.
            const qsizetype c = zeilenEnden.ab(q + 5);
            if (c >= 0 && q >= 18)
                AZeile[i] = puffer.mid(q - 18, c - (q - 18)).toString();
        }
        // Moves past this A000, or the next pass would find it again.
        ab = j + 5;

        // Day, month and year are turned round: "05.03.24" becomes "A240305", so names sort by
        // date.
        const QString& datum = AZeile[0];
        MakeArchiv(u'A' + datum.mid(6, 2) + datum.mid(3, 2) + datum.mid(0, 2));
    }
}

// The name comes from received text and becomes part of a path, so separators, "..", control
// characters and wildcards are refused.
bool istSichererArchivname(QStringView datei)
{
    if (datei.isEmpty() || datei.contains(u".."))
        return false;
    for (QChar c : datei) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F)
            return false;
        switch (u) {
        case u'/': case u'\\': case u':': case u'*': case u'?': case u'"': case u'<': case u'>': case u'|':
            return false;
        default:
            break;
        }
    }
    return true;
}

// Row 0, the date, is left out, and empty rows leave no blank line.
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

// True means that ersetzeDatei reported success; a refused name, an unchanged file and a missing
// folder all give false.
bool Tagesarchiv::schreibe(const QString& datei, const ArchivZeilen& AZeile)
{
    if (!istSichererArchivname(datei)) {
        // Each refused name is reported once per object. Percent encoding keeps control characters
        // off the terminal, while blanks stay readable.
        if (!m_gemeldet.contains(datei)) {
            m_gemeldet.insert(datei);
            std::fprintf(stderr, "warmex: Archivname \"%s\" abgelehnt, keine Datei geschrieben\n",
                         datei.toUtf8().toPercentEncoding(" ").constData());
        }
        return false;
    }
    const QString pfad = QDir(m_ordner).filePath(datei + QStringLiteral(".csv"));
    const QByteArray bytes = archivInhalt(AZeile);
    {
        // An answer that stays in the buffer comes back every second; leave an identical file be.
        QFile alt(pfad);
        // Comparing sizes first spares reading a file that differs anyway; a missing file fails to
        // open and so counts as different.
        if (alt.size() == bytes.size() && alt.open(QIODevice::ReadOnly) && alt.readAll() == bytes)
            return false;
    }
    if (!QDir(m_ordner).exists())
        return false;
    return ersetzeDatei(pfad, bytes);
}

}  // namespace warmex
