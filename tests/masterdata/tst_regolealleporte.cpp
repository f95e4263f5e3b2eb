/*
 * Checks, for every box in the catalogue, that the editor's masterdata::ValidatoreCasella,
 * comeLaPagina and motivoTenuto agree on the same edge values. prove() turns a box's Regola into
 * values just inside and just outside its limits, each marked as to be taken or refused. The
 * single test slot runs each value through all three paths and fails with the box name and the
 * value. A final count keeps a shrunken catalogue, or lists that come out nearly empty, from
 * passing unnoticed.
 */
#include "declaration/checks/giudiziocaselle.h"
#include "declaration/checks/regolecaselle.h"
#include "masterdata/validatorecasella.h"
#include "support/testregistry.h"

#include <QTest>

namespace {

using namespace declaration::regole;

// One value to try against a rule, with whether all three paths must take it (true) or refuse it
// (false).
struct Prova
{
    QString valore;
    bool preso;
};

// For a rule, values at its limits that it takes and the nearest ones it refuses.
QList<Prova> prove(const Regola &r)
{
    QList<Prova> p;
    // Builds a text of n letters A, so a length of 3 gives "AAA" to be taken and "AAAA" to be
    // refused.
    const auto lettere = [](int n) { return QString(n, QLatin1Char('A')); };
    switch (r.genere) {
    // A free box has no limit to probe, so it adds no values and no check runs for it.
    case Genere::Libero:
        break;
    case Genere::Testo:
        // A text rule with no positive length gets no values at all.
        if (r.lunghezza > 0)
            p << Prova{lettere(r.lunghezza), true} << Prova{lettere(r.lunghezza + 1), false};
        break;
    case Genere::CodiceFiscale:
        // Eleven digits are taken and twelve refused under every rule; a length of 16 also takes a
        // 16-character code and refuses one more character or a dash in last place, while any
        // other length refuses eleven characters ending in a letter.
        p << Prova{QStringLiteral("12345678901"), true}
          << Prova{QStringLiteral("123456789012"), false};
        if (r.lunghezza == 16)
            p << Prova{QStringLiteral("RSSMRA80A01H501U"), true}
              << Prova{QStringLiteral("RSSMRA80A01H501UX"), false}
              << Prova{QStringLiteral("RSSMRA80A01H501-"), false};
        else
            p << Prova{QStringLiteral("1234567890A"), false};
        break;
    case Genere::Codice:
        // Codes are probed at their length as texts are, plus a lone dash that must be refused.
        p << Prova{lettere(r.lunghezza), true} << Prova{lettere(r.lunghezza + 1), false}
          << Prova{QStringLiteral("-"), false};
        break;
    case Genere::Numero: {
        // The ceiling is the rule's maximum when positive, otherwise the largest number of
        // lunghezza digits: a length of 4 with no maximum gives 9999 taken and 10000 refused.
        const qint64 massimo =
            r.massimo > 0 ? r.massimo : QString(r.lunghezza, QLatin1Char('9')).toLongLong();
        p << Prova{QString::number(massimo), true} << Prova{QString::number(massimo + 1), false}
          << Prova{QString::number(r.minimo), true} << Prova{QStringLiteral("1,5"), false};
        // A 0 stored is how a page keeps an empty number box: below 1 only for a higher minimum.
        if (r.minimo > 1)
            p << Prova{QString::number(r.minimo - 1), false};
        break;
    }
    case Genere::Importo:
        // These limits come from no field of the rule: fifteen integer digits with two decimals
        // are taken, a sixteenth digit, a third decimal or an exponent are refused, and a negative
        // is taken only when the rule's negativo is set.
        p << Prova{QStringLiteral("999.999.999.999.999,00"), true}
          << Prova{QStringLiteral("1.000.000.000.000.000,00"), false}
          << Prova{QStringLiteral("0,01"), true} << Prova{QStringLiteral("0,001"), false}
          << Prova{QStringLiteral("1E5"), false} << Prova{QStringLiteral("-1"), r.negativo};
        break;
    case Genere::Periodo:
        // Periods are a month and a four-digit year; January and December 2016 are taken, December
        // 2015 and January 2017 refused, so every period rule must span exactly that year.
        p << Prova{QStringLiteral("012016"), true} << Prova{QStringLiteral("122016"), true}
          << Prova{QStringLiteral("122015"), false} << Prova{QStringLiteral("012017"), false};
        break;
    case Genere::Data:
        // Every date rule takes the last day of 2016 and refuses the 30th of February and letters;
        // a payment date adds the edge at the start of 2016, a birth date the edge at 1900 and a
        // refusal of the first day of 2017.
        p << Prova{QStringLiteral("31122016"), true} << Prova{QStringLiteral("30022016"), false}
          << Prova{QStringLiteral("AB"), false};
        if (r.data == RegolaData::Versamento)
            p << Prova{QStringLiteral("01012016"), true}
              << Prova{QStringLiteral("31122015"), false};
        if (r.data == RegolaData::Nascita)
            p << Prova{QStringLiteral("01011900"), true} << Prova{QStringLiteral("31121899"), false}
              << Prova{QStringLiteral("01012017"), false};
        break;
    case Genere::Segno:
        // A sign box takes X and refuses a digit.
        p << Prova{QStringLiteral("X"), true} << Prova{QStringLiteral("2"), false};
        break;
    case Genere::Scelta:
        // Each listed choice is taken, and Q must be refused, so no choice list may contain it.
        for (const QString &ammesso : r.ammessi)
            p << Prova{ammesso, true};
        p << Prova{QStringLiteral("Q"), false};
        break;
    }
    return p;
}

} // namespace

// Every box of the catalogue, at the limits of its rule: the editor's validator, the import's
// judge and the writer's judge take and refuse the same values.
class TestRegoleAllePorte : public QObject
{
    Q_OBJECT

private slots:
    void ogniCasellaOgniPorta()
    {
        // Counts the values tried across all boxes, for the floor checked at the end.
        int provate = 0;
        for (const Casella &casella : catalogo()) {
            // One validator per box, built from its rule with no parent object.
            const masterdata::ValidatoreCasella validatore(casella.regola, nullptr);
            for (const Prova &prova : prove(casella.regola)) {
                // Box name and quoted value, the message any failing check shows.
                const QString dove = casella.nome() + QStringLiteral(" \"") + prova.valore + '"';
                // validate takes text and cursor by reference, so it gets a copy with the cursor
                // at its end, as if just typed.
                QString testo = prova.valore;
                int cursore = int(testo.size());
                const QValidator::State stato = validatore.validate(testo, cursore);
                // A value refused may still be the beginning of one taken while it is typed
                // (a fiscal code of 11 digits on its way to 16): it is never taken whole.
                if (prova.preso)
                    QVERIFY2(stato == QValidator::Acceptable, qPrintable(dove));
                else
                    QVERIFY2(stato != QValidator::Acceptable, qPrintable(dove));
                // The import path reports its reason in motivo, empty when the value is taken.
                const ValorePagina importato = comeLaPagina(casella.regola, prova.valore);
                QVERIFY2(importato.motivo.isEmpty() == prova.preso,
                         qPrintable(dove + QStringLiteral(" importato: ") + importato.motivo));
                // The stored path returns its reason directly, again empty when the value is
                // taken.
                const QString archiviato = motivoTenuto(casella.regola, prova.valore);
                QVERIFY2(archiviato.isEmpty() == prova.preso,
                         qPrintable(dove + QStringLiteral(" archiviato: ") + archiviato));
                ++provate;
            }
        }
        // Fails if 500 values or fewer were tried across the whole catalogue.
        QVERIFY(provate > 500);
    }
};

TELVARO_TEST(TestRegoleAllePorte)
#include "tst_regolealleporte.moc"
