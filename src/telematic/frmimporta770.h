#pragma once

#include "masterdata/interfaccia.h"

#include <QWidget>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace core {
class Archivio;
}

namespace telematic {

// The import screen: the file to import, the previous-year options and their archive, and
// "Elabora", which imports the file, takes what the options ask from the previous year's
// archive and tidies the archive. Shown modally, a new instance each time; "&Esci" closes it.
class frmImporta770 : public QWidget
{
    Q_OBJECT
public:
    explicit frmImporta770(core::Archivio &archivio, QWidget *parent = nullptr);

    // The driver of "Elabora".
    void cmdElabora_Click();

protected:
    bool event(QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    struct Controls
    {
        QGroupBox *FraCUD = nullptr;
        QLabel *lblTFR3 = nullptr;
        QLineEdit *txtPath770 = nullptr;
        QPushButton *cmdPathFile = nullptr;
        QGroupBox *Fra770 = nullptr;
        QCheckBox *Chk770Fornitore = nullptr;
        QCheckBox *Chk770Credito = nullptr;
        QLabel *lblTFR0 = nullptr;
        QLineEdit *txtPath770Prec = nullptr;
        QPushButton *cmdPath770Prec = nullptr;
        QPushButton *cmdElabora = nullptr;
        QGroupBox *fraElab = nullptr;
        QProgressBar *BarElab = nullptr;
        QLabel *lblCorrente = nullptr;
        QLabel *lblTutte = nullptr;
        QLabel *lblperc = nullptr;
        QAction *mnuEsci = nullptr;
    };
    void buildControls();
    void impostaPercorsi();
    void sfogliaFileTesto(const QString &proposto);
    void sfogliaArchivioPrecedente(const QString &proposto);
    // The figures of the run; drawn at the pace of m_ritmo unless `sempre`.
    void mostraAvanzamento(qint32 fatti, qint32 totale, bool sempre = false);
    void inCorso(bool attivo);
    void errore(const std::exception &error);

    Controls c;
    core::Archivio &m_archivio;
    bool m_inCorso = false;
    masterdata::RitmoAvanzamento m_ritmo;
};

} // namespace telematic
