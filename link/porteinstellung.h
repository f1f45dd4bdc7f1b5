#pragma once

#include <QString>
#include <array>
#include <cstdint>

#include "kern/zustand.h"

namespace warmex {

/// The option values the port settings dialog offers, in the order its checks run.
inline constexpr std::array<std::int16_t, 6> BaudWerte{300, 1200, 2400, 4800, 9600, 19200};
inline constexpr std::array<std::int16_t, 3> DatenBitWerte{6, 7, 8};
inline constexpr std::array<float, 3> StopBitWerte{1.0f, 1.5f, 2.0f};
/// Parity letters, in the order of the options "Keine", "Gerade", "Ungerade".
inline constexpr std::array<char16_t, 3> ParitaetWerte{u'N', u'E', u'O'};
inline constexpr int ProtokollAnzahl = 7;

/// Name of a protocol type as it heads the Kommandostring; empty for an unknown type.
[[nodiscard]] QString protokollName(std::int16_t typ);

/// Protocol name, then " baud,P, bits, stop" with each number in sign-column form
/// ("AT Mega 2561  19200,N, 8, 1").
[[nodiscard]] QString BildeKommandoString(const PortEintrag& e);
/// The same without the protocol name (" 19200,N, 8, 1").
[[nodiscard]] QString BildeEinstellung(const PortEintrag& e);

/// Which option of each group matches an entry (index into the tables above, -1 where not
/// reached). The check runs Baud, DatenBits, StopBits, Paritaet, ProtokollTyp and stops at the
/// first value that is not offered; `fehler` then holds the message for the "Laufzeitfehler" box.
struct EinstellungsWahl {
    int baud = -1;
    int datenBits = -1;
    int stopBits = -1;
    int paritaet = -1;
    int protokoll = -1;
    QString fehler;
};
[[nodiscard]] EinstellungsWahl ZeigeEinstellung(const PortEintrag& e);

}  // namespace warmex
