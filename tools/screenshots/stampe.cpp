#include "lib/programfolder.h"
#include "lib/rapportiprova.h"
#include "screenshots/screens.h"

#include "core/columns.h"
#include "core/globals.h"
#include "declaration/storage/cancella770.h"
#include "lib/dichiarazione_compilata.h"
#include "lib/fixture_archive.h"
#include "printing/stampa770.h"
#include "printing/versame.h"
#include "printing/viewer.h"

#include <QDir>
#include <QEventLoop>
#include <QPdfDocument>
#include <QPainter>
#include <QTimer>

namespace {

// A declaration of their own with every cell filled, removed again afterwards so that the other
// screens see the fixture as it is.
constexpr qint32 chiave = 90;

struct Dichiarazione
{
    Dichiarazione()
    {
        testing::inserisciDichiarazione(chiave, 0, QStringLiteral("12345678901"),
                                        QStringLiteral("S"),
                                        QStringLiteral("BETA SERVIZI E TRASPORTI SRL"));
        testing::compilaDichiarazione(chiave, 2);
    }
    ~Dichiarazione() { declaration::eliminaTabelle770(testing::archivio(), chiave); }
};

// The first page of a PDF, drawn as the reader would see it.
void primaPagina(const QString &pdf, const QString &nome)
{
    QPdfDocument documento;
    documento.load(pdf);
    const QSizeF punti = documento.pagePointSize(0);
    // White behind the page, as on paper.
    QImage pagina((punti * 1.6).toSize(), QImage::Format_RGB32);
    pagina.fill(Qt::white);
    QPainter painter(&pagina);
    painter.drawImage(0, 0, documento.render(0, pagina.size()));
    painter.end();
    screenshots::saveImage(pagina, nome);
}

} // namespace

TELVARO_SCREEN(Stampe)
{
    const Dichiarazione dichiarazione;
    const QString cartella = printing::cartellaDichiarazione(testing::archivio(), chiave);
    const QDir pdf(QDir(core::fileProgramma(QStringLiteral("770_PDF"))).filePath(cartella));
    printing::stampa770(testing::archivio(), testing::rapporti(), chiave);
    primaPagina(pdf.filePath(cartella + QStringLiteral("_770Master.pdf")),
                QStringLiteral("Stampa_770Master"));
    for (int indice = core::columns::ProspettoSTErario; indice <= core::columns::ProspettoSY;
         ++indice) {
        printing::stampaProspetto(testing::archivio(), testing::rapporti(), chiave, indice);
        const QString radice = printing::radicePDF(core::TabelleDB().at(indice));
        primaPagina(pdf.filePath(cartella + '_' + radice + QStringLiteral(".pdf")),
                    QStringLiteral("Stampa_") + radice);
    }
}

TELVARO_SCREEN(Viewer)
{
    const Dichiarazione dichiarazione;
    printing::rigeneraVersame(testing::archivio(), testing::rapporti(), chiave);
    printing::Viewer viewer(QStringLiteral("ElencoxMese"), testing::rapporti());
    viewer.show();
    // The pages are drawn in the background: give them a moment.
    QEventLoop attesa;
    QTimer::singleShot(1500, &attesa, &QEventLoop::quit);
    attesa.exec();
    screenshots::save(&viewer, QStringLiteral("Viewer"));
}
