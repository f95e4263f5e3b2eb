#include "pages/frontespizio/frmpagfrontespizio.h"

#include "core/columns.h"
#include "core/errors.h"
#include "declaration/storage/statodichiarazione.h"
#include "declaration/storage/archiviopagine.h"
#include "declaration/storage/lookups.h"
#include "declaration/supply/fornitura.h"
#include "masterdata/comuni.h"
#include "masterdata/interfaccia.h"
#include "masterdata/maiuscole.h"
#include "pages/common/inputbox.h"
#include "pages/common/routinepagina.h"
#include "pages/frontespizio/descrizionefrontespizio.h"
#include "pages/frontespizio/mappafrontespizio.h"
#include "platform/ui.h"

#include <QHash>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>

namespace pages::frontespizio {
namespace {

pages::EditorSetup impostazione()
{
    pages::EditorSetup setup;
    setup.formName = QStringLiteral("frmPagFrontespizio");
    setup.pages = {descrizione()};
    setup.prospetto = core::columns::Frontespizio;
    setup.pictureInFrame = {60, 150, 0, 0};
    return setup;
}

const QString avvisoComune = QStringLiteral("Campo non editabile! Clicca sul pulsante 'R'.");

// The entries of the map of each box, in the map's order.
const QHash<QString, QList<const Voce *>> &vociPerCasella()
{
    static const QHash<QString, QList<const Voce *>> voci = [] {
        QHash<QString, QList<const Voce *>> perCasella;
        for (const Voce &v : mappa())
            perCasella[v.casella] << &v;
        return perCasella;
    }();
    return voci;
}

} // namespace

frmPagFrontespizio::frmPagFrontespizio(core::Archivio &archivio, QWidget *parent)
    : PageEditor(archivio, impostazione(), parent)
{
    m_cmdRicCom = pulsante(c.pictures.first(), QStringLiteral("cmdRicCom"), QStringLiteral("R"),
                           {5310, 2910, 375, 255});
    // The lookup button comes between the first name and the municipality of birth.
    QWidget *nome = controllo(casella(4));
    m_comune = qobject_cast<QLineEdit *>(controllo(casella(CasellaComune)));
    setTabOrder(nome, m_cmdRicCom);
    setTabOrder(m_cmdRicCom, m_comune);
    m_comune->installEventFilter(this);
    // A yes/no box of an exclusive pair, left ticked, empties the other one.
    for (const pages::PageBox &voce : descrizione().boxes) {
        const int altra = voce.index >= 0 && voce.array == Array ? partner(voce.index) : -1;
        auto *box = qobject_cast<pages::InputBox *>(controllo(voce.name()));
        if (altra < 0 || !box)
            continue;
        connect(box, &pages::InputBox::lasciata, this, [this, box, altra] {
            if (box->text().trimmed() == QLatin1String("X"))
                impostaCasella(altra, QString());
        });
    }
    // A message names a box as the save's checks do: "Casella 3 (Cognome)".
    nominaCaselle();
    connect(m_cmdRicCom, &QPushButton::clicked, this,
            [this] { core::errors::eseguiMostrando([this] { cmdRicCom_Click(); }); });
}

void frmPagFrontespizio::nominaCaselle()
{
    // Box 3 is the surname of a person, the name of any other declarant: the column its save
    // stores names it.
    const bool persona = m_tipoDit.trimmed().toUpper() == QLatin1String("P");
    QSet<QString> nominate;
    for (const Voce &voce : mappa()) {
        if (voce.salva == Salva::Nulla || nominate.contains(voce.casella) ||
            (voce.soggetto == Soggetto::Persona && !persona) ||
            (voce.soggetto == Soggetto::Societa && persona))
            continue;
        if (auto *box = qobject_cast<QLineEdit *>(controllo(voce.casella))) {
            box->setProperty(masterdata::nomeNeiMessaggi, descrizioneColonna(voce.colonna));
            nominate.insert(voce.casella);
        }
    }
}

QString frmPagFrontespizio::testoCasella(int numero) const
{
    auto *box = qobject_cast<QLineEdit *>(controllo(casella(numero)));
    return box ? box->text() : QString();
}

void frmPagFrontespizio::impostaCasella(int numero, const QString &text)
{
    if (auto *box = qobject_cast<QLineEdit *>(controllo(casella(numero))))
        box->setText(text);
}

void frmPagFrontespizio::caricadati()
{
    pages::pulisciMaschera(this);
    m_tipoDit.clear();
    m_rigaCaricata.reset();
    // Read whole and once: the page comes from it, and a save compares with it.
    std::optional<QVariantMap> intera =
        declaration::pagine::leggiRigaIntera(archivio(), tabella(), chiave(), 0);
    const std::optional<QVariantMap> riga =
        intera ? std::optional(declaration::pagine::colonne(*intera, colonneLette()))
               : std::nullopt;
    ricordaCaricata(std::move(intera));
    if (!riga)
        return; // an empty page; the caption stays as the frame set it
    setDidascalia(tag() + didascaliaCaricata());
    m_tipoDit = riga->value(QStringLiteral("Tipodit")).toString();
    nominaCaselle();
    pages::PageModel page = modello();
    mostraRiga(*riga, page);
    mostraModello(page);
    pages::formattaImporti(this);
    // A company has no first name, sex or birth: the save drops them, so they take no typing.
    if (m_tipoDit.trimmed().toUpper() == QLatin1String("S")) {
        for (const QString &nome : {casella(4), casella(CasellaComune), casella(CasellaProvincia),
                                    casella(7), casella(8), DataNascita})
            if (QWidget *box = controllo(nome)) {
                box->setEnabled(false);
                if (qobject_cast<QLineEdit *>(box))
                    masterdata::coloraSfondo(box, QColor(235, 235, 235));
            }
        m_cmdRicCom->setEnabled(false);
    }
    try {
        m_rigaCaricata = rigaDaPagina(modello(), m_tipoDit);
    } catch (const core::errors::AppError &) {
        // A save then counts every box as changed.
    }
}

bool frmPagFrontespizio::controllaDati(const pages::PageModel &page)
{
    return controllaImpegno(page);
}

QString frmPagFrontespizio::didascaliaCaricata() const
{
    return QStringLiteral(" Frontespizio");
}

void frmPagFrontespizio::completaRiga(QVariantMap &row, const pages::PageModel &page) const
{
    row = rigaDaPagina(page, m_tipoDit);
}

void frmPagFrontespizio::primaDelleDomande(const QVariantMap &row)
{
    if (declaration::checks::nonElaborato(archivio(), chiave()))
        return;
    QStringList cambiate;
    for (const QString &colonna : declaration::supply::colonneRecordB(m_tipoDit)) {
        if (!row.contains(colonna) ||
            (m_rigaCaricata && m_rigaCaricata->value(colonna) == row.value(colonna)))
            continue;
        const QString casella = descrizioneColonna(colonna);
        if (!cambiate.contains(casella))
            cambiate << casella;
    }
    if (cambiate.isEmpty())
        return;
    QStringList fornitura(4);
    declaration::leggiStatoTelematico(archivio(), chiave(), fornitura);
    const bool una = cambiate.size() == 1;
    platform::msgBox(
        QStringLiteral("Il 770 è già stato elaborato nella fornitura n. %1 \"%2\": la "
                       "fornitura non riporta %3 %4. Per %5 bisogna elaborare di "
                       "nuovo la dichiarazione.")
            .arg(fornitura.at(0), fornitura.at(1),
                 una ? QStringLiteral("la modifica di") : QStringLiteral("le modifiche di"),
                 cambiate.join(QStringLiteral(", ")),
                 una ? QStringLiteral("trasmetterla") : QStringLiteral("trasmetterle")),
        platform::vbExclamation);
}

QString frmPagFrontespizio::descrizioneColonna(const QString &column) const
{
    return pages::frontespizio::descrizioneColonna(column);
}

QStringList frmPagFrontespizio::colonneTesto(const pages::PageBox &voce) const
{
    // Of a person's and a company's column, the one the save writes for this declaration.
    const QString tipo = m_tipoDit.trimmed().toUpper();
    QStringList colonne;
    for (const Voce *v : vociPerCasella().value(voce.name())) {
        const bool scritta = v->soggetto == Soggetto::Tutti ||
                             (v->soggetto == Soggetto::Persona && tipo == QLatin1String("P")) ||
                             (v->soggetto == Soggetto::Societa && tipo == QLatin1String("S"));
        if (scritta && (v->salva == Salva::Rifilato || v->salva == Salva::Testo ||
                        v->salva == Salva::TestoSempre))
            colonne << v->colonna;
    }
    return colonne;
}

bool frmPagFrontespizio::dichiarantePersona() const
{
    return !testoCasella(4).trimmed().isEmpty() && testoCasella(9).trimmed().size() == 16;
}

void frmPagFrontespizio::cmdRicCom_Click()
{
    if (!dichiarantePersona()) {
        platform::msgBox(avvisoComune, platform::vbExclamation);
        return;
    }
    masterdata::Comuni comuni(archivio());
    comuni.inmod(1)->setChecked(true);
    comuni.listanom()->setText(testoCasella(CasellaComune).trimmed());
    comuni.ric_Click();
    platform::showModal(&comuni);
    // Only a pick made during this lookup is handed back; closing without one changes nothing.
    const QStringList scelto = comuni.datiComune();
    if (scelto.size() < 3)
        return;
    impostaCasella(CasellaComune, scelto.at(1));
    impostaCasella(CasellaProvincia, scelto.at(2));
}

bool frmPagFrontespizio::eventFilter(QObject *watched, QEvent *event)
{
    // The municipality of a person comes only from the lookup; a company's is typed as it stands.
    if (watched == m_comune && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool carattere = !key->text().isEmpty() && key->key() != Qt::Key_Tab &&
                               key->key() != Qt::Key_Backtab && key->key() != Qt::Key_Delete;
        if (carattere && dichiarantePersona()) {
            platform::msgBox(avvisoComune, platform::vbExclamation);
            return true;
        }
        return false;
    }
    return PageEditor::eventFilter(watched, event);
}

void frmPagFrontespizio::resizeEvent(QResizeEvent *event)
{
    PageEditor::resizeEvent(event);
    // On a window narrower than designed the right-hand column is pulled in over the page, where
    // the exit button would cover the end of the e-mail box: it stands left of the save button
    // instead, beside the page's heading, where no box lies.
    QWidget *esci = c.SSC_Exit;
    const QWidget *salva = c.SSC_Memorizza;
    if (esci->x() < esci->property("posProgettata").toPoint().x())
        esci->move(qMax(0, salva->x() - esci->width() - 6), salva->y());
}

} // namespace pages::frontespizio
