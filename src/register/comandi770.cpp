// The register's commands on the selected declaration: "Ins." per prospetto, the page buttons,
// "Nuovo 770", "Cancella 770", "Duplica 770".
#include "register/frmscelta770.h"

#include "checks/statodichiarazione.h"
#include "platform/ui.h"
#include "register/aggiungimodulo.h"
#include "register/cancella770.h"
#include "register/duplica770.h"
#include "register/frmnuovo770.h"
#include "register/lookups.h"
#include "register/placeholders.h"
#include "shell/common/columns.h"
#include "shell/common/values.h"
#include "shell/inputbox.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <array>

namespace registro {
namespace {

// Shows the wait frame while it lives, whatever happens meanwhile.
class Attendere
{
public:
    // The frame is shown and the window repainted at once, so the frame is visible before the
    // blocking work that follows starts.
    explicit Attendere(QWidget *frame)
        : m_frame(frame)
    {
        m_frame->show();
        m_frame->window()->repaint();
    }
    // Hiding in the destructor removes the frame even when the command returns early or throws.
    ~Attendere()
    {
        m_frame->hide();
        m_frame->window()->repaint();
    }
    // Copying is forbidden, so that only one object ever hides a given frame.
    Attendere(const Attendere &) = delete;
    Attendere &operator=(const Attendere &) = delete;

private:
    QWidget *m_frame;
};

} // namespace

void frmScelta770::connectCommands()
{
    // Every command runs through eseguiComando, so each click is handled in one shared way.
    auto collega = [this](QPushButton *button, std::function<void()> work) {
        connect(button, &QPushButton::clicked, this,
                [this, work = std::move(work)] { eseguiComando(work); });
    };
    struct Inserimento
    {
        QPushButton *button;
        QComboBox *moduli;
        QString tabella;
        const char *editor;
        const char *titolo;
    };
    // Each insert button is paired with its module list, its table, its editor and its title. The
    // lambda below captures a copy of the entry, because the array ends with this method.
    const Inserimento inserimenti[] = {
        {c.cmdInserisciSTErario, c.cbModuli_STErario, columns::STErario, "frmPagSTErario",
         "Quadro ST Erario"},
        {c.cmdInserisciSTRegioni, c.cbModuli_STRegioni, columns::STRegioni, "frmPagSTRegioni",
         "Quadro ST Regioni"},
        {c.cmdInserisciSV, c.cbModuli_SV, columns::SVComuni, "frmPagSV", "Quadro SV Comuni"},
        {c.cmdInserisciSX, c.cbModuli_SX, columns::SX, "frmPagSX", "Quadro SX"},
        {c.cmdInserisciSY, c.cbModuli_SY, columns::SY, "frmPagSY", "Quadro SY"},
    };
    for (const Inserimento &i : inserimenti) {
        collega(i.button, [this, i] {
            cmdInserisci_Click(i.moduli, i.tabella, QString::fromLatin1(i.editor),
                               QString::fromLatin1(i.titolo));
        });
    }
    struct Pagina
    {
        QPushButton *button;
        const char *editor;
        const char *titolo;
        QComboBox *moduli;
    };
    // The front page has no module list, so its entry carries a null pointer.
    const Pagina pagine[] = {
        {c.SSC_Frontespizio, "frmPagFrontespizio", "Frontespizio", nullptr},
        {c.SSC_ProspettoSTErario, "frmPagSTErario", "Quadro ST Erario", c.cbModuli_STErario},
        {c.SSC_ProspettoSTRegioni, "frmPagSTRegioni", "Quadro ST Regioni", c.cbModuli_STRegioni},
        {c.SSC_ProspettoSV, "frmPagSV", "Quadro SV", c.cbModuli_SV},
        {c.SSC_ProspettoSX, "frmPagSX", "Quadro SX", c.cbModuli_SX},
        {c.SSC_ProspettoSY, "frmPagSY", "Prospetto SY", c.cbModuli_SY},
    };
    for (const Pagina &p : pagine) {
        collega(p.button, [this, p] {
            pagina_Click(QString::fromLatin1(p.editor), QString::fromLatin1(p.titolo), p.moduli);
        });
    }
    collega(c.SSC_InserisciNuovo770, [this] { SSC_InserisciNuovo770_Click(); });
    collega(c.SSC_Cancella770, [this] { SSC_Cancella770_Click(); });
    collega(c.SSC_Duplica770, [this] { SSC_Duplica770_Click(); });
}

qint32 frmScelta770::chiaveSelezionata() const
{
    // The selected key is read from the text of k770; 0 stands for no selection.
    return values::cLng(values::Val(c.k770->text()));
}

void frmScelta770::cmdInserisci_Click(QComboBox *moduli, const QString &tabella,
                                      const QString &editor, const QString &titolo)
{
    const qint32 key = chiaveSelezionata();
    if (key == 0)
        return;
    // A declaration that has already been processed takes no new modules.
    if (!modificabile()) {
        platform::msgBox(
            QStringLiteral("Impossibile inserire un nuovo modulo in un 770 già elaborato!"),
            platform::vbInformation);
        return;
    }
    aggiungiModulo(key, tabella, c.lbCodFiscPI->text(), true);
    // The list is refilled so that it counts the module just added before the editor opens.
    myComboFill(moduli, tabella, key);
    {
        // The editor opens on the first module of the list; the register waits hidden.
        platform::HiddenWhileWaiting nascosto(this);
        // The editor gets the module list and its current count.
        apriPaginaPlaceholder(c.lb770->text(), c.lbCodFiscPI->text(), key, editor, titolo,
                              moduli, moduli->count());
    }
    // Filled again after the editor closes, because the modules may have changed while it was
    // open.
    myComboFill(moduli, tabella, key);
}

void frmScelta770::pagina_Click(const QString &editor, const QString &titolo, QComboBox *moduli)
{
    Attendere attendere(c.fraAttendi);
    const qint32 key = chiaveSelezionata();
    // The front page first refreshes the prospetti boxes of the declaration, and then opens with
    // no module list and a count of 0.
    if (!moduli)
        checks::aggiornaCaselleProspetti(key);
    apriPaginaPlaceholder(c.lb770->text(), c.lbCodFiscPI->text(), key, editor, titolo, moduli,
                          moduli ? moduli->count() : 0);
}

void frmScelta770::SSC_InserisciNuovo770_Click()
{
    {
        platform::HiddenWhileWaiting nascosto(this);
        // The form deletes itself when it closes.
        auto *form = new frmNuovo770;
        form->setAttribute(Qt::WA_DeleteOnClose);
        platform::showModal(form);
    }
    // The list is searched again with an empty filter, so a new declaration appears in it.
    ricerca770(QString());
}

void frmScelta770::SSC_Cancella770_Click()
{
    // Deleting asks for the password before anything else.
    if (!shell::chiediPassword())
        return;
    const qint32 key = chiaveSelezionata();
    if (key == 0)
        return;
    if (!modificabile()) {
        platform::msgBox(QStringLiteral("Impossibile cancellare un 770 già elaborato!"),
                         platform::vbInformation);
        return;
    }
    // On success the list is reloaded; on failure the reason was already shown, and this message
    // follows it.
    if (cancella770(key))
        ricerca770(QString());
    else
        platform::msgBox(QStringLiteral("Cancellazione non effettuata!"), platform::vbInformation);
}

void frmScelta770::SSC_Duplica770_Click()
{
    if (!shell::chiediPassword())
        return;
    const qint32 key = chiaveSelezionata();
    if (key == 0)
        return;
    Attendere attendere(c.fraAttendi);
    // Unlike deleting, duplicating is allowed only for a declaration that can no longer be
    // changed.
    if (modificabile()) {
        platform::msgBox(QStringLiteral("Impossibile duplicare un 770 NON INVIATO!"),
                         platform::vbInformation);
        return;
    }
    // The copy is numbered after the latest sending of the firm, which must be in a supply.
    std::array<qint32, 2> ultimo{};
    // `ultimo` receives two numbers for the firm: the first gives the copy's sending number, and
    // the second is checked against the telematic supplies.
    if (!ultimoInvio(c.lbCodFiscPI->text(), ultimo)) {
        platform::msgBox(QStringLiteral("Non è possibile stabilire l'ultimo invio!"),
                         platform::vbCritical);
        return;
    }
    if (!inTelematico(ultimo[1])) {
        platform::msgBox(QStringLiteral("Impossibile duplicare un 770 NON elaborato!"),
                         platform::vbInformation);
        return;
    }
    // 0 means the duplication failed; its error has already been shown.
    if (duplica770(key, ultimo[0]) == 0)
        return;
    platform::msgBox(QStringLiteral("Duplicazione completata!"), platform::vbInformation);
    // The list is searched again by the declaration's name.
    ricerca770(denominazione770(key, true));
}

} // namespace registro
