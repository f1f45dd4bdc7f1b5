#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <cstdint>

namespace warmex {

struct Zustand;
class Uhr;
class EmpfangsPuffer;

/// 0 to 999: the free-running millisecond count of the clock, taken modulo 1000.
[[nodiscard]] int MilliSekunden(const Uhr& uhr);

/// "hh:mm:ss" of the current time, a blank and MilliSekunden() as "000".
[[nodiscard]] QString Zeitstempel(const Uhr& uhr);

/// Writes one chunk exactly as the serial port delivered it into the receive buffer: printable
/// text, CR and LF pass through, STX, ETX, NAK and DLE become notations with line number and
/// time stamp. One insertion at the buffer's insertion point per chunk; afterwards
/// EmpfangsZaehler is 1, also for an empty chunk.
void EmpfangsLog(Zustand& zustand, const Uhr& uhr, EmpfangsPuffer& puffer, QStringView text);

/// What a line delivered, one byte per character in Windows-1252, through EmpfangsLog(); with the
/// current port entry set to the simulation it is dropped. Every kind of line receives through
/// this, so none can be told from another above it.
void nimmEmpfang(Zustand& zustand, const Uhr& uhr, EmpfangsPuffer& puffer, const QByteArray& bytes);

}  // namespace warmex
