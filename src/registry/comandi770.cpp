// The register's commands on the selected declaration: "Ins." per prospetto, "Nuovo 770",
// "Cancella 770", "Duplica 770", and the road into a page editor that they share with the page
// buttons.
#include "registry/frmscelta770.h"

#include "core/columns.h"
#include "core/inputboxesteso.h"
#include "core/values.h"
#include "declaration/storage/statodichiarazione.h"
#include "declaration/storage/cancella770.h"
#include "declaration/storage/lookups.h"
#include "pages/common/apripagina.h"
#include "pages/common/editori.h"
#include "pages/common/pageeditor.h"
#include "platform/qt_ui.h"
#include "platform/ui.h"
#include "registry/aggiungimodulo.h"
#include "registry/duplica770.h"
#include "registry/frmnuovo770.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <array>

namespace registry {

void frmScelta770::connectCommands()
{
    auto collega = [this](QPushButton *button, std::function<void()> work) {
        connect(button, &QPushButton::clicked, this,
                [this, work = std::move(work)] { eseguiComando(work); });
    };
    // The title of the editor that "Ins." opens (SV and SY differ from their page buttons').
    const std::tuple<QPushButton *, int, QString> inserimenti[] = {
        {c.cmdInserisciSTErario, core::columns::ProspettoSTErario,
         QStringLiteral("Quadro ST Erario")},
        {c.cmdInserisciSTRegioni, core::columns::ProspettoSTRegioni,
         QStringLiteral("Quadro ST Regioni")},
        {c.cmdInserisciSV, core::columns::ProspettoSV, QStringLiteral("Quadro SV Comuni")},
        {c.cmdInserisciSX, core::columns::ProspettoSX, QStringLiteral("Quadro SX")},
        {c.cmdInserisciSY, core::columns::ProspettoSY, QStringLiteral("Quadro SY")},
    };
    for (const auto &[button, prospetto, titolo] : inserimenti) {
        collega(button, [this, prospetto = prospetto, titolo = titolo] {
            cmdInserisci_Click(prospetto, titolo);
        });
    }
    collega(c.SSC_InserisciNuovo770, [this] { SSC_InserisciNuovo770_Click(); });
    collega(c.SSC_Cancella770, [this] { SSC_Cancella770_Click(); });
    collega(c.SSC_Duplica770, [this] { SSC_Duplica770_Click(); });
}

qint32 frmScelta770::chiaveSelezionata() const
{
    return core::values::cLng(core::values::Val(c.k770->text()));
}

void frmScelta770::attendi(const std::function<void()> &work)
{
    struct Attesa
    {
        QWidget *frame;
        explicit Attesa(QWidget *f)
            : frame(f)
        {
            frame->show();
            frame->window()->repaint();
        }
        ~Attesa()
        {
            frame->hide();
            frame->window()->repaint();
        }
    } attesa(c.fraAttendi);
    work();
}

void frmScelta770::apriEditore(int prospetto, const QString &titolo, QComboBox *lista)
{
    std::unique_ptr<pages::PageEditor> editor = pages::creaEditore(m_archivio, prospetto);
    // A module stored or deleted shows in its list as it is committed (archivioCambiato);
    // leaving reads all five again.
    connect(editor.get(), &pages::PageEditor::lasciato, this, &frmScelta770::riempiCombo);
    pages::apriPagina(c.lb770->text(), c.lbCodFiscPI->text(), chiaveSelezionata(), *editor, titolo,
                      lista, lista ? lista->count() : 0);
}

bool frmScelta770::selezionata() const
{
    if (chiaveSelezionata() != 0)
        return true;
    platform::msgBox(QStringLiteral("Nessun 770 selezionato: fare clic su una dichiarazione "
                                    "dell'elenco."),
                     platform::vbInformation);
    return false;
}

void frmScelta770::cmdInserisci_Click(int prospetto, const QString &titolo)
{
    if (!selezionata())
        return;
    const qint32 key = chiaveSelezionata();
    const auto rifiuta = [] {
        platform::msgBox(
            QStringLiteral("Impossibile inserire un nuovo modulo in un 770 già elaborato!"),
            platform::vbInformation);
    };
    if (!modificabile()) {
        rifiuta();
        return;
    }
    // The module stored shows in its list as it is committed (archivioCambiato).
    if (!aggiungiModulo(m_archivio, key, core::columns::declarationTable(prospetto),
                        c.lbCodFiscPI->text(), true)) {
        rifiuta();
        return;
    }
    // The editor opens on the first module of the list; the register waits hidden. Leaving it
    // reads the lists again.
    platform::HiddenWhileWaiting nascosto(this);
    apriEditore(prospetto, titolo, listaModuli(prospetto));
}

void frmScelta770::SSC_InserisciNuovo770_Click()
{
    // The declarations stored there are listed as the register comes back (archivioCambiato).
    platform::HiddenWhileWaiting nascosto(this);
    auto *form = new frmNuovo770(m_archivio);
    form->setAttribute(Qt::WA_DeleteOnClose);
    platform::showModal(form);
}

void frmScelta770::SSC_Cancella770_Click()
{
    // Without a declaration there is nothing to guard: the access code is not asked for.
    if (!selezionata() || !core::chiediPassword())
        return;
    const qint32 key = chiaveSelezionata();
    // Sent, or processed into a supply not yet sent: deleting it would leave the supply holding a
    // firm that no longer exists. Asked before the questions, and again as it is deleted.
    if (!modificabile() || !declaration::checks::nonElaborato(m_archivio, key)) {
        platform::msgBox(declaration::checks::testoGiaElaborato, platform::vbInformation);
        return;
    }
    // Declined or refused, the declaration stays selected, as it stays listed.
    switch (declaration::cancella770(m_archivio, key, declaration::Domande{platform::chiedi})) {
    case declaration::Cancellazione::Fatta:
        ricerca770(QString());
        break;
    case declaration::Cancellazione::Annullata:
        break;
    case declaration::Cancellazione::Fallita:
        platform::msgBox(QStringLiteral("Cancellazione non effettuata!"), platform::vbInformation);
        break;
    }
}

void frmScelta770::SSC_Duplica770_Click()
{
    if (!selezionata() || !core::chiediPassword())
        return;
    const qint32 key = chiaveSelezionata();
    attendi([this, key] { duplica(key); });
}

namespace {

// Whether the declaration `key` may be copied now (`inviata`: its supply has been sent): the
// highest sending number of the firm of `codFisc`, or the register's refusal.
PermessoDuplica permessoDuplica(const core::Archivio &archivio, bool inviata,
                                const QString &codFisc)
{
    if (!inviata)
        return {0, QStringLiteral("Impossibile duplicare un 770 NON INVIATO!"),
                platform::vbInformation};
    // The copy is numbered after the latest sending of the firm, which must be in a supply. A
    // read that fails reaches the command, which shows it.
    const std::array<qint32, 2> ultimo = declaration::ultimoInvio(archivio, codFisc);
    if (!declaration::inTelematico(archivio, ultimo[1]))
        return {0, QStringLiteral("Impossibile duplicare un 770 NON elaborato!"),
                platform::vbInformation};
    return {ultimo[0]};
}

} // namespace

void frmScelta770::duplica(qint32 key)
{
    const QString codFisc = c.lbCodFiscPI->text();
    const PermessoDuplica prima = permessoDuplica(m_archivio, !modificabile(), codFisc);
    if (!prima.rifiuto.isEmpty()) {
        platform::msgBox(prima.rifiuto, prima.stile);
        return;
    }
    // Asked again as the copy is written: meanwhile another workstation may have copied the
    // firm, or cancelled the supply.
    const auto permesso = [this, key, codFisc] {
        return permessoDuplica(m_archivio, !declaration::checks::nonInviato(m_archivio, key),
                               codFisc);
    };
    if (duplica770(m_archivio, key, permesso) == 0)
        return;
    platform::msgBox(QStringLiteral("Duplicazione completata!"), platform::vbInformation);
    // The firm's declarations, the copy among them.
    ricerca770(declaration::denominazione770(m_archivio, key, true));
}

} // namespace registry
