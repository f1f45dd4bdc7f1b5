#pragma once

#include <QByteArray>
#include <QStringView>
#include <optional>

namespace warmex {

/// Writes compact JSON straight into a byte array, keys in the order they are written: the state
/// message goes out with every V answer, and building it through QJsonObject cost far more than
/// publishing it. The caller keeps the nesting right; the writer puts the commas.
class JsonSchreiber {
public:
    JsonSchreiber() { m_text.reserve(2048); }

    JsonSchreiber& auf() { return oeffne('{'); }
    JsonSchreiber& auf(const char* schluessel) { return schluesselFuer(schluessel).oeffne('{'); }
    JsonSchreiber& liste(const char* schluessel) { return schluesselFuer(schluessel).oeffne('['); }
    JsonSchreiber& zu() { return schliesse('}'); }
    JsonSchreiber& listeZu() { return schliesse(']'); }

    JsonSchreiber& text(const char* schluessel, QStringView wert) { return schluesselFuer(schluessel).text(wert); }
    JsonSchreiber& text(QStringView wert);
    /// A number in its shortest exact form; nothing is null.
    JsonSchreiber& zahl(const char* schluessel, std::optional<double> wert);
    JsonSchreiber& null(const char* schluessel) { return schluesselFuer(schluessel).roh("null"); }
    JsonSchreiber& wahr(const char* schluessel, bool wert)
    {
        return schluesselFuer(schluessel).roh(wert ? "true" : "false");
    }
    /// A value that is JSON already, such as another message, taken as it is.
    JsonSchreiber& json(const char* schluessel, const QByteArray& fertig)
    {
        return schluesselFuer(schluessel).roh(fertig.constData());
    }

    [[nodiscard]] QByteArray ergebnis() && { return std::move(m_text); }

private:
    JsonSchreiber& schluesselFuer(const char* schluessel);
    JsonSchreiber& oeffne(char klammer);
    JsonSchreiber& schliesse(char klammer);
    JsonSchreiber& roh(const char* text);
    void trenne();

    QByteArray m_text;
    bool m_erstes = true;  // nothing written yet in the open object or list
};

}  // namespace warmex
