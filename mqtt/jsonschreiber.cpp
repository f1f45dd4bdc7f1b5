/*
 * Appends JSON tokens to one byte array, with a single flag standing in for a stack of open
 * objects and lists. Each element goes through trenne(), which puts a comma unless m_erstes says
 * that nothing stands before it. Opening a bracket or writing a key sets the flag and closing
 * clears it, so nested commas come out right as long as the caller pairs the brackets.
 */
#include "mqtt/jsonschreiber.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace warmex {

void JsonSchreiber::trenne()
{
    if (!m_erstes)
        m_text += ',';
    m_erstes = false;
}

JsonSchreiber& JsonSchreiber::schluesselFuer(const char* schluessel)
{
    trenne();
    // Keys are the program's own ASCII names and need no escaping.
    m_text += '"';
    m_text += schluessel;
    m_text += "\":";
    m_erstes = true;  // the value that follows takes no comma
    return *this;
}

JsonSchreiber& JsonSchreiber::oeffne(char klammer)
{
    trenne();
    m_text += klammer;
    m_erstes = true;
    return *this;
}

JsonSchreiber& JsonSchreiber::schliesse(char klammer)
{
    m_text += klammer;
    // The closed object or list is itself an element of its parent, so whatever follows needs a
    // comma, even after an empty one.
    m_erstes = false;
    return *this;
}

JsonSchreiber& JsonSchreiber::roh(const char* text)
{
    trenne();
    m_text += text;
    return *this;
}

JsonSchreiber& JsonSchreiber::text(QStringView wert)
{
    trenne();
    m_text += '"';
    const qsizetype anfang = m_text.size();
    m_text += wert.toUtf8();
    // Most texts need no escape; the few that do are written again from where they started.
    const auto braucht = [](char c) { return c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20; };
    if (std::any_of(m_text.cbegin() + anfang, m_text.cend(), braucht)) {
        const QByteArray utf8 = m_text.sliced(anfang);
        m_text.truncate(anfang);
        for (const char c : utf8) {
            if (!braucht(c)) {
                m_text += c;
            } else if (c == '"' || c == '\\') {
                m_text += '\\';
                m_text += c;
            } else {
                static constexpr char hex[] = "0123456789abcdef";
                const auto u = static_cast<unsigned char>(c);
                m_text += "\\u00";
                m_text += hex[u >> 4];
                m_text += hex[u & 15];
            }
        }
    }
    m_text += '"';
    return *this;
}

JsonSchreiber& JsonSchreiber::zahl(const char* schluessel, std::optional<double> wert)
{
    schluesselFuer(schluessel);
    if (!wert || !std::isfinite(*wert))
        return roh("null");
    trenne();
    m_text += QByteArray::number(*wert, 'g', QLocale::FloatingPointShortest);
    return *this;
}

}  // namespace warmex
