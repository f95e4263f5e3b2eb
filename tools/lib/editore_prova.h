#pragma once

#include "pages/common/moduleeditor.h"

#include <QList>

class QComboBox;

// A small module editor over two payment lines of prospetto ST Erario, for the tests and the
// screenshots: it shows every kind of box of the frame and the whole editor contract.
namespace testing {

class EditoreProva : public pages::ModuleEditor
{
public:
    explicit EditoreProva(core::Archivio &archivio, QWidget *parent = nullptr);

    // Its page, also for headless tests of the description and the model.
    static pages::PageDescription pagina();

    // An amount paid without a payment date is refused, naming the line.
    bool controllaDati(const pages::PageModel &page) override;

    int usciteNormali = 0; // exits through the normal-size buttons, for the tests
    int usciteCompatte = 0;

protected:
    void allUscita(bool pulsanteNormale) override;
};

// Writes two filled payment lines into a module of ST Erario (for pictures and tests).
void riempiModuloProva(qint32 key, int modulo);

// A module list as the register fills it: "Modulo nr. i di n", each entry carrying its module.
void riempiListaModuli(QComboBox &lista, const QList<int> &moduli);

} // namespace testing
