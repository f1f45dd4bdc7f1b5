#include "link/empfangslog.h"

#include <limits>

#include "common/ansi.h"
#include "common/uhr.h"
#include "common/vbtext.h"
#include "kern/empfangspuffer.h"
#include "kern/zustand.h"

namespace warmex {

namespace {

constexpr char16_t STX = 2;
constexpr char16_t ETX = 3;
constexpr char16_t NAK = 5;
constexpr char16_t DLE = 16;
constexpr char16_t CR = 13;

const QString CRLF = QStringLiteral("\r\n");

QString zeile(std::int32_t nr) { return mitNullen(nr, 3); }

// The line counter stops at its top instead of wrapping, so that line numbers never repeat.
void weiter(std::int32_t& nr)
{
    if (nr < std::numeric_limits<std::int32_t>::max())
        ++nr;
}

// The notation line of a control character: Z, time stamp and the character's name.
QString vermerk(std::int32_t nr, const QString& stempel, QLatin1StringView name)
{
    return zeile(nr) + u' ' + stempel + u' ' + name + CRLF;
}

QString zeitstempel(QTime zeit, int ms) { return zeit.toString(QStringLiteral("HH:mm:ss")) + u' ' + mitNullen(ms, 3); }

}  // namespace

int MilliSekunden(const Uhr& uhr) { return static_cast<int>(uhr.millisekunden() % 1000u); }

QString Zeitstempel(const Uhr& uhr) { return zeitstempel(uhr.jetzt().time(), MilliSekunden(uhr)); }

void EmpfangsLog(Zustand& zustand, const Uhr& uhr, EmpfangsPuffer& puffer, QStringView text)
{
    // The moment is taken once at the start; the text of the stamp is only made when a
    // notation needs it, since most chunks are plain data.
    const QTime zeit = uhr.jetzt().time();
    const int ms = MilliSekunden(uhr);
    QString stempelText;
    auto stempel = [&]() -> const QString& {
        if (stempelText.isEmpty())
            stempelText = zeitstempel(zeit, ms);
        return stempelText;
    };
    std::int32_t& nr = zustand.ZeilenNr;
    QString aus;

    if (text.size() == 1) {
        switch (text.front().unicode()) {
        case STX:
            aus = vermerk(nr, stempel(), QLatin1StringView(">02(STX)<"));
            weiter(nr);
            break;
        case ETX:
            aus = vermerk(nr, stempel(), QLatin1StringView(">03(ETX)<"));
            weiter(nr);
            break;
        case NAK:
            aus = vermerk(nr, stempel(), QLatin1StringView(">05(NAK)<"));
            weiter(nr);
            break;
        case DLE:
            aus = vermerk(nr, stempel(), QLatin1StringView(">10(DLE)<"));
            weiter(nr);
            break;
        case CR:
            aus = CRLF;
            break;
        default:
            aus = text.toString();
            break;
        }
    } else {
        aus.reserve(text.size());
        // Plain data is copied in runs between control characters, not character by character.
        qsizetype lauf = 0;
        auto uebernimm = [&](qsizetype bis) {
            aus.append(text.mid(lauf, bis - lauf));
            lauf = bis + 1;
        };
        for (qsizetype i = 0; i < text.size(); ++i) {
            switch (text[i].unicode()) {
            case STX:
                // What came before the STX in this chunk is dropped.
                aus = stempel() + u' ' + zeile(nr) + QLatin1StringView("  >02(STX)< ");
                lauf = i + 1;
                break;
            case ETX:
                uebernimm(i);
                aus += QLatin1StringView(" >03(ETX)<");
                aus += CRLF;
                weiter(nr);
                break;
            case DLE:
                uebernimm(i);
                aus += CRLF;
                weiter(nr);
                aus += vermerk(nr, stempel(), QLatin1StringView(">10(DLE)<"));
                weiter(nr);
                break;
            default:
                break;
            }
        }
        uebernimm(text.size());
    }

    // An empty chunk leaves the buffer alone: inserting nothing would still delete a selection.
    if (!aus.isEmpty())
        puffer.empfangen(aus);
    zustand.EmpfangsZaehler = 1;
}

void nimmEmpfang(Zustand& zustand, const Uhr& uhr, EmpfangsPuffer& puffer, const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    const int akt = zustand.AktPort;
    if (akt < 0 || akt >= static_cast<int>(zustand.PortTab.size()) || zustand.PortTab[akt].ProtokollTyp != 0)
        return;
    EmpfangsLog(zustand, uhr, puffer, vonAnsi(bytes));
}

}  // namespace warmex
