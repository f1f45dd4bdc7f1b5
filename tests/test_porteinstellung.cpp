// The port table's texts: the command string and the setting of an entry, and the dialog's
// choices read back from one.
#include <QString>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>

#include "kern/zustand.h"
#include "link/porteinstellung.h"
#include "tests/testkit.h"

using namespace warmex;
using namespace warmex::test;

namespace {

// Every entry gets the same port name, and no expected text below contains it. The baud rate is a
// 16-bit signed value, so a row can't hold more than 32767.
PortEintrag eintrag(std::int16_t baud, const char* paritaet, std::int16_t daten, float stop, std::int16_t typ = 0)
{
    return PortEintrag{baud, QString::fromLatin1(paritaet), daten, stop, QStringLiteral("COM 1"), typ};
}

}  // namespace

TEST(PortEinstellung, KommandoStringUndEinstellung)
{
    struct Fall {
        PortEintrag e;
        const char* kommando;
        const char* einstellung;
    };
    // The command string is the protocol's name followed by the setting. A rate that isn't
    // negative has a space where the minus sign would stand, so 300 gives " 300" but -1 gives
    // "-1". Types 7 and -1 have no name, which leaves the setting alone.
    const Fall faelle[] = {
        {eintrag(19200, "N", 8, 1.0f), "AT Mega 2561  19200,N, 8, 1", " 19200,N, 8, 1"},
        {eintrag(4800, "N", 8, 1.0f, 1), "Simulation 4800,N, 8, 1", " 4800,N, 8, 1"},
        {eintrag(300, "E", 7, 1.5f, 2), "3964 mit BCC  300,E, 7, 1.5", " 300,E, 7, 1.5"},
        {eintrag(1200, "O", 6, 2.0f, 3), "3964/AS512 ohne BCC  1200,O, 6, 2", " 1200,O, 6, 2"},
        {eintrag(2400, "N", 8, 1.0f, 4), "3964R/AS512 mit BCC  2400,N, 8, 1", " 2400,N, 8, 1"},
        {eintrag(9600, "N", 8, 1.0f, 5), "PG-AS511  9600,N, 8, 1", " 9600,N, 8, 1"},
        {eintrag(9600, "N", 8, 1.0f, 6), "Buehler Waage 9600,N, 8, 1", " 9600,N, 8, 1"},
        {eintrag(9600, "N", 8, 1.0f, 7), " 9600,N, 8, 1", " 9600,N, 8, 1"},
        {eintrag(-1, "N", 8, 1.0f, -1), "-1,N, 8, 1", "-1,N, 8, 1"},
        {PortEintrag{}, "AT Mega 2561  0,, 0, 0", " 0,, 0, 0"},
    };
    for (const Fall& f : faelle) {
        EXPECT_EQ(BildeKommandoString(f.e), QString::fromLatin1(f.kommando));
        EXPECT_EQ(BildeEinstellung(f.e), QString::fromLatin1(f.einstellung));
    }
}

// The fields are checked in the order baud, data bits, stop bits, parity, protocol. The first
// unknown one sets the error text and leaves itself and those after it at -1: 9600 baud with 5
// data bits gives 4, then -1 four times.
TEST(PortEinstellung, ZeigeEinstellungHaeltAmErstenUnbekanntenWert)
{
    struct Fall {
        PortEintrag e;
        int baud, daten, stop, paritaet, protokoll;
        const char* fehler;
    };
    // Parity must match as a whole and in case, so "n", "" and "NE" are all unknown.
    const Fall faelle[] = {
        {eintrag(19200, "N", 8, 1.0f), 5, 2, 0, 0, 0, ""},
        {eintrag(300, "O", 6, 1.5f, 6), 0, 0, 1, 2, 6, ""},
        {eintrag(19201, "N", 8, 1.0f), -1, -1, -1, -1, -1, "Unbekannte Baudrate!"},
        {eintrag(9600, "N", 5, 1.0f), 4, -1, -1, -1, -1, "Unbekannte Datenbit-Anzahl!"},
        {eintrag(9600, "N", 8, 1.25f), 4, 2, -1, -1, -1, "Unbekannte Stopbit-Anzahl!"},
        {eintrag(9600, "n", 8, 2.0f), 4, 2, 2, -1, -1, "Unbekannte Parität!"},
        {eintrag(9600, "", 8, 2.0f), 4, 2, 2, -1, -1, "Unbekannte Parität!"},
        {eintrag(9600, "NE", 8, 2.0f), 4, 2, 2, -1, -1, "Unbekannte Parität!"},
        {eintrag(9600, "E", 8, 2.0f, 7), 4, 2, 2, 1, -1, "Unbekanntes Protokoll!"},
        {eintrag(9600, "E", 8, 2.0f, -1), 4, 2, 2, 1, -1, "Unbekanntes Protokoll!"},
    };
    for (const Fall& f : faelle) {
        const EinstellungsWahl w = ZeigeEinstellung(f.e);
        // Labels a failing row. The last two rows share one label, since neither type has a name.
        const std::string fall = BildeKommandoString(f.e).toStdString();
        EXPECT_EQ(w.baud, f.baud) << fall;
        EXPECT_EQ(w.datenBits, f.daten) << fall;
        EXPECT_EQ(w.stopBits, f.stop) << fall;
        EXPECT_EQ(w.paritaet, f.paritaet) << fall;
        EXPECT_EQ(w.protokoll, f.protokoll) << fall;
        // UTF-8 here, because "Parität" isn't plain ASCII.
        EXPECT_EQ(w.fehler, QString::fromUtf8(f.fehler)) << fall;
    }
}
