#include "core/database.h"
#include "core/db.h"
#include "lib/fixture_archive.h"
#include "registry/frmnuovo770.h"
#include "support/archivioprova.h"
#include "support/testregistry.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace testing::fixture;

class TestFrmNuovo770 : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_archivio = std::make_unique<testing::ArchivioDiProva>();
        m_ui = &m_archivio->ui();
        m_form = std::make_unique<registry::frmNuovo770>();
        m_form->show();
    }

    void cleanup()
    {
        m_form.reset();
        const bool consumed = m_ui->allConsumed();
        const QString pending = m_ui->pendingDescription();
        m_archivio.reset();
        QVERIFY2(consumed, qPrintable(pending));
    }

    void opensForAPerson()
    {
        QCOMPARE(m_form->windowTitle(),
                 QStringLiteral("Telvaro/2017 semplificato del 22/05/2017 --> Nuovo 770"));
        QCOMPARE(combo()->count(), 2);
        QCOMPARE(combo()->itemText(0), QStringLiteral("Persona Fisica"));
        QCOMPARE(combo()->itemText(1), QStringLiteral("Ditta"));
        QCOMPARE(etichette(), QStringList({"Codice Fiscale", "Cognome", "Nome"}));
        QVERIFY(box("txtNome")->isVisible());
        QCOMPARE(box("txtCFiscale")->maxLength(), 16);
        QCOMPARE(box("txtCognomeDenominazione")->maxLength(), 255);
    }

    void switchingTheTypeEmptiesTheBoxes()
    {
        scrivi("RSSMRA80A01H501U", "ROSSI", "MARIO");
        scegliTipo(1);
        QCOMPARE(etichette().mid(0, 2), QStringList({"Partita IVA", "Denominazione"}));
        QVERIFY(!box("txtNome")->isVisible());
        QVERIFY(!m_form->findChild<QLabel *>("lbNome")->isVisible());
        QCOMPARE(box("txtCFiscale")->maxLength(), 11);
        for (const char *name : {"txtCFiscale", "txtCognomeDenominazione", "txtNome"})
            QCOMPARE(box(name)->text(), QString());
        scrivi("01234567890", "ALFA", "");
        scegliTipo(0);
        QCOMPARE(box("txtCFiscale")->text(), QString());
        QVERIFY(box("txtNome")->isVisible());
    }

    void lettersAreUpperCasedAsTyped()
    {
        QLineEdit *cognome = box("txtCognomeDenominazione");
        QTest::keyClicks(cognome, QStringLiteral("d'amico\\_"));
        // An accented letter arrives as typed.
        QTest::sendKeyEvent(QTest::Press, cognome, Qt::Key_unknown, QStringLiteral("è"),
                            Qt::NoModifier);
        QCOMPARE(cognome->text(), QStringLiteral("D'AMICO\\_è"));
    }

    void theFocusedBoxIsGreenWithItsTextSelected()
    {
        QApplication::setActiveWindow(m_form.get());
        QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
        scrivi("RSSMRA80A01H501U", "ROSSI", QString());
        QLineEdit *codice = box("txtCFiscale");
        box("txtCognomeDenominazione")->setFocus(Qt::TabFocusReason);
        codice->setFocus(Qt::TabFocusReason);
        QTRY_COMPARE(codice->selectedText(), QStringLiteral("RSSMRA80A01H501U"));
        QCOMPARE(codice->palette().color(QPalette::Base), QColor(0, 255, 0));
        box("txtNome")->setFocus(Qt::TabFocusReason);
        QCOMPARE(codice->palette().color(QPalette::Base), QColor(255, 255, 255));
        QCOMPARE(box("txtNome")->palette().color(QPalette::Base), QColor(0, 255, 0));
    }

    void refusals_data()
    {
        QTest::addColumn<int>("tipo");
        QTest::addColumn<QString>("codice");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<QStringList>("messaggi");
        const QString nonPossibile = QStringLiteral(
            "Non è possibile procedere alla memorizzazione! Controlla i dati immessi!");
        QTest::newRow("a 15-character personal code") << 0 << "RSSMRA80A01H501"
                                                      << "VERDI" << QStringList{nonPossibile};
        QTest::newRow("an 11-digit company code of zeros")
            << 1 << "00000000000"
            << "ZERO SRL" << QStringList{nonPossibile};
        QTest::newRow("no name") << 1 << "12345678901"
                                 << ""
                                 << QStringList{"Immetti i dati significativi!", nonPossibile};
        QTest::newRow("a fiscal code that exists")
            << 1 << CodFiscAlfa << "ALFA BIS SRL"
            << QStringList{"Vuoi veramente", "risulta già inserito un 770 in archivio."};
    }
    void refusals()
    {
        QFETCH(int, tipo);
        QFETCH(QString, codice);
        QFETCH(QString, nome);
        QFETCH(QStringList, messaggi);
        scegliTipo(tipo);
        scrivi(codice, nome, QString());
        for (const QString &messaggio : messaggi)
            m_ui->expectMessage(messaggio, platform::vbYes);
        QTest::mouseClick(m_form->findChild<QPushButton *>("SSC_Inserisci"), Qt::LeftButton);
        QCOMPARE(m_ui->messages.size(), messaggi.size());
        QCOMPARE(core::db::scalar(core::cnArchivio(), "SELECT COUNT(*) FROM [770Testa]").toInt(),
                 12);
        // The dialog keeps what was typed.
        QCOMPARE(box("txtCFiscale")->text(), codice);
    }

    void declinedQuestionWritesNothing()
    {
        scegliTipo(1);
        scrivi("12345678901", "NUOVA SRL", QString());
        m_ui->expectMessage("Vuoi veramente inserire un nuovo 770 con i seguenti dati?\n"
                            "Partita iva = 12345678901\nDenominazione = NUOVA SRL",
                            platform::vbNo);
        QTest::mouseClick(m_form->findChild<QPushButton *>("SSC_Inserisci"), Qt::LeftButton);
        QCOMPARE(m_ui->messages.last().style, 260);
        QCOMPARE(core::db::scalar(core::cnArchivio(), "SELECT COUNT(*) FROM [770Testa]").toInt(),
                 12);
    }

private:
    QComboBox *combo() const { return m_form->findChild<QComboBox *>("cbTipo"); }
    QLineEdit *box(const char *name) const { return m_form->findChild<QLineEdit *>(name); }

    QStringList etichette() const
    {
        QStringList result;
        for (const char *name : {"lbCFPI", "lbCognomeDenominazione", "lbNome"})
            result << m_form->findChild<QLabel *>(name)->text();
        return result;
    }

    void scegliTipo(int indice)
    {
        combo()->setCurrentIndex(indice);
        emit combo()->activated(indice);
    }

    void scrivi(const QString &codice, const QString &nome, const QString &primoNome)
    {
        QTest::keyClicks(box("txtCFiscale"), codice);
        QTest::keyClicks(box("txtCognomeDenominazione"), nome);
        QTest::keyClicks(box("txtNome"), primoNome);
    }

    std::unique_ptr<testing::ArchivioDiProva> m_archivio;
    testing::ScriptedUi *m_ui = nullptr;
    std::unique_ptr<registry::frmNuovo770> m_form;
};

TELVARO_TEST(TestFrmNuovo770)
#include "tst_frmnuovo770.moc"
