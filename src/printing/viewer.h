#pragma once

#include <QByteArray>
#include <QBuffer>
#include <QWidget>

class QKeyEvent;
class QLabel;
class QPdfDocument;
class QPdfView;
class QPrinter;
class QPushButton;

namespace printing {

class ArchivioRapporti;

// The report viewer: shows the report of `rapporti` it is given by name ("770Completo",
// "ElencoxMese", "ElencoxCodi", in any letter case) at 120 per cent, and prints it through the
// print dialog. The report is drawn when the form loads; another name shows "Nessun report da
// visualizzare". "Chiudi" or Escape closes it.
class Viewer : public QWidget
{
    Q_OBJECT
public:
    Viewer(const QString &nomeReport, const ArchivioRapporti &rapporti, QWidget *parent = nullptr);
    ~Viewer() override;

    const QString &nomeReport() const { return m_nomeReport; }

    QSize sizeHint() const override;

    QPdfDocument *documento() const { return m_documento; }
    QPdfView *vista() const { return c.vista; }
    // Prints every page of the report on `printer`; False when there is nothing to print.
    bool stampa(QPrinter &printer);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Controls
    {
        QWidget *CrViewer1 = nullptr; // the viewer: its tool bar and the pages
        QPushButton *cmdStampa = nullptr;
        QPushButton *cmdChiudi = nullptr;
        QPushButton *cmdZoomPiu = nullptr;
        QPushButton *cmdZoomMeno = nullptr;
        QLabel *lbPagine = nullptr;
        QPdfView *vista = nullptr;
    };
    void buildControls();
    void load();
    void stampaConDialogo();
    void zoom(double fattore);

    Controls c;
    QString m_nomeReport;
    const ArchivioRapporti &m_rapporti;
    QByteArray m_pdf;
    QBuffer m_buffer;
    QPdfDocument *m_documento = nullptr;
};

// The template of a viewer report name ("" outside the map).
QString modelloViewer(const QString &nome);
// Shows the viewer modally on the report and returns when it is closed.
void mostraViewer(const QString &nomeReport, const ArchivioRapporti &rapporti);

} // namespace printing
