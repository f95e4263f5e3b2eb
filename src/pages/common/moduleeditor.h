#pragma once

#include "pages/common/pageeditor.h"

// The module controller that every module editor (SX, ST Erario, ST Regioni, SV, SY) uses: the
// module list and the position in it, the buttons to the previous and next module in both sizes,
// the delete box with the captions it gives the save buttons, the save-or-delete button and the
// exit with its per-editor hook.
namespace pages {

class ModuleEditor : public PageEditor
{
    Q_OBJECT
public:
    ModuleEditor(core::Archivio &archivio, const EditorSetup &setup, QWidget *parent = nullptr);

    bool editoreModuli() const override { return true; }
    // moduliPagina at indexModuli; 0 when the position lies outside the list.
    int moduloCorrente() const override;

    // What the opening road hands over: the module numbers of the register's list of the
    // prospetto, in list order, and the 0-based position of the module to edit.
    void setModuliPagina(const QList<int> &moduli, int indexModuli);
    const QList<int> &moduliPagina() const { return m_moduliPagina; }
    int indexModuli() const { return m_indexModuli; }
    // The position as the caption counts it (from 1), and the number of modules in the list.
    int contModulo() const { return m_indexModuli + 1; }
    int cModMAX() const { return int(m_moduliPagina.size()); }

    void moduloSuccessivo();
    void moduloPrecedente();

protected:
    QString didascaliaCaricata() const override;
    // Save, or delete while the delete box is ticked; then say that the modules changed
    // (moduliCambiati) and leave. A refused save keeps the editor open.
    void memorizzaClick() override;
    // The exit hook: purges the empty modules of the prospetto (nothing on SY).
    void allUscita(bool pulsanteNormale) override;
    // The limit message of "Avanti" (the ST editors spell it "Raggiunta").
    virtual QString limiteAvanti() const;
    // moduliPagina at indexModuli; a position outside the list is error 9.
    int moduloDaCaricare() const override;
    // The editor is leaving because a module did not load while moving (leaveOnFailedMove).
    bool caricamentoFallito() const { return m_caricamentoFallito; }

    struct ModuleControls
    {
        QFrame *Frame2 = nullptr;
        QPushButton *cmdFdw = nullptr;
        QPushButton *cmdRwd = nullptr;
        QPushButton *cmdFwdPiccolo = nullptr;
        QPushButton *cmdRwdPiccolo = nullptr;
        QCheckBox *chkCancella = nullptr;
    };
    ModuleControls m;

private:
    void sposta(int passo);
    void chkCancella_Click();

    QList<int> m_moduliPagina;
    int m_indexModuli = 0;
    bool m_caricamentoFallito = false;
};

} // namespace pages
