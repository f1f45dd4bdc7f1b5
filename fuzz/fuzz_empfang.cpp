// The receive logger on arbitrary sequences of chunks into a buffer with an arbitrary selection.
// Each call must change the buffer only at its insertion point, put there exactly what a plain
// character-by-character reading of the rules gives (line numbers at least three digits wide,
// the counter never overflowing), leave no STX, ETX or DLE behind, and light the indicator.
//
// Input: 4 bytes start value of the line counter, 2 bytes milliseconds, then records of one
// length byte followed by that many bytes; the first record is the buffer's old text, each
// later one a chunk, preceded by two bytes that place the selection.
#include <QDateTime>
#include <QString>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "common/ansi.h"
#include "common/uhr.h"
#include "fuzz/fuzzhilfe.h"
#include "kern/empfangspuffer.h"
#include "kern/zustand.h"
#include "link/empfangslog.h"

using namespace warmex;

namespace {

struct Leser {
    const std::uint8_t* p;
    std::size_t rest;

    bool hat(std::size_t n) const { return rest >= n; }
    std::uint8_t byte()
    {
        if (rest == 0)
            return 0;
        --rest;
        return *p++;
    }
    QString text()
    {
        const std::size_t n = std::min<std::size_t>(byte(), rest);
        const QString t = vonAnsi(QByteArrayView(p, qsizetype(n)));
        p += n;
        rest -= n;
        return t;
    }
};

QString nummer(std::int32_t nr) { return QString::number(nr).rightJustified(3, u'0'); }

void plus1(std::int32_t& nr)
{
    if (nr != std::numeric_limits<std::int32_t>::max())
        nr += 1;
}

// The rules, one character at a time, without any shortcut.
QString erwartet(QStringView chunk, std::int32_t& nr, const QString& stempel)
{
    const QString crlf = QStringLiteral("\r\n");
    auto vermerk = [&](const char* name) { return nummer(nr) + " " + stempel + " " + name + crlf; };
    QString aus;
    if (chunk.size() == 1) {
        const char16_t c = chunk[0].unicode();
        if (c == 2 || c == 3 || c == 5 || c == 16) {
            aus = vermerk(c == 2 ? ">02(STX)<" : c == 3 ? ">03(ETX)<" : c == 5 ? ">05(NAK)<" : ">10(DLE)<");
            plus1(nr);
        } else if (c == 13) {
            aus = crlf;
        } else {
            aus = chunk.toString();
        }
        return aus;
    }
    for (const QChar c : chunk) {
        if (c.unicode() == 2) {
            aus = stempel + " " + nummer(nr) + " " + " >02(STX)< ";
        } else if (c.unicode() == 3) {
            aus += " >03(ETX)<" + crlf;
            plus1(nr);
        } else if (c.unicode() == 16) {
            aus += crlf;
            plus1(nr);
            aus += vermerk(">10(DLE)<");
            plus1(nr);
        } else {
            aus += c;
        }
    }
    return aus;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* daten, std::size_t laenge)
{
    Leser l{daten, laenge};
    if (!l.hat(6))
        return 0;
    std::uint32_t start = 0;
    for (int i = 0; i < 4; ++i)
        start = (start << 8) | l.byte();
    start &= 0x7fffffffu;  // the counter starts at 1 and only counts up
    const std::uint32_t ms = (std::uint32_t(l.byte()) << 8) | l.byte();

    Zustand z;
    z.ZeilenNr = std::int32_t(start);
    FesteUhr uhr(QDateTime(QDate(2011, 7, 1), QTime(14, 3, 7)), ms);
    const QString stempel = QStringLiteral("14:03:07 ") + QString::number(ms % 1000).rightJustified(3, u'0');
    pruefe(Zeitstempel(uhr) == stempel);

    EmpfangsPuffer puffer;
    puffer.setText(l.text());
    puffer.setzeAuswahl(puffer.text().size(), puffer.text().size());
    while (l.hat(1)) {
        const qsizetype anker = l.byte(), position = l.byte();
        const QString chunk = l.text();
        puffer.setzeAuswahl(anker, position);
        const QString vorher = puffer.text();
        const qsizetype von = std::min(puffer.anker(), puffer.position());
        const qsizetype bis = std::max(puffer.anker(), puffer.position());

        const std::int32_t nrVorher = z.ZeilenNr;
        std::int32_t nr = nrVorher;
        const QString neu = erwartet(chunk, nr, stempel);
        z.EmpfangsZaehler = 0;
        EmpfangsLog(z, uhr, puffer, chunk);

        pruefe(z.EmpfangsZaehler == 1);
        pruefe(z.ZeilenNr == nr);
        pruefe(z.ZeilenNr >= nrVorher);
        if (chunk.isEmpty()) {
            // Nothing comes, so nothing goes: a selection survives an empty chunk.
            pruefe(puffer.text() == vorher);
            continue;
        }
        pruefe(puffer.text() == vorher.left(von) + neu + vorher.mid(bis));
        pruefe(puffer.position() == von + neu.size() && puffer.anker() == puffer.position());
        for (const QChar c : neu)
            pruefe(c.unicode() != 2 && c.unicode() != 3 && c.unicode() != 16);
    }
    return 0;
}
