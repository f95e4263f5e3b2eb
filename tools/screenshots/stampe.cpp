#include "screenshots/screens.h"

#include "lib/dichiarazione_compilata.h"
#include "lib/fixture_archive.h"
#include "printing/stampa770.h"
#include "printing/versame.h"
#include "printing/viewer.h"
#include "register/cancella770.h"
#include "shell/common/columns.h"
#include "shell/database.h"
#include "shell/globals.h"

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
    ~Dichiarazione() { registro::eliminaTabelle770(chiave); }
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
    const QString cartella = stampe::cartellaDichiarazione(chiave);
    const QDir pdf(QDir(shell::fileProgramma(QStringLiteral("770_PDF"))).filePath(cartella));
    stampe::stampa770(chiave);
    primaPagina(pdf.filePath(cartella + QStringLiteral("_770Master.pdf")),
                QStringLiteral("Stampa_770Master"));
    for (int indice = columns::ProspettoSTErario; indice <= columns::ProspettoSY; ++indice) {
        stampe::stampaProspetto(chiave, indice);
        const QString radice = stampe::radicePDF(shell::TabelleDB().at(indice));
        primaPagina(pdf.filePath(cartella + '_' + radice + QStringLiteral(".pdf")),
                    QStringLiteral("Stampa_") + radice);
    }
}

TELVARO_SCREEN(Viewer)
{
    const Dichiarazione dichiarazione;
    stampe::rigeneraVersame(chiave);
    stampe::setNomeReport(QStringLiteral("ElencoxMese"));
    stampe::Viewer viewer;
    viewer.show();
    // The pages are drawn in the background: give them a moment.
    QEventLoop attesa;
    QTimer::singleShot(1500, &attesa, &QEventLoop::quit);
    attesa.exec();
    screenshots::save(&viewer, QStringLiteral("Viewer"));
}
