#include "registry/frmnuovo770.h"

#include "core/columns.h"
#include "core/errors.h"
#include "declaration/checks/regolecaselle.h"
#include "declaration/storage/archiviopagine.h"
#include "masterdata/interfaccia.h"
#include "masterdata/maiuscole.h"
#include "masterdata/validatorecasella.h"
#include "pages/common/apripagina.h"
#include "pages/common/controllosingolo.h"
#include "pages/common/editori.h"
#include "pages/common/pageeditor.h"
#include "pages/common/routinepagina.h"
#include "platform/qt_ui.h"
#include "platform/ui.h"
#include "registry/frmscelta770.h"
#include "registry/nuovo770.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace registry {
namespace {

// Green while the box has the focus, its whole text selected on entry.
class ColoreFocus : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *box = qobject_cast<QLineEdit *>(watched);
        if (box && event->type() == QEvent::FocusIn) {
            pages::coloraFocus(box, true);
            // Only on entry: coming back from the context menu or another window keeps the
            // cursor where it was, or a paste after "Incolla" would replace the whole text.
            if (pages::cambioDiCasella(static_cast<QFocusEvent *>(event)->reason()))
                // After the click that gave the focus has placed the cursor.
                QTimer::singleShot(0, box, &QLineEdit::selectAll);
        } else if (box && event->type() == QEvent::FocusOut) {
            pages::coloraFocus(box, false);
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

frmNuovo770::frmNuovo770(core::Archivio &archivio, QWidget *parent)
    : QWidget(parent)
    , m_archivio(archivio)
{
    setObjectName(QStringLiteral("frmNuovo770"));
    // A box takes no more than its column holds: a longer name could never be saved or filed.
    m_larghezze = declaration::pagine::larghezzeTesto(archivio, core::columns::Testa);
    buildControls();
    riempiTipo();
    pulisciCampi();
}

void frmNuovo770::buildControls()
{
    auto etichetta = [this](const QString &name) {
        auto *label = new QLabel(QStringLiteral("-----"), this);
        label->setObjectName(name);
        return label;
    };
    auto casella = [this](const QString &name) {
        auto *box = new QLineEdit(this);
        box->setObjectName(name);
        box->installEventFilter(new ColoreFocus(box));
        return box;
    };
    auto nome = [&casella](const QString &name) {
        QLineEdit *box = casella(name);
        box->setMaxLength(255);
        masterdata::applicaDigitazione(box, masterdata::Digitazione::Maiuscole);
        return box;
    };
    c.lbCFPI = etichetta(QStringLiteral("lbCFPI"));
    // The code's rule, a fiscal code's or a VAT number's, comes with the type (cbTipo_Click).
    c.txtCFiscale = casella(QStringLiteral("txtCFiscale"));
    connect(c.txtCFiscale, &QLineEdit::inputRejected, this, &frmNuovo770::codiceRifiutato);
    // Room for sixteen characters of a fiscal code, whatever the font.
    c.txtCFiscale->setMinimumWidth(
        c.txtCFiscale->fontMetrics().horizontalAdvance(QStringLiteral("MMMMMMMMMMMMMMMM")) + 12);
    c.cbTipo = new QComboBox(this);
    c.cbTipo->setObjectName(QStringLiteral("cbTipo"));
    c.lbCognomeDenominazione = etichetta(QStringLiteral("lbCognomeDenominazione"));
    c.txtCognomeDenominazione = nome(QStringLiteral("txtCognomeDenominazione"));
    c.lbNome = etichetta(QStringLiteral("lbNome"));
    c.txtNome = nome(QStringLiteral("txtNome"));
    // Hidden for a company, the first name keeps its room: the form does not jump.
    masterdata::tieniPosto(c.lbNome);
    masterdata::tieniPosto(c.txtNome);
    // The labels name their boxes, in a refused paste's message too.
    c.lbCFPI->setBuddy(c.txtCFiscale);
    c.lbCognomeDenominazione->setBuddy(c.txtCognomeDenominazione);
    c.lbNome->setBuddy(c.txtNome);
    c.SSC_Inserisci = new QPushButton(QStringLiteral("Inserisci nuovo"), this);
    c.SSC_Inserisci->setObjectName(QStringLiteral("SSC_Inserisci"));
    c.SSC_ExitPiccolo = new QPushButton(QStringLiteral("Rientra"), this);
    c.SSC_ExitPiccolo->setObjectName(QStringLiteral("SSC_ExitPiccolo"));
    c.cmdUnder = new QPushButton(QStringLiteral("-"), this);
    c.cmdUnder->setObjectName(QStringLiteral("cmdUnder(0)"));
    c.cmdUnder->setFixedSize(20, 20);

    auto *griglia = new QGridLayout(this);
    griglia->addWidget(c.cmdUnder, 0, 2, Qt::AlignRight | Qt::AlignTop);
    griglia->addWidget(c.lbCFPI, 1, 0);
    griglia->addWidget(c.txtCFiscale, 2, 0);
    griglia->addWidget(c.cbTipo, 2, 1, 1, 2);
    griglia->addWidget(c.lbCognomeDenominazione, 3, 0);
    griglia->addWidget(c.txtCognomeDenominazione, 4, 0, 1, 3);
    griglia->addWidget(c.lbNome, 5, 0);
    griglia->addWidget(c.txtNome, 6, 0, 1, 3);
    auto *bottoni = new QHBoxLayout;
    bottoni->addStretch(1);
    bottoni->addWidget(c.SSC_Inserisci);
    bottoni->addWidget(c.SSC_ExitPiccolo);
    griglia->addLayout(bottoni, 7, 0, 1, 3);
    griglia->setColumnStretch(0, 1);
    resize(520, sizeHint().height());
    // The type comes before the boxes, as picking it empties them: Tab from the code reaches the
    // surname, not the list, where a typed letter would pick a type and empty the boxes. The
    // code has the focus first.
    setTabOrder(c.cbTipo, c.txtCFiscale);
    setTabOrder(c.txtCFiscale, c.txtCognomeDenominazione);
    setTabOrder(c.txtCognomeDenominazione, c.txtNome);
    setTabOrder(c.txtNome, c.SSC_Inserisci);
    setTabOrder(c.SSC_Inserisci, c.SSC_ExitPiccolo);
    c.txtCFiscale->setFocus();

    auto comando = [this](auto work) {
        return [this, work] { core::errors::eseguiMostrando([this, work] { (this->*work)(); }); };
    };
    connect(c.cbTipo, &QComboBox::activated, this, comando(&frmNuovo770::cbTipo_Click));
    connect(c.SSC_Inserisci, &QPushButton::clicked, this,
            comando(&frmNuovo770::SSC_Inserisci_Click));
    connect(c.SSC_ExitPiccolo, &QPushButton::clicked, this, &QWidget::close);
    connect(c.cmdUnder, &QPushButton::clicked, this, &QWidget::showMinimized);
}

bool frmNuovo770::event(QEvent *e)
{
    if (e->type() == QEvent::WindowActivate || e->type() == QEvent::Show)
        masterdata::titoloFinestra(QStringLiteral("Nuovo 770"), this);
    return QWidget::event(e);
}

bool frmNuovo770::modificato() const
{
    return !(c.txtCFiscale->text().trimmed().isEmpty() &&
             c.txtCognomeDenominazione->text().trimmed().isEmpty() &&
             c.txtNome->text().trimmed().isEmpty());
}

void frmNuovo770::closeEvent(QCloseEvent *e)
{
    if (!modificato()) {
        e->accept();
        return;
    }
    switch (platform::msgBox(
        QStringLiteral("Sono state fatte modifiche ai dati della maschera. Vuoi memorizzare?"),
        platform::vbYesNoCancel + platform::vbQuestion)) {
    case platform::vbNo:
        e->accept();
        return;
    case platform::vbYes:
        // The insertion opens the front page: not from inside the close. The dialog leaves once
        // the declaration is stored (its boxes then empty), and stays with the typing otherwise.
        QTimer::singleShot(0, this, [this] {
            core::errors::eseguiMostrando([this] { SSC_Inserisci_Click(); });
            if (!modificato())
                close();
        });
        break;
    default:
        break;
    }
    e->ignore();
}

void frmNuovo770::riempiTipo()
{
    c.cbTipo->clear();
    c.cbTipo->addItem(QStringLiteral("Persona Fisica"));
    c.cbTipo->addItem(QStringLiteral("Ditta"));
    c.cbTipo->setCurrentIndex(PersonaFisica);
    cbTipo_Click();
}

void frmNuovo770::pulisciCampi()
{
    c.txtCFiscale->clear();
    c.txtCognomeDenominazione->clear();
    c.txtNome->clear();
}

void frmNuovo770::cbTipo_Click()
{
    const bool persona = c.cbTipo->currentIndex() == PersonaFisica;
    c.lbCFPI->setText(persona ? QStringLiteral("Codice Fiscale") : QStringLiteral("Partita IVA"));
    c.lbCognomeDenominazione->setText(persona ? QStringLiteral("Cognome")
                                              : QStringLiteral("Denominazione"));
    c.lbNome->setText(QStringLiteral("Nome"));
    c.lbNome->setVisible(persona);
    c.txtNome->setVisible(persona);
    // A person's fiscal code, or a company's VAT number of 11 digits: the rules of the
    // catalogue, which the import and the writer judge it by too.
    const QValidator *prima = c.txtCFiscale->validator();
    masterdata::applicaRegola(c.txtCFiscale,
                              persona ? declaration::regole::regolaCodiceFiscale()
                                      : declaration::regole::regolaCodiceFiscaleNumerico());
    delete prima;
    const auto larghezza = [this](const char *colonna, int solita) {
        return m_larghezze.value(QLatin1String(colonna), solita);
    };
    c.txtCognomeDenominazione->setMaxLength(persona ? larghezza("Cognome", 24)
                                                    : larghezza("Denominazione", 60));
    c.txtNome->setMaxLength(larghezza("Nome", 20));
    pulisciCampi();
}

void frmNuovo770::codiceRifiutato()
{
    // The box stays as it was; the clerk is told why, as a paste too long was before.
    const auto *regola =
        qobject_cast<const masterdata::ValidatoreCasella *>(c.txtCFiscale->validator());
    if (!regola)
        return;
    platform::msgBox(QStringLiteral("\"%1\": %2.")
                         .arg(masterdata::nomeCasella(c.txtCFiscale),
                              declaration::regole::motivo(regola->regola(), regola->rifiutato())),
                     platform::vbExclamation);
}

void frmNuovo770::SSC_Inserisci_Click()
{
    const int tipo = c.cbTipo->currentIndex();
    const QString codice = c.txtCFiscale->text().trimmed();
    const QString cognomeDenominazione = c.txtCognomeDenominazione->text().trimmed();
    const QString nome = c.txtNome->text().trimmed();
    if (!controllaCampi(tipo, codice, cognomeDenominazione)) {
        platform::msgBox(QStringLiteral("Non è possibile procedere alla memorizzazione! "
                                        "Controlla i dati immessi!"),
                         platform::vbCritical);
        return;
    }
    QString domanda = QStringLiteral("Vuoi veramente inserire un nuovo 770 con i seguenti dati?");
    if (tipo == PersonaFisica)
        domanda += QStringLiteral("\nCodice fiscale = ") + codice + QStringLiteral("\nCognome = ") +
                   cognomeDenominazione + QStringLiteral("\nNome = ") + nome;
    else
        domanda += QStringLiteral("\nPartita iva = ") + codice +
                   QStringLiteral("\nDenominazione = ") + cognomeDenominazione;
    if (platform::msgBox(domanda, platform::vbYesNo + platform::vbDefaultButton2) !=
        platform::vbYes)
        return;

    const qint32 key = nuovo770(m_archivio, tipo, codice, cognomeDenominazione, nome);
    if (key == 0)
        return;
    platform::msgBox(QStringLiteral("Completa l'inserimento!"), platform::vbInformation);
    {
        // The front page opens on the key just written; the dialog waits hidden meanwhile.
        platform::HiddenWhileWaiting nascosto(this);
        std::unique_ptr<pages::PageEditor> frontespizio =
            pages::creaEditore(m_archivio, core::columns::Frontespizio);
        // As after every editor, the register reads its module lists again.
        connect(frontespizio.get(), &pages::PageEditor::lasciato, this, [](qint32 chiave) {
            if (frmScelta770 *registro = scelta770())
                registro->riempiCombo(chiave);
        });
        pages::apriPagina(cognomeDenominazione, codice, key, *frontespizio,
                          QStringLiteral("Frontespizio"), nullptr, 0);
    }
    pulisciCampi();
    // The next declaration is typed at once, as the first was.
    c.txtCFiscale->setFocus();
}

} // namespace registry
