#include "app/widgets/fensterstart.h"

#include <QApplication>
#include <QDir>
#include <QStyleFactory>
#include <memory>
#include <optional>
#include <variant>

#include "app/anzeigewaechter.h"
#include "app/betrieb.h"
#include "app/dienst.h"
#include "app/programm.h"
#include "app/start.h"
#include "app/stoppsignal.h"
#include "app/widgets/fernsteuerung.h"
#include "app/widgets/form1.h"
#include "app/widgets/ordnerhinweis.h"
#include "common/widgets/vbcontrols.h"
#include "kern/widgets/meldung.h"

namespace warmex {

int starteFenster(int& argc, char* argv[])
{
    // The help and version texts are printed before any window opens, so they must not need a
    // display: without one the default platform would abort the program first.
    const bool auskunft = nurAuskunft(argc, argv);
    if (auskunft && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#if defined(Q_OS_UNIX) && !defined(Q_OS_MACOS)
    const bool fensterStart = !auskunft;
    if (fensterStart) {
        if (const std::optional<int> status = pruefeVorAnzeige(argc, argv))
            return *status;
    }
#else
    const bool fensterStart = false;
#endif
    std::unique_ptr<QApplication> app;
    {
        // A display that is named but does not answer is the same as none.
        std::optional<AnzeigeWaechter> waechter;
        if (fensterStart)
            waechter.emplace();
        app = std::make_unique<QApplication>(argc, argv);
    }
    benenneAnwendung();
    // One style everywhere, so that graphical buttons show their back colour on every desktop.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // Also the icon of message boxes and of any window that does not set its own.
    QApplication::setWindowIcon(warmexIcon());

    std::variant<Start, int> gelesen = leseStart(*app, false);
    if (const int* status = std::get_if<int>(&gelesen))
        return *status;
    Start& start = std::get<Start>(gelesen);
    Umgebung& u = start.umgebung;
    setzeStandardMeldungen(u);
    if (!start.ordner.fehlendesArchiv.isEmpty())
        u.logbuch.schreibe(QStringLiteral("archive folder %1 does not exist; no daily files will be written")
                               .arg(QDir::toNativeSeparators(start.ordner.fehlendesArchiv)));
    Programm programm(std::move(u));
    Betrieb betrieb(programm.kontext());
    Form1 form1(betrieb);
    // A logout or shutdown ends the window as "Ende" does, with every day that has come written.
    StoppSignal stopp;
    QObject::connect(&stopp, &StoppSignal::empfangen, &form1, &Form1::beende);
    form1.show();
    if (!start.ordner.fehlendesArchiv.isEmpty())
        zeigeOrdnerHinweis(form1, start.ordner);
    if (start.mqtt)
        betrieb.verbindeMqtt(*start.mqtt);
    std::unique_ptr<Webseite> webseite;
    if (!starteWebseite(start.werte.web, betrieb, webseite))
        return 2;
    std::unique_ptr<Fernsteuerung> fern;
    if (start.werte.steuerung)
        fern = std::make_unique<Fernsteuerung>(programm.kontext(), form1);
    return QApplication::exec();
}

}  // namespace warmex
