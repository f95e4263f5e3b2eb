#pragma once

#include "core/archivio.h"
#include "lib/editore_prova.h"
#include "pages/common/apripagina.h"
#include "pages/common/inputbox.h"
#include "pages/common/paymentlineseditor.h"
#include "pages/frontespizio/frmpagfrontespizio.h"
#include "pages/st_erario/frmpagsterario.h"
#include "pages/st_regioni/frmpagstregioni.h"
#include "pages/sv/frmpagsv.h"
#include "pages/sx/frmpagsx.h"
#include "pages/sy/frmpagsy.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QTranslator>

#include <functional>
#include <memory>

// A clerk at the page editors of the two declarations that the typing tests fill in: the
// editors opened as the register opens them, the clicks and the save button.
namespace testing::digitazione {

using Passi = QList<std::function<void(QWidget *)>>;

inline constexpr qint32 Ditta = 1;
inline constexpr qint32 Persona = 2;

inline const QString domanda1 = QStringLiteral("Vuoi confermare la sua modifica?");
inline const QString domanda2 = QStringLiteral("Vuoi continuare?");
inline const QString completata = QStringLiteral("Memorizzazione completata!");

inline pages::InputBox *casella(QWidget *form, const QString &nome)
{
    return form->findChild<pages::InputBox *>(nome);
}

// A click near the right-hand end of a box, where its text ends.
inline void clic(QWidget *widget)
{
    QTest::mouseClick(widget, Qt::LeftButton, {},
                      QPoint(widget->width() - 3, widget->height() / 2));
    QApplication::processEvents();
}

// The save button of the layout shown.
inline void memorizza(QWidget *form)
{
    auto *normale = form->findChild<QPushButton *>("SSC_Memorizza");
    clic(normale->isVisible() ? normale : form->findChild<QPushButton *>("SSC_MemorizzaPiccolo"));
}

// The context menu as the clerk reads it ("Incolla"), where the translations are there.
inline void traduzioneItaliana(QTranslator &traduzione)
{
    if (traduzione.load(QLocale(QLocale::Italian, QLocale::Italy), QStringLiteral("qtbase"),
                        QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&traduzione);
}

// Opens an editor ("frontespizio", "sy", "sx", "erario", "sv", "regioni") on module 1 of the
// declaration, as the register does; it stays open until the scripted steps leave it.
inline void apri(core::Archivio &archivio, const QString &editor, qint32 chiave)
{
    if (editor == "frontespizio") {
        pages::frontespizio::frmPagFrontespizio form(archivio);
        pages::apriPagina("NOME", "CF", chiave, form, "Frontespizio", nullptr, 0);
        return;
    }
    QComboBox moduli;
    testing::riempiListaModuli(moduli, {1});
    moduli.setCurrentIndex(0);
    std::unique_ptr<pages::PageEditor> form;
    if (editor == "sy")
        form = std::make_unique<pages::frmPagSY>(archivio);
    else if (editor == "sx")
        form = std::make_unique<pages::sx::frmPagSX>(archivio);
    else if (editor == "erario")
        form = std::make_unique<pages::PaymentLinesEditor>(archivio, pages::descrizioneSTErario());
    else if (editor == "sv")
        form = std::make_unique<pages::PaymentLinesEditor>(archivio, pages::descrizioneSV());
    else
        form = std::make_unique<pages::PaymentLinesEditor>(archivio, pages::descrizioneSTRegioni());
    pages::apriPagina("NOME", "CF", chiave, *form, "Quadro", &moduli, 1);
}

} // namespace testing::digitazione
