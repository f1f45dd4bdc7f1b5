#pragma once

// What the benchmarks that drive Warmex from outside share: the V answer they send and the
// report of the times they measured.

#include <QByteArray>
#include <QString>
#include <QTime>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace warmex::bench {

/// V001 to V017 stamped with second `n` of the day, so that every answer is a new one.
inline QString vAntwortText(int n)
{
    const QString zeit = QTime(0, 0).addSecs(n % 86400).toString(QStringLiteral("HH:mm:ss"));
    QString text;
    for (int i = 1; i <= 17; ++i)
        text += QStringLiteral("01.02.26;%1;V%2;%3;Wert\r\n")
                    .arg(zeit, QString::number(i).rightJustified(3, u'0'), QString::number(i == 1 ? 215 : i));
    return text;
}

/// The same as the line carries it.
inline QByteArray vAntwort(int n) { return vAntwortText(n).toLatin1(); }

inline double ms(std::chrono::steady_clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

/// One line: how many of `gesendet` arrived, and the median, 99th percentile and maximum of
/// their times in ms.
inline void bericht(const char* was, std::vector<double> werte, int gesendet)
{
    std::sort(werte.begin(), werte.end());
    if (werte.empty()) {
        std::printf("%-34s none of %d arrived\n", was, gesendet);
        return;
    }
    const auto rang
        = [&](double q) { return werte[std::min(werte.size() - 1, std::size_t(q * double(werte.size())))]; };
    std::printf("%-34s %4zu/%d arrived  median %7.2f ms  p99 %7.2f ms  max %7.2f ms\n", was, werte.size(), gesendet,
                rang(0.5), rang(0.99), werte.back());
}

}  // namespace warmex::bench
