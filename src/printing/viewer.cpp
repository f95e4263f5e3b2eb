#include "printing/viewer.h"

#include "core/errors.h"
#include "core/globals.h"
#include "platform/ui.h"
#include "printing/archiviorapporti.h"
#include "printing/reportrenderer.h"

#include <QDir>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QKeyEvent>
#include <QVBoxLayout>

#if defined(__SANITIZE_ADDRESS__)
#define TELVARO_LEAK_CHECK 1
#elif defined(__has_feature)
#define TELVARO_LEAK_CHECK __has_feature(address_sanitizer)
#endif
#if TELVARO_LEAK_CHECK
#include <sanitizer/lsan_interface.h>
#endif

namespace printing {
namespace {

constexpr double zoomIniziale = 1.2;

// Pages go to the printer as pictures at the printer's resolution, up to this many dots an inch.
constexpr int risoluzioneMassima = 300;

} // namespace

QString modelloViewer(const QString &nome)
{
    static const std::pair<const char *, const char *> mappa[] = {
        {"770Completo", "770Master.rpt"},
        {"ElencoxMese", "ElencoVersMe.rpt"},
        {"ElencoxCodi", "ElencoVersCo.rpt"},
    };
    for (const auto &[voce, modello] : mappa)
        if (nome.compare(QLatin1String(voce), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(modello);
    return {};
}

Viewer::Viewer(const QString &nomeReport, const ArchivioRapporti &rapporti, QWidget *parent)
    : QWidget(parent)
    , m_nomeReport(nomeReport)
    , m_rapporti(rapporti)
    , m_buffer(&m_pdf)
{
    setObjectName(QStringLiteral("Viewer"));
    setWindowTitle(QStringLiteral("Stampe di Ketrel"));
    buildControls();
    load();
}

Viewer::~Viewer()
{
    // The document reads from the buffer: it goes first.
    delete m_documento;
}

QSize Viewer::sizeHint() const
{
    // Room for a landscape page at 120 per cent, whatever the tool bar asks.
    return {1100, 800};
}

void Viewer::buildControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The viewer fills the window whatever its size.
    c.CrViewer1 = new QWidget(this);
    c.CrViewer1->setObjectName(QStringLiteral("CrViewer1"));
    layout->addWidget(c.CrViewer1);
    auto *inner = new QVBoxLayout(c.CrViewer1);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    auto *barra = new QHBoxLayout;
    barra->setContentsMargins(6, 4, 6, 4);
    auto bottone = [this](const QString &nome, const QString &testo) {
        auto *b = new QPushButton(testo, c.CrViewer1);
        b->setObjectName(nome);
        return b;
    };
    c.cmdStampa = bottone(QStringLiteral("cmdStampa"), QStringLiteral("Stampa..."));
    c.cmdZoomMeno = bottone(QStringLiteral("cmdZoomMeno"), QStringLiteral("Riduci"));
    c.cmdZoomPiu = bottone(QStringLiteral("cmdZoomPiu"), QStringLiteral("Ingrandisci"));
    c.lbPagine = new QLabel(c.CrViewer1);
    c.lbPagine->setObjectName(QStringLiteral("lbPagine"));
    barra->addWidget(c.cmdStampa);
    barra->addSpacing(12);
    barra->addWidget(c.cmdZoomMeno);
    barra->addWidget(c.cmdZoomPiu);
    barra->addSpacing(12);
    barra->addWidget(c.lbPagine);
    barra->addStretch(1);
    c.cmdChiudi = bottone(QStringLiteral("cmdChiudi"), QStringLiteral("Chiudi"));
    barra->addWidget(c.cmdChiudi);
    inner->addLayout(barra);
    {
        // QPdfView's constructor starts a render thread and grabs a scroll gesture that Qt never
        // frees (Qt's frames lack the names a suppression could match), so the leak check of the
        // sanitizer build leaves out what this one call allocates.
#if TELVARO_LEAK_CHECK
        const __lsan::ScopedDisabler qtOnly;
#endif
        c.vista = new QPdfView(c.CrViewer1);
    }
    c.vista->setObjectName(QStringLiteral("vista"));
    c.vista->setPageMode(QPdfView::PageMode::MultiPage);
    c.vista->setZoomMode(QPdfView::ZoomMode::Custom);
    inner->addWidget(c.vista, 1);
    m_documento = new QPdfDocument(nullptr);
    c.vista->setDocument(m_documento);

    connect(c.cmdStampa, &QPushButton::clicked, this, &Viewer::stampaConDialogo);
    connect(c.cmdZoomPiu, &QPushButton::clicked, this, [this] { zoom(1.25); });
    connect(c.cmdZoomMeno, &QPushButton::clicked, this, [this] { zoom(0.8); });
    // The viewer is modal: without this and Escape, only the window's title bar would give the
    // register back.
    connect(c.cmdChiudi, &QPushButton::clicked, this, &QWidget::close);
    resize(sizeHint());
}

void Viewer::load()
{
    // The busy pointer while the report is drawn, restored however the load ends.
    const platform::OverrideCursor cursore(Qt::BusyCursor);
    const QString modello = modelloViewer(m_nomeReport);
    if (modello.isEmpty()) {
        platform::msgBox(QStringLiteral("Nessun report da visualizzare"), platform::vbCritical);
        return;
    }
    try {
        const printing::report::Template t = printing::report::readTemplate(
            QDir(core::fileProgramma(QStringLiteral("REPORT"))).filePath(modello));
        m_buffer.open(QIODevice::WriteOnly);
        printing::report::writePdf(t, m_rapporti, m_buffer);
        m_buffer.close();
        m_buffer.open(QIODevice::ReadOnly);
        m_documento->load(&m_buffer);
    } catch (const std::exception &error) {
        // The viewer then stays empty; the user learns why.
        core::errors::mostraErrore(error);
        return;
    }
    c.vista->setZoomFactor(zoomIniziale);
    c.lbPagine->setText(QStringLiteral("Pagine: %1").arg(m_documento->pageCount()));
}

void Viewer::keyPressEvent(QKeyEvent *event)
{
    // As a dialog takes it: Escape that no control of the viewer used closes it.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
        close();
    else
        QWidget::keyPressEvent(event);
}

void Viewer::zoom(double fattore)
{
    c.vista->setZoomFactor(qBound(0.25, c.vista->zoomFactor() * fattore, 4.0));
}

void Viewer::stampaConDialogo()
{
    if (m_documento->pageCount() <= 0)
        return;
    QPrinter printer(QPrinter::HighResolution);
    QPrintDialog dialogo(&printer, this);
    dialogo.setWindowTitle(QStringLiteral("Stampa"));
    if (dialogo.exec() != QDialog::Accepted)
        return;
    if (!stampa(printer))
        platform::msgBox(QStringLiteral("Stampa non riuscita!"), platform::vbCritical);
}

bool Viewer::stampa(QPrinter &printer)
{
    const int pagine = m_documento->pageCount();
    if (pagine <= 0)
        return false;
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    const int dpi = qMin(printer.resolution(), risoluzioneMassima);
    for (int i = 0; i < pagine; ++i) {
        if (i > 0 && !printer.newPage())
            return false;
        const QSizeF punti = m_documento->pagePointSize(i);
        const QSize pixel = (punti * dpi / 72.0).toSize();
        const QImage immagine = m_documento->render(i, pixel);
        const QRect area = painter.viewport();
        const QSize scala = pixel.scaled(area.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRect(area.topLeft(), scala), immagine);
    }
    return painter.end();
}

void mostraViewer(const QString &nomeReport, const ArchivioRapporti &rapporti)
{
    auto *form = new Viewer(nomeReport, rapporti);
    form->setAttribute(Qt::WA_DeleteOnClose, false);
    platform::showModal(form);
    delete form;
}

} // namespace printing
