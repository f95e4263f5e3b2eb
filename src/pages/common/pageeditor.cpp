#include "pages/common/pageeditor.h"

#include "core/archivio.h"
#include "core/columns.h"
#include "core/errors.h"
#include "core/globals.h"
#include "core/values.h"
#include "declaration/checks/regolecaselle.h"
#include "declaration/storage/statodichiarazione.h"
#include "declaration/storage/archiviopagine.h"
#include "pages/common/inputbox.h"
#include "pages/common/pagepicture.h"
#include "pages/common/routinepagina.h"
#include "pages/common/salvataggio.h"
#include "platform/ui.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QWheelEvent>

#include <algorithm>
#include <optional>

namespace pages {
namespace {

// The window's client height as designed; the page frame; the scroll bar's positions.
constexpr int altezzaFinestra = 13515;
constexpr int altezzaFrame = 21500;
constexpr int larghezzaFrame = 15050;
constexpr int topFrame = 15;
constexpr int primaPosizione = 1;
constexpr int ultimaPosizione = 6;

int topPerPosizione(int valore)
{
    // The first step down goes straight to two tenths of the frame's height, as the design has it.
    return valore <= primaPosizione ? topFrame : topFrame - (altezzaFrame / 10) * valore;
}

const QString testoElaborato = QStringLiteral("Impossibile modificare un 770 già elaborato!");

// The widgets under `parent` by name, as findChild finds them: the parent's own children
// first, then the descendants of each child in turn; the first of a name is kept.
void indicizza(const QObject *parent, QHash<QString, QPointer<QWidget>> &indice)
{
    const QObjectList &figli = parent->children();
    for (QObject *figlio : figli)
        if (auto *widget = qobject_cast<QWidget *>(figlio);
            widget && !widget->objectName().isEmpty() && !indice.contains(widget->objectName()))
            indice.insert(widget->objectName(), widget);
    for (QObject *figlio : figli)
        indicizza(figlio, indice);
}

QString nomePagina(const QString &singolo, const QString &prefisso, int pagina, int pagine)
{
    return pagine == 1 ? singolo : prefisso + QString::number(pagina + 1);
}

} // namespace

PageEditor::PageEditor(core::Archivio &archivio, const EditorSetup &setup, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_archivio(archivio)
    , m_setup(setup)
{
    setObjectName(setup.formName);
    // Each box's rule is found once, here, not at every load and save.
    for (PageDescription &page : m_setup.pages)
        for (PageBox &voce : page.boxes) {
            // A picker keeps the date rule its page gives it (regolaCasella has none for it).
            if (voce.kind != BoxKind::Date)
                voce.regola = regolaCasella(voce);
            m_caselle << voce;
        }
    m_vuota.emplace(m_caselle);
    costruisci();
    // The load step: the page at its top, the page cleared, the layout for the screen.
    for (QScrollBar *bar : c.scrollBars)
        bar->setValue(primaPosizione);
    pulisciMaschera(this);
    layoutCompatto();
}

PageEditor::~PageEditor()
{
    // The focus moves while the window's widgets are destroyed: this editor no longer listens.
    disconnect(qApp, nullptr, this, nullptr);
}

QPushButton *PageEditor::pulsante(QWidget *parent, const QString &name, const QString &caption,
                                  const TwipsRect &rect)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    QFont font = button->font();
    font.setBold(true);
    button->setFont(font);
    button->setGeometry(pixelRect(rect));
    // A button takes the focus when clicked, so that the box being left runs its checks first.
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

void PageEditor::costruisci()
{
    const int pagine = int(m_setup.pages.size());
    const int larghezza = m_setup.normalWidth;
    const int colonnaDestra = larghezza - 1485; // the right-hand column of buttons
    setFixedSize(pixels(larghezza), pixels(altezzaFinestra));

    QWidget *contenitore = this;
    if (pagine > 1) {
        c.tabs = new QTabWidget(this);
        c.tabs->setObjectName(QStringLiteral("SSTab1"));
        c.tabs->setGeometry(pixelRect({0, 0, colonnaDestra - 30, altezzaFinestra}));
        connect(c.tabs, &QTabWidget::currentChanged, this, &PageEditor::barreNellaFinestra);
        c.area = c.tabs;
    } else {
        contenitore = c.area = new QWidget(this);
        c.area->setObjectName(QStringLiteral("areaPagina"));
        c.area->setGeometry(pixelRect({0, 0, 15090 + 255, altezzaFinestra}));
    }
    QList<QWidget *> ordine; // the tab order: compact set, boxes, right-hand column
    QList<const PageBox *> caselle;
    for (int i = 0; i < pagine; ++i) {
        const PageDescription &page = m_setup.pages.at(i);
        if (c.tabs) {
            contenitore = new QWidget;
            contenitore->setObjectName(QStringLiteral("Pag%1").arg(i + 1));
            c.tabs->addTab(contenitore,
                           m_setup.tabCaptions.value(i, QStringLiteral("P%1").arg(i + 1)));
        }
        auto *frame = new QFrame(contenitore);
        frame->setObjectName(
            nomePagina(QStringLiteral("Frame1"), QStringLiteral("FramePag"), i, pagine));
        frame->setGeometry(pixelRect({0, topFrame, larghezzaFrame, altezzaFrame}));
        frame->installEventFilter(this);
        auto *picture = new PagePicture(page.drawing, frame);
        picture->setObjectName(
            nomePagina(QStringLiteral("Picture1"), QStringLiteral("PicturePag"), i, pagine));
        picture->move(pixels(m_setup.pictureInFrame.left), pixels(m_setup.pictureInFrame.top));
        auto *info = new QLabel(QStringLiteral("---"), picture);
        info->setTextFormat(Qt::PlainText); // the caption holds the firm's name
        info->setObjectName(
            nomePagina(QStringLiteral("lbInfo"), QStringLiteral("lbInfoP"), i, pagine));
        QFont font = info->font();
        font.setPixelSize(16);
        font.setBold(true);
        info->setFont(font);
        info->move(0, 0);
        info->adjustSize();
        for (const PageBox &voce : page.boxes) {
            creaCasella(voce, picture);
            caselle << &voce;
        }
        auto *bar = new QScrollBar(Qt::Vertical, contenitore);
        bar->setObjectName(
            nomePagina(QStringLiteral("VScroll1"), QStringLiteral("VScrollPag"), i, pagine));
        bar->setGeometry(pixelRect({15090, topFrame, 255, 13470 - (c.tabs ? 450 : 0)}));
        bar->setRange(primaPosizione, ultimaPosizione);
        bar->setPageStep(1);
        connect(bar, &QScrollBar::valueChanged, this, [this, i](int v) { scorri(i, v); });
        c.frames << frame;
        c.pictures << picture;
        c.scrollBars << bar;
        c.infoLabels << info;
    }

    // The compact set is a row over the page, in the window: it neither scrolls away with the
    // page nor stays behind on one tab, so that its buttons are always at hand.
    c.fraPiccolo = new QFrame(this);
    c.fraPiccolo->setObjectName(QStringLiteral("fraPiccolo"));
    c.fraPiccolo->setFrameShape(QFrame::StyledPanel);
    c.fraPiccolo->setAutoFillBackground(true);
    auto *riga = new QHBoxLayout(c.fraPiccolo);
    riga->setContentsMargins(4, 2, 4, 2);
    c.SSC_MemorizzaPiccolo = pulsante(c.fraPiccolo, QStringLiteral("SSC_MemorizzaPiccolo"),
                                      QStringLiteral("Rientra"), {0, 0, 1500, 405});
    c.cmdUnder0 = pulsante(c.fraPiccolo, QStringLiteral("cmdUnder(0)"), QStringLiteral("-"),
                           {0, 0, 405, 405});
    c.SSC_ExitPiccolo = pulsante(c.fraPiccolo, QStringLiteral("SSC_ExitPiccolo"),
                                 QStringLiteral("Rientra"), TwipsRect{0, 0, 1305, 405});
    c.cmdUnder0->setMaximumWidth(pixels(600)); // a "-", not a button as wide as the others
    ordine << c.SSC_MemorizzaPiccolo << c.SSC_ExitPiccolo << c.cmdUnder0;

    std::stable_sort(caselle.begin(), caselle.end(),
                     [](const PageBox *a, const PageBox *b) { return a->tab < b->tab; });
    for (const PageBox *voce : caselle) {
        // A picker stands in the chain whole, its date box with it: Tab enters it through its
        // focus proxy, the date box. Were the date box alone moved, the picker left behind would
        // still be found by Tab where it was made, and lead back to its date. The chain moves
        // no widget that takes no focus: the picker takes it, for its date box.
        QWidget *box = findChild<QWidget *>(voce->name());
        if (qobject_cast<DatePicker *>(box))
            box->setFocusPolicy(Qt::StrongFocus);
        ordine << box;
        // The focus opens on the first box that takes typing.
        if (!m_primaCasella && voce->kind != BoxKind::DisplayOnly && !voce->computed)
            m_primaCasella = ordine.last();
    }

    c.cmdUnder1 = pulsante(this, QStringLiteral("cmdUnder(1)"), QStringLiteral("-"),
                           {larghezza - 360, 15, 315, 315});
    c.SSC_Memorizza = pulsante(this, QStringLiteral("SSC_Memorizza"), QStringLiteral("Rientra"),
                               {colonnaDestra, 435, 1350, 615});
    c.SSC_Exit = pulsante(this, QStringLiteral("SSC_Exit"), QStringLiteral("Rientra"),
                          {colonnaDestra, 5310, 1350, 615});
    ordine << c.cmdUnder1 << c.SSC_Memorizza << c.SSC_Exit;

    for (int i = 1; i < ordine.size(); ++i)
        setTabOrder(ordine.at(i - 1), ordine.at(i));
    disponiCompatto({c.SSC_MemorizzaPiccolo, c.SSC_ExitPiccolo, c.cmdUnder0});

    connect(c.SSC_Memorizza, &QPushButton::clicked, this, [this] { memorizzaClick(); });
    connect(c.SSC_MemorizzaPiccolo, &QPushButton::clicked, this, [this] { memorizzaClick(); });
    connect(c.SSC_Exit, &QPushButton::clicked, this, [this] { esci(true, true); });
    connect(c.SSC_ExitPiccolo, &QPushButton::clicked, this, [this] { esci(false, true); });
    // A "-" says nothing to a screen reader: the buttons are named by what they do.
    for (QPushButton *riduci : {c.cmdUnder0, c.cmdUnder1})
        riduci->setAccessibleName(QStringLiteral("Riduci a icona"));
    connect(c.cmdUnder0, &QPushButton::clicked, this, &QWidget::showMinimized);
    connect(c.cmdUnder1, &QPushButton::clicked, this, &QWidget::showMinimized);
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget *, QWidget *now) { assicuraVisibile(now); });
}

void PageEditor::disponiCompatto(const QList<QWidget *> &controlli)
{
    auto *riga = static_cast<QHBoxLayout *>(c.fraPiccolo->layout());
    while (QLayoutItem *voce = riga->takeAt(0))
        delete voce;
    // At the right, where the design puts the set.
    riga->addStretch(1);
    for (QWidget *control : controlli) {
        // The buttons keep the heights of their row; their widths grow with their captions.
        control->setMinimumWidth(control->width());
        riga->addWidget(control);
    }
    for (qsizetype i = 1; i < controlli.size(); ++i)
        setTabOrder(controlli.at(i - 1), controlli.at(i));
    disponiArea();
}

void PageEditor::layoutCompatto()
{
    const bool piccolo = core::schermoPiccolo();
    c.fraPiccolo->setVisible(piccolo);
    c.SSC_Memorizza->setVisible(!piccolo);
    // The right-hand column lies outside the compact window: none of it peeks in.
    c.SSC_Exit->setVisible(m_setup.exitButtons && !piccolo);
    c.cmdUnder1->setVisible(!piccolo);
    c.SSC_ExitPiccolo->setVisible(m_setup.exitButtons);
    setFixedWidth(pixels(piccolo ? m_setup.compactWidth : m_setup.normalWidth));
    disponiArea();
}

void PageEditor::disponiArea()
{
    // The page starts under the compact set, so that the set covers no box.
    const int sotto = c.fraPiccolo->isHidden() ? 0 : c.fraPiccolo->sizeHint().height();
    const int progettata = pixels(c.tabs ? m_setup.normalWidth - 1515 : 15090 + 255);
    const int larghezza = qMin(progettata, width());
    c.fraPiccolo->setGeometry(0, 0, larghezza, sotto);
    c.fraPiccolo->raise();
    c.area->setGeometry(0, sotto, larghezza, qMax(1, height() - sotto));
    barreNellaFinestra();
}

void PageEditor::scorri(int pagina, int valore)
{
    QFrame *frame = c.frames.value(pagina);
    if (frame)
        frame->move(0, pixels(topPerPosizione(valore)));
}

void PageEditor::assicuraVisibile(QWidget *now)
{
    // Tab and Enter walk the whole page: a box that gets the focus is brought into view.
    if (!now || now->window() != this)
        return;
    for (int i = 0; i < c.pictures.size(); ++i) {
        QWidget *picture = c.pictures.at(i);
        if (!picture->isAncestorOf(now) || now->parentWidget() == c.fraPiccolo)
            continue;
        const int alto = now->mapTo(picture, QPoint(0, 0)).y() + picture->y();
        const int basso = alto + now->height();
        const int visibile = c.frames.at(i)->parentWidget()->height();
        auto mostra = [&](int valore) {
            const int top = pixels(topPerPosizione(valore));
            return top + alto >= 0 && top + basso <= visibile;
        };
        QScrollBar *bar = c.scrollBars.at(i);
        if (mostra(bar->value()))
            return;
        for (int v = primaPosizione; v <= ultimaPosizione; ++v) {
            if (mostra(v)) {
                bar->setValue(v);
                return;
            }
        }
    }
}

bool PageEditor::eventFilter(QObject *watched, QEvent *event)
{
    // The wheel over the page moves the scroll bar one position.
    if (event->type() == QEvent::Wheel) {
        const int i = int(c.frames.indexOf(qobject_cast<QFrame *>(watched)));
        if (i >= 0) {
            const int delta = static_cast<QWheelEvent *>(event)->angleDelta().y();
            QScrollBar *bar = c.scrollBars.at(i);
            bar->setValue(bar->value() + (delta < 0 ? 1 : -1));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QString PageEditor::tabella() const
{
    return core::columns::declarationTable(m_setup.prospetto);
}

QString PageEditor::nomeTabelleDB() const
{
    return core::TabelleDB().value(m_setup.prospetto);
}

QString PageEditor::tag() const
{
    return property("Tag").toString();
}

void PageEditor::setTag(const QString &text)
{
    setProperty("Tag", text);
}

void PageEditor::setDidascalia(const QString &caption)
{
    setWindowTitle(caption);
    for (QLabel *label : c.infoLabels) {
        label->setText(caption);
        label->adjustSize();
    }
}

QWidget *PageEditor::controllo(const QString &name) const
{
    // Every load and save asks for each box by name: the window is searched once, and a name
    // asked again is one look-up. One that it does not hold (a widget made since, or gone) is
    // searched for as before.
    if (m_controlli.isEmpty())
        indicizza(this, m_controlli);
    if (const QPointer<QWidget> trovato = m_controlli.value(name))
        return trovato;
    QWidget *control = findChild<QWidget *>(name);
    if (control)
        m_controlli.insert(name, control);
    return control;
}

QWidget *PageEditor::controlloCasella(qsizetype i) const
{
    if (m_controlliCaselle.isEmpty())
        for (const PageBox &voce : m_caselle)
            m_controlliCaselle << controllo(voce.name());
    if (QWidget *control = m_controlliCaselle.at(i))
        return control;
    return controllo(m_caselle.at(i).name());
}

PageModel PageEditor::modello() const
{
    // Every box has its control, so every text is set here.
    PageModel page = *m_vuota;
    for (qsizetype i = 0; i < m_caselle.size(); ++i) {
        QWidget *control = controlloCasella(i);
        if (auto *picker = qobject_cast<DatePicker *>(control)) {
            const std::optional<QDate> date = picker->data();
            page.setTextAt(i, date ? core::values::shortDate(*date) : QString());
        } else if (control) {
            page.setTextAt(i, valoreControllo(control).value_or(QString()));
        }
    }
    return page;
}

void PageEditor::mostraModello(const PageModel &page)
{
    // A page of this editor's boxes finds each control by its position.
    const bool nostra = page.boxes().constData() == m_caselle.constData();
    for (qsizetype i = 0; i < page.boxes().size(); ++i) {
        QWidget *control = nostra ? controlloCasella(i) : controllo(page.boxes().at(i).name());
        if (control)
            impostaValoreControllo(control, page.textAt(i));
    }
}

QString PageEditor::didascaliaCaricata() const
{
    return QString();
}

void PageEditor::completaRiga(QVariantMap &, const PageModel &) const {}

QString PageEditor::descrizioneColonna(const QString &column) const
{
    return declaration::regole::nomeCella(column);
}

QStringList PageEditor::colonneTesto(const PageBox &voce) const
{
    const bool testo = voce.encoding == CellEncoding::Text ||
                       (voce.encoding == CellEncoding::ByKind &&
                        (voce.kind == BoxKind::Text || voce.kind == BoxKind::Number));
    return testo && !voce.column.isEmpty() ? QStringList{voce.column} : QStringList{};
}

void PageEditor::limitaAlleColonne()
{
    if (!m_archivio.aperto())
        return; // a page drawn without an archive (the screenshots)
    const QHash<QString, int> larghezze =
        declaration::pagine::larghezzeTesto(m_archivio, tabella());
    for (const PageBox &voce : caselle()) {
        auto *box = qobject_cast<InputBox *>(controllo(voce.name()));
        if (!box)
            continue;
        int limite = voce.maxLength;
        for (const QString &column : colonneTesto(voce)) {
            const int larghezza = larghezze.value(column, 0);
            if (larghezza > 0 && (limite <= 0 || larghezza < limite))
                limite = larghezza;
        }
        box->limitaLunghezza(limite);
    }
}

void PageEditor::mostraCasellaDellaColonna(const QString &column)
{
    for (const PageBox &voce : caselle()) {
        if (colonneTesto(voce).contains(column)) {
            if (QWidget *box = controllo(voce.name()))
                mostraCasella(box);
            return;
        }
    }
}

void PageEditor::avvisaRigaMancante() const
{
    if (m_setup.warnMissingModule) {
        platform::msgBox(QStringLiteral("Modulo non trovato in archivio: nessun dato memorizzato!"),
                         platform::vbExclamation);
        return;
    }
    platform::msgBox(QStringLiteral("Impossibile memorizzare: i dati della pagina non sono più "
                                    "presenti in archivio!"),
                     platform::vbCritical);
}

void PageEditor::caricadati()
{
    // The row is read before the page is touched: a row that does not load leaves the page as
    // it was, so that nothing on screen can be saved over the wrong module. It is read whole and
    // once: the page comes from it, and a save compares with it.
    std::optional<QVariantMap> riga =
        declaration::pagine::leggiRigaIntera(m_archivio, tabella(), chiave(), moduloDaCaricare());
    PageModel page = *m_vuota;
    page.clear(); // today's date in the date boxes
    if (riga)
        leggiPagina(page, *riga);
    const bool trovato = riga.has_value();
    ricordaCaricata(std::move(riga));
    pulisciMaschera(this);
    if (!trovato)
        return; // the page stays cleared; caption and snapshot stay as they were
    completaPagina(page);
    mostraModello(page);
    setDidascalia(tag() + didascaliaCaricata());
    formattaImporti(this);
    if (editoreModuli())
        confrontaTag(this, true);
}

void PageEditor::leggiPagina(PageModel &page, const QVariantMap &riga)
{
    page.fromRow(declaration::pagine::colonne(riga, page.columns()));
}

bool PageEditor::controllaDati(const PageModel &)
{
    return true;
}

EsitoSalvataggio PageEditor::memorizzaDati()
{
    const qint32 key = chiave();
    const int modulo = moduloCorrente();
    if (elaborato()) {
        platform::msgBox(testoElaborato, platform::vbExclamation);
        return EsitoSalvataggio::Bloccato;
    }
    if (!m_setup.saveUnchanged && invariata())
        return EsitoSalvataggio::NessunaModifica;
    QVariantMap row;
    const auto converti = [&](const PageModel &page) {
        try {
            row = page.toRow();
            completaRiga(row, page);
            return true;
        } catch (const CasellaNonValida &error) {
            platform::msgBox(error.description(), platform::vbExclamation);
            if (QWidget *box = controllo(error.casella))
                mostraCasella(box);
            return false;
        } catch (const core::errors::AppError &error) {
            // A box that does not convert is named; the user mends it and saves again.
            platform::msgBox(error.description(), platform::vbExclamation);
            return false;
        }
    };
    // Every box is converted before the data check, which may ask questions and recompute boxes
    // (SX) from what it reads: a box it cannot read is refused first, and nothing is asked.
    const PageModel pagina = modello();
    if (!converti(pagina))
        return EsitoSalvataggio::Rifiutato;
    if (!controllaDati(pagina)) {
        platform::msgBox(QStringLiteral("Dati non coerenti!"), platform::vbCritical);
        return EsitoSalvataggio::Rifiutato;
    }
    // What is written is what the boxes hold after the check, converted again only where the
    // check changed them: the same texts make the same row.
    if (const PageModel dopo = modello(); dopo.texts() != pagina.texts() && !converti(dopo))
        return EsitoSalvataggio::Rifiutato;
    // Every text is measured against its column before the questions, so that a save that
    // cannot be written is refused at once and nothing is written.
    // In the page's order, so that the first box named is the first on the page.
    QList<PageBox> ordine = caselle();
    std::stable_sort(ordine.begin(), ordine.end(), [](const PageBox &a, const PageBox &b) {
        return std::pair(a.page, a.tab) < std::pair(b.page, b.tab);
    });
    QStringList colonne;
    for (const PageBox &voce : ordine)
        colonne << colonneTesto(voce);
    if (const auto lungo = testoTroppoLungo(m_archivio, tabella(), row, colonne)) {
        platform::msgBox(descrizioneColonna(lungo->column) + QStringLiteral(": il testo \"") +
                             row.value(lungo->column).toString() +
                             QStringLiteral("\" supera i %1 caratteri previsti. Nessun dato "
                                            "è stato memorizzato.")
                                 .arg(lungo->width),
                         platform::vbCritical);
        mostraCasellaDellaColonna(lungo->column);
        return EsitoSalvataggio::Rifiutato;
    }
    using declaration::pagine::Esito;
    const declaration::pagine::Guardia guardia{editoreModuli(), m_elaborataAlCaricamento};
    // What would refuse the write is said before the questions, and read again by the write.
    // The row it reads tells the questions its stamp.
    std::optional<QVariantMap> attuale;
    if (const Esito previsto = declaration::pagine::esitoPrevisto(
            m_archivio, tabella(), key, modulo, row, m_caricata, guardia, &attuale);
        previsto != Esito::Fatto)
        return rifiutaScrittura(previsto);
    primaDelleDomande(row);
    if (!confermaModifica(attuale)) {
        platform::msgBox(QStringLiteral("Memorizzazione annullata!"), platform::vbExclamation);
        return EsitoSalvataggio::Annullato;
    }
    declaration::pagine::Salvataggio scrittura;
    try {
        // The row and its stamp are written together, or neither is. What allowed the save (the
        // supply not processed, the row as it was loaded) is read again under the write lock:
        // another workstation may have changed either while the questions waited.
        scrittura = declaration::pagine::salvaRiga(m_archivio, tabella(), key, modulo, row,
                                                   m_caricata, guardia);
    } catch (const std::exception &error) {
        core::errors::mostraErrore(error);
        return EsitoSalvataggio::Rifiutato;
    }
    // Said once the transaction is gone: while the warning waits, other workstations save.
    if (scrittura.esito != Esito::Fatto)
        return rifiutaScrittura(scrittura.esito);
    // What a later save of this page compares with is what it wrote.
    m_caricata = std::move(scrittura.scritta);
    core::errors::eseguiMostrando([this] { dopoSalvataggio(); });
    platform::msgBox(QStringLiteral("Memorizzazione completata!"), platform::vbInformation);
    return EsitoSalvataggio::Salvato;
}

EsitoSalvataggio PageEditor::rifiutaScrittura(declaration::pagine::Esito esito)
{
    using declaration::pagine::Esito;
    switch (esito) {
    case Esito::Elaborato:
        platform::msgBox(testoElaborato, platform::vbExclamation);
        // A front page stays open with what was typed: reopened, it can still be saved.
        return editoreModuli() ? EsitoSalvataggio::Bloccato : EsitoSalvataggio::Rifiutato;
    case Esito::Cambiato:
        platform::msgBox((editoreModuli() ? QStringLiteral("Il modulo è stato modificato")
                                          : QStringLiteral("Il frontespizio è stato modificato")) +
                             QStringLiteral(" da un'altra postazione dopo che è stato aperto: "
                                            "nessun dato memorizzato. Esci e riapri la pagina "
                                            "per vedere i dati attuali."),
                         platform::vbExclamation);
        return EsitoSalvataggio::Rifiutato;
    case Esito::Mancante:
        avvisaRigaMancante();
        return EsitoSalvataggio::Rifiutato;
    case Esito::Fatto:
        break;
    }
    return EsitoSalvataggio::Salvato;
}

void PageEditor::ricordaCaricata(std::optional<QVariantMap> riga)
{
    m_caricata = std::move(riga);
    // Only the front page may be saved on a processed declaration: whether it was one as it
    // loaded tells a supply processed meanwhile from a clerk's change.
    m_elaborataAlCaricamento =
        editoreModuli() || !declaration::checks::nonElaborato(m_archivio, chiave());
}

void PageEditor::verificaCasellaCorrente()
{
    QWidget *focused = focusWidget();
    while (focused && focused != this) {
        if (auto *box = qobject_cast<InputBox *>(focused)) {
            box->verificaUscita();
            return;
        }
        if (auto *picker = qobject_cast<DatePicker *>(focused)) {
            picker->verificaUscita();
            return;
        }
        focused = focused->parentWidget();
    }
}

void PageEditor::memorizzaClick()
{
    verificaCasellaCorrente();
    EsitoSalvataggio esito = EsitoSalvataggio::Rifiutato;
    core::errors::eseguiMostrando([&] { esito = memorizzaDati(); });
    if (salvataggioLascia(esito))
        esci(true);
}

void PageEditor::allUscita(bool) {}

QString PageEditor::domandaModifiche()
{
    return QStringLiteral("Sono state fatte modifiche ai dati della maschera. Vuoi memorizzare?");
}

bool PageEditor::confermaUscita()
{
    verificaCasellaCorrente();
    if (invariata())
        return true;
    switch (platform::msgBox(domandaModifiche(), platform::vbYesNoCancel + platform::vbQuestion)) {
    case platform::vbYes: {
        // The save with all its checks and questions; what it did not write keeps the editor
        // open with what was typed.
        EsitoSalvataggio esito = EsitoSalvataggio::Rifiutato;
        core::errors::eseguiMostrando([&] { esito = memorizzaDati(); });
        return salvataggioLascia(esito);
    }
    case platform::vbNo:
        return true;
    default:
        return false;
    }
}

void PageEditor::esci(bool pulsanteNormale, bool chiedi)
{
    verificaCasellaCorrente();
    if (chiedi && !confermaUscita())
        return;
    m_uscita = true;
    core::errors::eseguiMostrando([&] { allUscita(pulsanteNormale); });
    close();
}

void PageEditor::focusIniziale()
{
    if (m_primaCasella)
        m_primaCasella->setFocus(Qt::OtherFocusReason);
}

bool PageEditor::invariata()
{
    return confrontaTag(this, false) && !formaDiversa();
}

bool PageEditor::formaDiversa() const
{
    if (!m_caricata || m_caricata->isEmpty())
        return false;
    QVariantMap riga;
    try {
        const PageModel pagina = modello();
        riga = pagina.toRow();
        completaRiga(riga, pagina);
    } catch (const core::errors::AppError &) {
        return false; // the save says what does not convert, once something is typed
    }
    for (const PageBox &voce : caselle())
        for (const QString &colonna : colonneTesto(voce)) {
            const QVariant scritto = riga.value(colonna);
            const QVariant caricato = m_caricata->value(colonna.toUpper());
            if (scritto.typeId() != QMetaType::QString ||
                (!caricato.isNull() && caricato.typeId() != QMetaType::QString))
                continue;
            const QString prima = caricato.toString();
            const QString dopo = scritto.toString();
            if (prima != dopo && !(prima.trimmed().isEmpty() && dopo.trimmed().isEmpty()))
                return !elaborato(); // a page that may not be saved shows it unchanged
        }
    return false;
}

bool PageEditor::elaborato() const
{
    return editoreModuli() && !declaration::checks::nonElaborato(archivio(), chiave());
}

bool PageEditor::bloccaSeElaborato()
{
    if (!elaborato())
        return false;
    platform::msgBox(testoElaborato, platform::vbExclamation);
    // A box that cannot take the focus takes no typing, paste or drop, and has no leave check
    // that could make the page look changed.
    // What they hold stays easy to read: a dark grey, not the pale one of a disabled box.
    for (const PageBox &voce : caselle()) {
        QWidget *control = controllo(voce.name());
        if (!control)
            continue;
        QPalette palette = control->palette();
        palette.setColor(QPalette::Disabled, QPalette::Text, QColor(80, 80, 80));
        control->setPalette(palette);
        control->setEnabled(false);
    }
    return true;
}

void PageEditor::showEvent(QShowEvent *event)
{
    m_uscita = false;
    core::errors::eseguiMostrando([this] { limitaAlleColonne(); });
    QWidget::showEvent(event);
}

void PageEditor::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A window smaller than designed (a small screen) keeps its scroll bars and its right-hand
    // buttons inside it: the page scrolls within what is left.
    disponiArea();
    const int alto = c.area->height();
    // On a tabbed editor the bars lie on the pages, under the row of tabs.
    const int sottoTabs = c.tabs ? c.tabs->tabBar()->sizeHint().height() + 4 : 0;
    for (QScrollBar *bar : c.scrollBars) {
        const int progettato = pixels(13470 - (c.tabs ? 450 : 0));
        const int disponibile = alto - sottoTabs - bar->y() - 1;
        bar->resize(bar->width(), qMax(40, qMin(progettato, disponibile)));
    }
    barreNellaFinestra();
    // The controls on the window's right (buttons, navigation, delete box) stay within it too,
    // left of the scroll bar when the window is narrower than designed.
    const int barra = c.scrollBars.isEmpty() ? 0 : c.scrollBars.first()->width();
    for (QObject *child : children()) {
        auto *control = qobject_cast<QWidget *>(child);
        if (!control || control->isWindow() || control == c.area || control == c.fraPiccolo)
            continue;
        if (!control->property("posProgettata").isValid())
            control->setProperty("posProgettata", control->pos());
        const QPoint progettata = control->property("posProgettata").toPoint();
        int x = progettata.x();
        if (x + control->width() > width())
            x = qMax(0, width() - barra - 2 - control->width());
        const int y = qMax(0, qMin(progettata.y(), height() - control->height() - 4));
        control->move(x, y);
    }
}

void PageEditor::barreNellaFinestra()
{
    // Whole within the window, whatever holds them: a tab's page lies a little to the right, and
    // is laid out only once it is shown.
    for (QScrollBar *bar : c.scrollBars) {
        const int origine = bar->parentWidget()->mapTo(this, QPoint(0, 0)).x();
        bar->move(qMin(pixels(15090), width() - origine - bar->width()), bar->y());
    }
}

void PageEditor::closeEvent(QCloseEvent *event)
{
    // Closing the window is the exit button's road: a changed page is offered for saving first,
    // and the editor's exit work is never skipped.
    if (!m_uscita) {
        if (!confermaUscita()) {
            event->ignore();
            return;
        }
        m_uscita = true;
        core::errors::eseguiMostrando([this] { allUscita(true); });
    }
    event->accept();
}

} // namespace pages
