#pragma once

#include <QString>
#include <array>
#include <cstdint>

namespace warmex {

/// One entry of the port table.
struct PortEintrag {
    std::int16_t Baud = 0;
    QString Paritaet;  ///< one character: "N", "E" or "O"
    std::int16_t DatenBits = 0;
    float StopBits = 0.0f;
    QString Name;
    std::int16_t ProtokollTyp = 0;

    friend bool operator==(const PortEintrag&, const PortEintrag&) = default;
};

/// Everything the program shares between its windows and modules. Flags are -1 for true and 0
/// for false. Windows receive it by reference; every test creates a fresh one.
struct Zustand {
    // Controller values as text, exactly as they stood in the receive buffer.
    std::array<QString, 21> VWert;
    std::array<QString, 21> PWert;  ///< element 0 is the start-up marker
    std::array<QString, 63> AZeile;

    std::int16_t SimModus = 0;
    std::int16_t EmpfangsZaehler = 0;

    // Serial link.
    std::array<PortEintrag, 5> PortTab;
    std::int16_t AktPort = 0;
    QString PortEinstellung;
    /// Line counter of the receive logger; 32 bits, so that it never wraps.
    std::int32_t ZeilenNr = 0;

    // Local operating modes and run-time counters.
    std::int32_t WinterEin = 0;
    std::int32_t NotEin = 0;
    std::int32_t SommerEin = 0;
    std::int32_t WasserTagEin = 0;
    std::int32_t BrennerEin = 0;
    std::int32_t HeizpumpeEin = 0;
    std::int32_t WasserpumpeEin = 0;
    std::int32_t BrennerMinuten = 0;
    std::int32_t HeizpumpeMinuten = 0;
    std::int32_t WasserpumpeMinuten = 0;
    std::int32_t BrennerSchaltungen = 0;
    std::int32_t HeizpumpeSchaltungen = 0;
    std::int32_t WasserpumpeSchaltungen = 0;

    // The day's temperatures read from a daily archive file.
    std::int16_t InnenMin = 0;
    std::int16_t InnenMax = 0;
    std::int16_t Innen8Uhr = 0;
    std::int16_t AussenMin = 0;
    std::int16_t AussenMax = 0;
    std::int16_t Aussen8Uhr = 0;
    std::uint8_t WasserMin = 0;
    std::uint8_t WasserMax = 0;
    std::uint8_t Wasser8Uhr = 0;
    std::uint8_t VorlaufMin = 0;
    std::uint8_t VorlaufMax = 0;
    std::uint8_t Vorlauf8Uhr = 0;

    // About box.
    QString ProgName;
    QString ProgVersion;
    std::int16_t ZeitKnopfSichtbar = 0;
};

inline constexpr auto ProgrammVersion = "V250611";

}  // namespace warmex
