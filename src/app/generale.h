#pragma once

#include <QString>

#include <functional>

namespace core {
class Archivio;
}

namespace printing {
class ArchivioRapporti;
}

// The start-up sequence.
namespace app {

// Runs the start-up steps on `archivio` and the printouts' scratch archive `rapporti` (copied and
// opened here, and handed to the main window) and shows the main window; the program then lives
// in the event loop. Where a step ends the program, platform::endProgram is called and Main
// returns at once.
void Main(core::Archivio &archivio, printing::ArchivioRapporti &rapporti);

// Makes Italian the default locale and installs Qt's Italian translation of its own texts
// (context menus, dialog buttons); False when the translation is not installed on the machine,
// and Qt's texts stay English.
bool caricaTraduzioni();

// Runs a step of the start-up whose failure does not end it: what fails is logged under `nome`
// and shown, and the caller goes on with the next step.
void passoFacoltativo(const QString &nome, const std::function<void()> &passo);

// Reads the database version from Accesso; False on any error.
bool leggiAccesso(const core::Archivio &archivio);
// True when the screen is at most `width` pixels (x 15 twips) wide; True when it cannot measure.
bool schermoPiccoloTest(int &width, int &height);
bool schermoPiccoloTest(int width, int height, long long screenTwips);

// The single-instance guard: a lock held by the running instance and released by the system
// when the process ends, however it ends.
bool acquisisciIstanza();
void rilasciaIstanza();
// Where the lock lives (tests point it elsewhere).
void setFileIstanza(const QString &path);

} // namespace app
