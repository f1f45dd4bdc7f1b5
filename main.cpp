#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QStandardPaths>
#include <QStyleFactory>
#include <cstdio>
#include <memory>
#include <string_view>

#include "app/programm.h"
#include "app/widgets/fernsteuerung.h"
#include "app/widgets/form1.h"
#include "kern/widgets/meldung.h"
#include "common/widgets/vbcontrols.h"

using namespace warmex;

namespace {

/// True when the command line only asks for the help or version text.
bool nurAuskunft(int argc, char* argv[])
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view a(argv[i]);
        if (a == "--help" || a == "--help-all" || a == "-h" || a == "-?" || a == "--version" || a == "-v")
            return true;
    }
    return false;
}

}  // namespace

int main(int argc, char* argv[])
{
    // The help and version texts are printed before any window opens, so they must not need a
    // display: without one the default platform would abort the program first.
    if (nurAuskunft(argc, argv) && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("warmex"));
    // No display name: the platform would append it to every window caption ("Warmex V250611 — Warmex").
    QApplication::setApplicationVersion(QString::fromLatin1(ProgrammVersion));
    // One style everywhere, so that graphical buttons show their back colour on every desktop.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    // Also the icon of message boxes and of any window that does not set its own.
    QApplication::setWindowIcon(warmexIcon());

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Warmex: Bedienung und Archiv der Heizungssteuerung"));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption simulation(QStringLiteral("simulation"),
                                        QStringLiteral("Start with the simulated controller; the serial port stays closed."));
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Serial device that stands for COM1."),
                                  QStringLiteral("DEVICE"));
    const QCommandLineOption datenOrdner(QStringLiteral("data-dir"),
                                         QStringLiteral("Folder holding Archiv/ and Jahr/."), QStringLiteral("DIR"));
    const QCommandLineOption jahresArchiv(QStringLiteral("year-archive"),
                                          QStringLiteral("Show the year archive buttons of the main window."));
    const QCommandLineOption steuerung(
        QStringLiteral("control"),
        QStringLiteral("Read commands from standard input, one per line: P, V or A sends that request; status prints "
                       "the main window's texts as JSON."));
    parser.addOptions({simulation, port, datenOrdner, jahresArchiv, steuerung});
    parser.process(app);

    Umgebung u;
    u.simulation = parser.isSet(simulation);
    u.jahresArchiv = parser.isSet(jahresArchiv);
    // QSerialPort takes a name without a slash as a device under /dev; a relative path given
    // on the command line means a file from here, such as the emulator's link.
    QString geraet = parser.value(port);
    if (geraet.contains(u'/') && QDir::isRelativePath(geraet))
        geraet = QDir::current().absoluteFilePath(geraet);
    u.setzePortGeraete(geraet);
#ifdef Q_OS_WIN
    const QString standardOrdner = QStringLiteral("F:\\Warmex");
#else
    const QString standardOrdner = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
#endif
    u.datenWurzel = parser.isSet(datenOrdner) ? parser.value(datenOrdner) : standardOrdner;
    setzeStandardMeldungen(u);
    if (!QDir(u.archivOrdner()).exists())
        std::fprintf(stderr, "warmex: archive folder %s does not exist; no daily files will be written\n",
                     QDir::toNativeSeparators(u.archivOrdner()).toLocal8Bit().constData());

    Programm programm(std::move(u));
    Form1 form1(programm.kontext());
    form1.show();
    std::unique_ptr<Fernsteuerung> fern;
    if (parser.isSet(steuerung))
        fern = std::make_unique<Fernsteuerung>(programm.kontext(), form1);
    return app.exec();
}
