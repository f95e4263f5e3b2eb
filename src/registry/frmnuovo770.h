#pragma once

#include <QHash>
#include <QWidget>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace core {
class Archivio;
}

namespace registry {

// The new-declaration dialog: type, fiscal code (or VAT number), surname (or name) and first
// name; "Inserisci nuovo" checks, asks, writes the declaration and opens its front page, then
// waits with empty boxes for the next one. Shown modally from the register, a new instance each
// time; "Rientra" closes it.
class frmNuovo770 : public QWidget
{
    Q_OBJECT
public:
    explicit frmNuovo770(core::Archivio &archivio, QWidget *parent = nullptr);

protected:
    bool event(QEvent *event) override;
    // Typing not yet stored is asked about, as in the page editors.
    void closeEvent(QCloseEvent *event) override;

private:
    struct Controls
    {
        QLabel *lbCFPI = nullptr;
        QLineEdit *txtCFiscale = nullptr;
        QComboBox *cbTipo = nullptr;
        QLabel *lbCognomeDenominazione = nullptr;
        QLineEdit *txtCognomeDenominazione = nullptr;
        QLabel *lbNome = nullptr;
        QLineEdit *txtNome = nullptr;
        QPushButton *SSC_Inserisci = nullptr;
        QPushButton *SSC_ExitPiccolo = nullptr;
        QPushButton *cmdUnder = nullptr;
    };
    void buildControls();
    void riempiTipo();
    void pulisciCampi();
    void cbTipo_Click();
    void SSC_Inserisci_Click();
    // Something typed that "Inserisci nuovo" has not stored.
    bool modificato() const;

    core::Archivio &m_archivio;
    Controls c;
    // The widths of the columns the boxes are stored in, by column name.
    QHash<QString, int> m_larghezze;
};

} // namespace registry
