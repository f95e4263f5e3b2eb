/*
 * Exercises the import's value checks directly against a freshly opened archive. init builds
 * TabelleImportazione from the folder's archive; it supplies the column sets and cell definitions
 * used by valoreSlot and valoreCampoB. Those checks take raw text and return a reason, empty when
 * the value is accepted, together with the value to store. decodifica, haEstraneo, haControllo and
 * numeroModulo are free helpers tested on their own. The last test binds a RigaValori and the
 * equivalent QVariants into the same table and compares what SQLite stored.
 */
#include "core/archivio.h"
#include "core/archivio_sql.h"
#include "core/columns.h"
#include "declaration/import/tabelleimportazione_p.h"
#include "declaration/import/controllovalori_p.h"
#include "declaration/import/rigavalori_p.h"
#include "lib/programfolder.h"
#include "support/testregistry.h"

#include <QTest>

#include <memory>

using namespace declaration::supply;

// The checks of the values that the import reads, on their own: a slot's value against its cell
// and column of the archive's schema, a field of record B against its column, the bytes of a
// line and a module number.
class TestControlloValori : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m_folder = std::make_unique<testing::ProgramFolder>();
        m_folder->open();
        // The tables are built from the folder's archive, so the folder must be open first.
        m_tabelle = std::make_unique<TabelleImportazione>(m_folder->archivio());
    }
    void cleanup()
    {
        // The tables are released before the folder, in the reverse of the order init built them.
        m_tabelle.reset();
        m_folder.reset();
    }

    void valoreDiUnaCasella_data()
    {
        QTest::addColumn<QString>("tabella");
        QTest::addColumn<QString>("codice");
        QTest::addColumn<QString>("grezzo"); // the 16 characters of the slot's value
        QTest::addColumn<QVariant>("dato");  // what is stored when it is accepted
        QTest::addColumn<QString>("motivo");
        QTest::addColumn<bool>("alCodice");
        const QString erario = core::columns::STErario;
        const QString regioni = core::columns::STRegioni;
        // The slot's text is right-aligned and its leading blanks are dropped. A comma makes the
        // value a double, 1234.56, while digits alone give a qint64, 1234, so the stored type
        // follows the written form.
        QTest::newRow("amount with a comma")
            << erario << "ST002002"
            << "         1234,56" << QVariant(1234.56) << "" << false;
        QTest::newRow("zero with a comma") << erario << "ST002002"
                                           << "            0,00" << QVariant(0.0) << "" << false;
        QTest::newRow("whole amount")
            << erario << "ST002002"
            << "            1234" << QVariant(qint64(1234)) << "" << false;
        QTest::newRow("amount of letters")
            << erario << "ST002002"
            << "         12A4,50" << QVariant()
            << "casella ST002002: \"12A4,50\" non è un importo (cifre, punti delle migliaia, "
               "una virgola)"
            << false;
        QTest::newRow("amount of three decimals")
            << erario << "ST002002"
            << "        200,456" << QVariant()
            << "casella ST002002: importo \"200,456\" con più di due decimali" << false;
        QTest::newRow("negative amount") << erario << "ST002007"
                                         << "           -5,00" << QVariant()
                                         << "casella ST002007: importo negativo \"-5,00\"" << false;
        QTest::newRow("period of month 13")
            << erario << "ST002001"
            << "          132016" << QVariant() << "casella ST002001: periodo \"132016\" non valido"
            << false;
        // Payment dates earlier than 01/01/2016 are refused even when the date itself exists.
        QTest::newRow("payment before the year")
            << erario << "ST002014"
            << "        01012015" << QVariant()
            << "casella ST002014: data di versamento \"01012015\" anteriore al 01/01/2016" << false;
        QTest::newRow("day the calendar lacks")
            << erario << "ST002014"
            << "        31022016" << QVariant() << "casella ST002014: data \"31022016\" inesistente"
            << false;
        // For this cell only 0..21 is accepted.
        QTest::newRow("region above the highest")
            << regioni << "ST014013"
            << "              99" << QVariant()
            << "casella ST014013: \"99\" non è un numero da 0 a 21" << false;
        // alCodice is true where the fault lies in the cell code itself rather than in the value
        // written in it.
        QTest::newRow("no such cell")
            << erario << "ST099001"
            << "               1" << QVariant() << "casella ST099001 inesistente" << true;
        QTest::newRow("cell never filed")
            << QString(core::columns::SX) << "SX037005"
            << "            1,00" << QVariant()
            << "casella SX037005 che la fornitura non riporta nel prospetto SX" << true;
        QTest::newRow("sex neither M nor F")
            << QString(core::columns::SY) << "SY016003"
            << "               X" << QVariant() << "casella SY016003: \"X\" non valido (M o F)"
            << false;
        // The blank inside "1 2" is removed, and the stored value is the text "12", not a number.
        QTest::newRow("code with a blank inside, kept as the page keeps it")
            << QString(core::columns::SY) << "SY002003"
            << "             1 2" << QVariant(QStringLiteral("12")) << "" << false;
        // "007" is refused as a number from 1 to 99, because it has three digits.
        QTest::newRow("code of three digits that the page refuses")
            << QString(core::columns::SY) << "SY002003"
            << "             007" << QVariant()
            << "casella SY002003: \"007\" non è un numero da 1 a 99" << false;
        QTest::newRow("code of digits with a letter")
            << QString(core::columns::SY) << "SY002003"
            << "             12A" << QVariant()
            << "casella SY002003: \"12A\" non è un numero intero senza segno" << false;
    }
    void valoreDiUnaCasella()
    {
        QFETCH(QString, tabella);
        QFETCH(QString, codice);
        QFETCH(QString, grezzo);
        QFETCH(QVariant, dato);
        QFETCH(QString, motivo);
        QFETCH(bool, alCodice);
        // The cell is looked up with the first two characters of the code, "ST", "SX" or "SY", as
        // the prospetto letters.
        Colonne &colonne = m_tabelle->colonne(tabella);
        const CellaTabella &cella = m_tabelle->cella(colonne, codice.left(2), tabella, codice);
        const ValoreCella valore =
            ControlloValori::valoreSlot(colonne, cella, codice, grezzo, tabella);
        QCOMPARE(valore.motivo, motivo);
        QCOMPARE(valore.alCodice, alCodice);
        // The stored value is checked only when the value is accepted. The expected variant goes
        // through Valore::diVariante, and all four fields are compared, so a double expected where
        // an integer was produced fails on tipo.
        if (motivo.isEmpty()) {
            const Valore atteso = Valore::diVariante(dato);
            QCOMPARE(int(valore.dato.tipo), int(atteso.tipo));
            QCOMPARE(valore.dato.intero, atteso.intero);
            QCOMPARE(valore.dato.reale, atteso.reale);
            QCOMPARE(valore.dato.testo, atteso.testo);
        }
    }

    void campoDelRecordB_data()
    {
        QTest::addColumn<QString>("colonna");
        QTest::addColumn<bool>("marca");
        QTest::addColumn<bool>("data");
        QTest::addColumn<QString>("letto");
        QTest::addColumn<QString>("valore"); // as it is then stored
        QTest::addColumn<QString>("motivo");
        // A lower-case x is accepted as the mark. In a numeric column it is stored as "1"; in a
        // text column it stays "X".
        QTest::newRow("mark X in a numeric column") << "DichiarCorrett" << true << false << "x"
                                                    << "1"
                                                    << "";
        QTest::newRow("mark X in a text column") << "CasellaProspettoST" << true << false << "X"
                                                 << "X"
                                                 << "";
        // When a value is refused, campo is left as it was read; only the reason says what is
        // wrong.
        QTest::newRow("mark longer than its column")
            << "CasellaProspettoST" << true << false << "XX"
            << "XX"
            << "\"XX\" più lungo di 1 caratteri";
        QTest::newRow("number beyond a SMALLINT")
            << "Stato" << false << false << "40000"
            << "40000"
            << "\"40000\" fuori dai limiti (da -32768 a 32767)";
        QTest::newRow("day the calendar lacks") << "DataNasc" << false << true << "31022016"
                                                << "31022016"
                                                << "data \"31022016\" inesistente";
        // A date of all zeros is accepted and left as written.
        QTest::newRow("date of zeros") << "DataNasc" << false << true << "00000000"
                                       << "00000000"
                                       << "";
        QTest::newRow("letters in a number") << "numIscralbo" << false << false << "12A"
                                             << "12A"
                                             << "\"12A\" non è un numero";
    }
    void campoDelRecordB()
    {
        QFETCH(QString, colonna);
        QFETCH(bool, marca);
        QFETCH(bool, data);
        QFETCH(QString, letto);
        QFETCH(QString, valore);
        QFETCH(QString, motivo);
        const Colonne &testa = m_tabelle->colonne(core::columns::Testa);
        // posizione is -1 when the column is absent, hence the check before using it.
        const int posizione = testa.posizione(colonna);
        QVERIFY(posizione >= 0);
        QString campo = letto;
        // valoreCampoB may rewrite campo in place and returns the reason, which is empty when the
        // field is accepted.
        QCOMPARE(ControlloValori::valoreCampoB(testa, posizione, marca, data, campo), motivo);
        QCOMPARE(campo, valore);
    }

    // A line of the code page is read as such; one written in UTF-8 has its foreign bytes marked.
    void bytesDiUnaRiga_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("testo");
        QTest::newRow("ASCII") << QByteArray("ROSSI MARIO") << "ROSSI MARIO";
        QTest::newRow("code page") << QByteArray("CAFF\xC8\x96"
                                                 "BAR")
                                   << "CAFFÈ–BAR";
        // Each of the two bytes of the UTF-8 "À" becomes its own replacement character, and the
        // rest of the line is kept.
        QTest::newRow("UTF-8") << QByteArray("\xC3\x80 ROMA") << "\uFFFD\uFFFD ROMA";
        QTest::newRow("byte the code page lacks") << QByteArray("A\x81"
                                                                "B")
                                                  << "A\uFFFDB";
    }
    void bytesDiUnaRiga()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, testo);
        QCOMPARE(decodifica(bytes), testo);
        // haEstraneo must be true exactly when the decoded text holds a replacement character.
        QCOMPARE(haEstraneo(decodifica(bytes)), testo.contains(QChar::ReplacementCharacter));
        // A tab and DEL both count as control characters, while the replacement character in the
        // expected texts does not.
        for (const QString &campo : {QStringLiteral("AB\tC"), QStringLiteral("ABC\x7F")})
            QVERIFY(haControllo(campo));
        QVERIFY(!haControllo(testo));
    }

    void numeroDiModulo_data()
    {
        QTest::addColumn<QString>("testo");
        QTest::addColumn<int>("numero"); // -1: none
        // Leading zeros are allowed, blanks alone give module 0, and 32767 is the highest accepted
        // value. An overflow, an inner blank or a sign give no number, which value_or maps to -1.
        QTest::newRow("zeros on the left") << "00000001" << 1;
        QTest::newRow("blanks alone") << "        " << 0;
        QTest::newRow("the highest") << "   32767" << 32767;
        QTest::newRow("above the highest") << "00032768" << -1;
        QTest::newRow("a blank inside") << "0001 002" << -1;
        QTest::newRow("a sign") << "-0000001" << -1;
    }
    void numeroDiModulo()
    {
        QFETCH(QString, testo);
        QFETCH(int, numero);
        QCOMPARE(numeroModulo(testo).value_or(-1), numero);
    }

    // A row of typed cells is stored as the same values bound as variants: the same type and
    // bytes, texts beyond ASCII and empty ones included, a Null taking the value given for its
    // place, and the row emptied and filled again with its texts elsewhere.
    void unaRigaTipizzataComeLeVarianti()
    {
        // Index 0 is a Null with no substitute and index 9 a Null with one. The repeated text goes
        // well beyond ASCII and is longer than the other values.
        const QVariantList valori{QVariant(),
                                  qlonglong(-7),
                                  qlonglong(1) << 40,
                                  12.5,
                                  0.0,
                                  QStringLiteral(""),
                                  QStringLiteral("ROSSI"),
                                  QStringLiteral("CAFFÈ–BAR"),
                                  QStringLiteral("ÀÈ€ ").repeated(40),
                                  QVariant()};
        // Every substitute is an invalid QVariant except index 9, which is " ".
        QVariantList sostituti(valori.size());
        sostituti[9] = QStringLiteral(" ");
        const qsizetype n = valori.size();
        const core::db::Connection &cn = core::connection(m_folder->archivio());
        // Column "riga" is followed by c0..c9. Each read returns typeof and quote joined, so the
        // type and the exact stored bytes are compared as plain text.
        QStringList colonne{QStringLiteral("riga")};
        QStringList letture;
        for (qsizetype i = 0; i < n; ++i) {
            colonne << QStringLiteral("c%1").arg(i);
            letture << QStringLiteral("typeof(c%1) || ':' || quote(c%1)").arg(i);
        }
        core::db::exec(cn, QStringLiteral("CREATE TABLE t (") + colonne.join(", ") + ')');
        const QString inserisci = core::db::insertSql(QStringLiteral("t"), colonne);
        // The statement is prepared once and rebound in each round, so a value left over from
        // round one would show up in round two.
        core::db::Reader scrittura(cn, inserisci, core::db::Reader::BindLater);
        // The substitutes row has n + 1 places, with place 0, for riga, left unset.
        RigaValori sostitutiRiga(n + 1);
        for (qsizetype i = 0; i < n; ++i)
            sostitutiRiga.metti(i + 1, Valore::diVariante(sostituti.at(i)));
        RigaValori riga;
        for (int giro = 0; giro < 2; ++giro) {
            // svuota clears the row before each round, so round two cannot reuse the cells filled
            // in round one.
            riga.svuota(n + 1);
            riga.mettiIntero(0, 10 + giro);
            // The second round fills the cells the other way round.
            for (qsizetype k = 0; k < n; ++k) {
                // Round one fills cells 0..9, round two 9..0, so the result must not depend on the
                // order of metti.
                const qsizetype i = giro == 0 ? k : n - 1 - k;
                riga.metti(i + 1, Valore::diVariante(valori.at(i)));
            }
            // Binding with sostitutiRiga lets a Null take the substitute for its place; here only
            // cell 9 becomes " ".
            riga.lega(scrittura, &sostitutiRiga);
            scrittura.runToEnd();
            QVariantList varianti{20 + giro};
            for (qsizetype i = 0; i < n; ++i)
                varianti << (valori.at(i).isNull() && sostituti.at(i).isValid() ? sostituti.at(i)
                                                                                : valori.at(i));
            core::db::exec(cn, inserisci, varianti);
        }
        const auto letta = [&](int numero) {
            QStringList celle;
            core::db::Reader r = core::db::exec(
                cn, QStringLiteral("SELECT ") + letture.join(", ") + " FROM t WHERE riga = ?",
                {numero});
            if (r.next())
                for (qsizetype i = 0; i < n; ++i)
                    celle << r.text(int(i));
            return celle;
        };
        // Typed rows 10 and 11 must match variant rows 20 and 21, value by value.
        for (int giro = 0; giro < 2; ++giro) {
            QCOMPARE(letta(10 + giro).size(), n);
            QCOMPARE(letta(10 + giro), letta(20 + giro));
        }
        // Cell 0 stays a real NULL, because no substitute was given for it.
        QCOMPARE(letta(11).at(0), QStringLiteral("null:NULL"));
        // The empty text is stored as text, not as NULL.
        QCOMPARE(letta(11).at(5), QStringLiteral("text:''"));
        QCOMPARE(letta(11).at(7), QStringLiteral("text:'CAFFÈ–BAR'"));
        QCOMPARE(letta(11).at(9), QStringLiteral("text:' '"));
    }

private:
    std::unique_ptr<testing::ProgramFolder> m_folder;
    std::unique_ptr<TabelleImportazione> m_tabelle;
};

TELVARO_TEST_GUILESS(TestControlloValori)
#include "tst_controllovalori.moc"
